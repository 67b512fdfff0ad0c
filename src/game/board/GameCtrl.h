#pragma once
// The puzzle board of GameScene: builds the board for the current picture (piece images, the
// board, outline and cash-marker layers, the tray), replays the saved progress, and runs dragging,
// joining, snapping and fixing of pieces, the hints, the cash icons and the end of a picture.
//
// Layers (all with the origin at the bottom-left of the maxSizeX x maxSizeY picture area):
// the board layer is the controller's first child (an instance of jigsawPrefab, child y*7+x is the
// piece of cell (x, y)); the outline layer under ShowModelParent and the cash-marker layer under
// ShowPPParent lie exactly on it. Tray slots are the children of ScrollTransform, child 0 the
// rightmost, slot k of n at local x = ScrollChildWidth * (n - 1 - k).
//
// Every rule decision (joins, snaps, fixing, the win, hints, the key bar) is the BoardModel's;
// the controller keeps it in step with the pieces and shows its outcome with the scene objects.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/BoardModel.h"
#include "game/board/BoardTray.h"
#include "game/board/GirdStatus.h"
#include "game/board/HintHand.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/TemplateRef.h"
#include "platform/ui/runtime/Tween.h"

namespace engine {
class Button;
class ScrollRect;
class Texture;
}  // namespace engine

class GirdItem;

class GameCtrl : public engine::Component {
public:
    using PieceList = std::vector<engine::Ref<engine::GameObject>>;

    static constexpr float kHomeTolerance = BoardModel::kHomeTolerance;
    static constexpr float kClampBottom = -800;
    static constexpr float kClampTop = 750;

    engine::Vec2 ArraySize{7, 6};
    std::vector<std::vector<engine::Ref<engine::GameObject>>> girdArray;  // [x][y]
    GirdCell CurSelect;
    engine::Ref<engine::GameObject> ScrollTransform;
    engine::Ref<engine::GameObject> ScrollChildObj;
    float distance = 50;
    float ScrollChildWidth = 230;
    int32_t maxSizeX = 1042;
    int32_t maxSizeY = 893;
    std::shared_ptr<engine::Texture> MainPicture;
    engine::Color bian;
    engine::TemplateRef jigsawPrefab;
    engine::Ref<engine::GameObject> ChildParent;
    engine::Ref<engine::GameObject> ShowModelParent;
    std::map<GirdCell, engine::Ref<engine::GameObject>> modelDic;
    engine::Ref<engine::GameObject> ShowPPParent;
    std::map<GirdCell, engine::Ref<engine::GameObject>> PPDic;
    float tipTime = 0;
    float waitTime = 3;
    engine::Tween tipTween1;
    engine::Tween tipTween2;
    engine::TemplateRef handPrefab;
    engine::Ref<engine::GameObject> tipHand;
    engine::Ref<engine::Button> MenuBtn;
    engine::Ref<engine::Button> CurImageBtn;
    engine::Ref<engine::GameObject> PPIcon;
    engine::Ref<engine::GameObject> AMIcon;
    engine::Ref<engine::GameObject> PPCtrlT;
    engine::Ref<engine::GameObject> KeyTransform;
    std::vector<engine::Tween> UpAndDownList;
    int32_t key = 0;
    engine::Ref<engine::Button> TipBtn;
    engine::Ref<engine::GameObject> CanvasT;
    int32_t curSuccCount = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- building the board ----
    void GiveObjImage(engine::GameObject* piece, engine::Vec3 position);
    void OninitImage();
    void LoadCurImage();
    void GameCanvasTweem();
    void GiveBtnClick();
    engine::Routine DistributeItem();
    void ScrollChildStartTween(std::vector<GirdCell> cells);
    void RandList(std::vector<GirdCell>& cells);
    void ChangeWidthScroll();
    engine::GameObject* GenPPIconOrAmIcon(engine::GameObject* parent, GirdType type);

