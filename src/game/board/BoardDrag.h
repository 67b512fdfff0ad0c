#pragma once
// The board's drag part (on the GameCtrl object): pressing, lifting from the tray, dropping back
// into it, snapping to the grid, joining one neighbour per drop, fixing pieces at home, keeping
// loose pieces on screen and the target outlines. The pieces' pointer handlers call in here.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/board/BoardModel.h"
#include "game/board/GirdStatus.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

class GameCtrl;

class BoardDrag : public engine::Component {
public:
    using PieceList = std::vector<engine::Ref<engine::GameObject>>;

    static constexpr float kClampBottom = -800;
    static constexpr float kClampTop = 750;
    static constexpr float kSuccessFxScale = 2;

    void Awake() override;
    void OnDestroy() override;

    void GirdBeginDrag(GirdCell cell);
    void GirdOnEndDrag(GirdCell cell);
    // A tray piece goes onto the board layer; the tray closes the gap.
    void ChildToUp(GirdCell cell);
    // Fixes every piece of `list` at home; the reward kind of its best cash cell (1 PayPal, 2 Amazon, 0 none).
    int32_t ChildIndexIsSecc(const PieceList& list);
    // Where a piece lies on the canvas the board lies on.
    engine::Vec2 GetCanvasPos(engine::GameObject* obj);
    void ShowMoveImageTarget(GirdCell cell, bool active);
    void HideAllTargetImage();
    // True while the tray closes a gap or takes a piece back (its slots still move).
    bool trayMoving() const { return !UpAndDownList.empty(); }

private:
    GameCtrl& ctrl() const;
    void GenChildrenUpTween();
    void MakeTrueChildPos();
    engine::Vec2 GetLocalPos(GirdCell cell);
    void CheckConnect();
    void GirdMoveCentre();
    // A group released over the tray band lands on the board: its pressed piece on the nearest
    // home that keeps every member on the grid.
    void GroupMoveOntoBoard();
    void ConnectTweenOver();
    void CheckV2(const PieceList& games);
    void GenOneSuccFpx(engine::GameObject* piece);
    void BoundaryLimit();
    // Tweens every member by -delta; the last one's tween ends in ConnectTweenOver.
    void MoveGroupBy(const PieceList& group, engine::Vec2 delta);
    void KillTweens(std::vector<engine::Tween>& list);

    engine::Ref<GameCtrl> ctrl_;
    GirdCell CurSelect;
    std::vector<engine::Tween> UpAndDownList;
};
