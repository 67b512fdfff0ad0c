#pragma once
// One jigsaw piece: its cell on the board and the pointer handlers that press,
// scroll the tray, lift, drag and drop it. Its state and cash kind are its board's (the model of
// the GameCtrl it belongs to). Added to every piece by GameCtrl.
#include <optional>
#include <vector>

#include "game/board/GirdStatus.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/input/EventHandlers.h"

class GameCtrl;

class GirdItem : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
public:
    // Upward pointer travel (canvas units) that lifts a tray piece onto the board.
    static constexpr float kLiftThreshold = 50;

    GirdCell curPos;
    engine::Vec2 mousePos;
    engine::Vec2 ParentPos;
    engine::Ref<engine::GameObject> canvasRec;
    // The group moved by the current drag; none until the first press (a drag without one is ignored).
    std::optional<std::vector<engine::Ref<engine::GameObject>>> selects;
    std::vector<engine::Vec3> anchoredPositions;
    engine::Ref<engine::GameObject> GameCtrlObj;
    float distance = 100;  // target outline shows within this, hides between it and twice it
    bool isLastOne = false;

    void Start() override;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The state, cash kind and home (the anchored position in the piece template) the board
    // holds for this piece (GS_None / GT_None / the origin without a board).
    GirdStatus status() const;
    GirdType kind() const;
    engine::Vec3 home() const;
    void SetStatus(GirdStatus status);
    void SetAwakePos(engine::GameObject* controller, GirdCell cell);
    // Pointer position in the local space of the piece's parent.
    engine::Vec2 GetPosInParent(engine::Vec2 screenPoint) const;
    void SetLists(const std::vector<engine::Ref<engine::GameObject>>& list);

    // The controller this piece belongs to.
    GameCtrl* Ctrl() const;

private:
    bool IgnoresInput() const;
    engine::Vec2 CanvasPoint(engine::Vec2 screen) const;
    void ShowLastFpx(bool on);
};