    // ---- dragging and placing ----
    void GirdBeginDrag(GirdCell cell);
    void GirdOnEndDrag(GirdCell cell);
    void ChildToUp(GirdCell cell);
    void GenChildrenUpTween();
    void MakeTrueChildPos();
    engine::Vec2 GetLocalPos(GirdCell cell);
    PieceList GetListInAll(GirdCell cell) const;
    void CheckConnect();
    void GirdMoveCentre();
    // A group released over the tray band lands on the board: its pressed piece on the nearest
    // home that keeps every member on the grid.
    void GroupMoveOntoBoard();
    void ConnectTweenOver();
    void CheckV2(const PieceList& games);
    std::vector<GirdCell> GetAllCheckLocalPos(const std::vector<GirdCell>& cells) const;
    static bool IsNewInList(const std::vector<GirdCell>& list, GirdCell cell);
    int32_t ChildIndexIsSecc(const PieceList& list);
    void GenOneSuccFpx(engine::GameObject* piece);
    void BoundaryLimit();
    engine::Vec2 GetCanvasPos(engine::GameObject* obj);
    void ShowMoveImageTarget(GirdCell cell, bool active);
    void HideAllTargetImage();

    // ---- hints and help ----
    void GivePlayerTimeTip();
    void GenTip();
    void TipTween1();
    void GetTipBtnClick();
    void GetPlayerHelp();
    void ScroTipGirdMove(std::function<void()> done);
    void ThisChildTipMove(std::function<void()> done);
    std::optional<PieceList> ReturnMoveList() const;
    void VideoAddTipCount();
    void GivePlayerHelpImage();
    void CheckSecondHelp();
    void ClickMenuBtn();

    // ---- cash icons and the end of a picture ----
    GirdCell GetNextIconPos() const;
    void GenNextPPIcon();
    void ShowBoxKeyImage();
    void GenBoxTween();
    void GenBoxKeyFpx(engine::GameObject* box);
    bool GameWillWin();
    void GameWin();
    bool WillGenLastFpx(GirdCell cell);
    void GenLastFpx(engine::GameObject* piece);
    void ToNextLevel();

    // ---- lookups ----
    int Columns() const { return static_cast<int>(ArraySize.x); }
    int Rows() const { return static_cast<int>(ArraySize.y); }
    bool InGrid(GirdCell c) const { return c.x >= 0 && c.y >= 0 && c.x < Columns() && c.y < Rows(); }
    engine::GameObject* Piece(GirdCell cell) const;
    GirdItem* Item(GirdCell cell) const;
    GirdItem* Item(engine::GameObject* piece) const;
    // The group of a cell, or a one-element list with its piece when it belongs to none.
    PieceList GroupOrSelf(GirdCell cell) const;
    int SlotCount() const;
    engine::ScrollRect* TrayScroll() const;
    // True once the build has handed the board over (its tasks have run to the end).
    bool distributed() const { return distributed_; }
    // The board's state: cells, homes, states, cash kinds, groups, and the positions of loose
    // pieces as of the last time they came to rest.
    const BoardModel& model() const { return model_; }
    void SetStatus(GirdCell cell, GirdStatus status);
    void SetType(GirdCell cell, GirdType type);
    // Loose pieces that came to rest (a drag ended, a move finished) tell the model where they lie.
    void TakePositions(const PieceList& pieces);
    const BoardTray& tray() const { return tray_; }

private:
    int GroupIndex(GirdCell cell) const { return model_.GroupIndex(cell); }
    BoardModel::Cells CellsOf(const PieceList& list) const;
    PieceList PiecesOf(const BoardModel::Cells& cells) const;
    // Tweens every member by -delta; the last one's tween ends in ConnectTweenOver.
    void MoveGroupBy(const PieceList& group, engine::Vec2 delta);
    // The reward of `kind` (1 PayPal, 2 Amazon) through the ad controller, then `then`; 0: `then` at once.
    void RewardThen(int32_t kind, std::function<void()> then);
    void SetTipLabel();
    void KillTweens(std::vector<engine::Tween>& list);
    engine::Routine DistributeIcons(std::vector<int32_t> progress);
    // A new tray slot under ScrollTransform (appended last).
    engine::GameObject* NewSlot();
    // The tray slot with the smallest x (the first in child order on ties), made the last child.
    engine::GameObject* TakeLeftmostSlot();
    void OpenBox(int index);
    // The model's progress string goes to the store.
    void SaveProgress();

    bool distributed_ = false;
    BoardModel model_;
    BoardTray tray_;
    HintHand hand_{tipHand, tipTween2};
};
