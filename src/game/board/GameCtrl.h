#pragma once
// The puzzle board of GameScene: builds the board for the current picture (piece images, the
// board, outline and cash-marker layers, the tray), replays the saved progress and holds the
// board's state in its BoardModel. The rest of the play runs in parts on the same object, which
// it adds when it wakes: BoardDrag (dragging, joining, snapping, fixing), BoardHints (the idle
// hand, the hint and help buttons), BoardCash (cash icons, the key bar, rewards) and BoardWin
// (the last piece and the end of a picture).
//
// Layers (all with the origin at the bottom-left of the maxSizeX x maxSizeY picture area):
// the board layer is the controller's first child (an instance of jigsawPrefab, child y*7+x is the
// piece of cell (x, y)); the outline layer under ShowModelParent and the cash-marker layer under
// ShowPPParent lie exactly on it. Tray slots are the children of ScrollTransform, child 0 the
// rightmost, slot k of n at local x = ScrollChildWidth * (n - 1 - k).
//
// Every rule decision (joins, snaps, fixing, the win, hints, the key bar) is the BoardModel's;
// the parts change the model and show its outcome with the scene objects.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardModel.h"
#include "game/board/BoardTray.h"
#include "game/board/GirdStatus.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/TemplateRef.h"

namespace engine {
class Button;
class ScrollRect;
class Texture;
}  // namespace engine

class BoardCash;
class BoardDrag;
class BoardHints;
class BoardWin;
class GirdItem;

class GameCtrl : public engine::Component {
public:
    using PieceList = std::vector<engine::Ref<engine::GameObject>>;

    static constexpr float kHomeTolerance = BoardModel::kHomeTolerance;

    // ---- bound by name from the GameScene template ----
    engine::Vec2 ArraySize{7, 6};
    engine::Ref<engine::GameObject> ScrollTransform;
    engine::Ref<engine::GameObject> ScrollChildObj;
    float distance = 50;
    float ScrollChildWidth = 230;
    int32_t maxSizeX = 1042;
    int32_t maxSizeY = 893;
    engine::Color bian;
    engine::TemplateRef jigsawPrefab;
    engine::Ref<engine::GameObject> ShowModelParent;
    engine::Ref<engine::GameObject> ShowPPParent;
    float waitTime = 3;
    engine::TemplateRef handPrefab;
    engine::Ref<engine::Button> MenuBtn;
    engine::Ref<engine::Button> CurImageBtn;
    engine::Ref<engine::GameObject> PPIcon;
    engine::Ref<engine::GameObject> AMIcon;
    engine::Ref<engine::GameObject> PPCtrlT;
    engine::Ref<engine::GameObject> KeyTransform;
    engine::Ref<engine::Button> TipBtn;
    engine::Ref<engine::GameObject> CanvasT;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- the parts on this object (present from Awake on) ----
    BoardDrag& drag() const;
    BoardHints& hints() const;
    BoardCash& cash() const;
    BoardWin& win() const;

    // ---- lookups ----
    int Columns() const { return static_cast<int>(ArraySize.x); }
    int Rows() const { return static_cast<int>(ArraySize.y); }
    bool InGrid(GirdCell c) const { return c.x >= 0 && c.y >= 0 && c.x < Columns() && c.y < Rows(); }
    engine::GameObject* Piece(GirdCell cell) const;
    GirdItem* Item(GirdCell cell) const;
    GirdItem* Item(engine::GameObject* piece) const;
    // The pieces of the group of a cell; empty when it belongs to none.
    PieceList GetListInAll(GirdCell cell) const;
    // The group of a cell, or a one-element list with its piece when it belongs to none.
    PieceList GroupOrSelf(GirdCell cell) const;
    BoardModel::Cells CellsOf(const PieceList& list) const;
    PieceList PiecesOf(const BoardModel::Cells& cells) const;
    int SlotCount() const;
    engine::ScrollRect* TrayScroll() const;
    const BoardTray& tray() const { return tray_; }
    // The board layer the pieces lie on (the controller's first child).
    engine::GameObject* boardLayer() const { return ChildParent.get(); }
    // The picture the pieces are cut from; null when it did not load.
    const std::shared_ptr<engine::Texture>& picture() const { return MainPicture; }
    // The target outline of each cell and the cash marker of each cell.
    const std::map<GirdCell, engine::Ref<engine::GameObject>>& outlines() const { return modelDic; }
    const std::map<GirdCell, engine::Ref<engine::GameObject>>& markers() const { return PPDic; }
    // The lift shadow under a loose piece on the board; null while the piece has none.
    engine::GameObject* liftShadow(GirdCell cell) const;
    // True once the build has handed the board over (its tasks have run to the end).
    bool distributed() const { return distributed_; }

    // ---- the board's state ----
    // Cells, homes, states, cash kinds, groups, and the positions of loose pieces as of the last
    // time they came to rest.
    const BoardModel& model() const { return model_; }
    void SetStatus(GirdCell cell, GirdStatus status);
    void SetType(GirdCell cell, GirdType type);
    // Loose pieces that came to rest (a drag ended, a move finished) tell the model where they lie.
    void TakePositions(const PieceList& pieces);
    // The model's progress string goes to the store.
    void SaveProgress();

private:
    friend class BoardCash;
    friend class BoardDrag;
    friend class BoardHints;
    friend class BoardWin;

    // ---- building the board ----
    void GiveObjImage(engine::GameObject* piece, engine::Vec3 position);
    void OninitImage();
    void LoadCurImage();
    void GameCanvasTweem();
    engine::Routine DistributeItem();
    engine::Routine DistributeIcons(std::vector<int32_t> progress);
    void ScrollChildStartTween(std::vector<GirdCell> cells);
    void RandList(std::vector<GirdCell>& cells);
    void ChangeWidthScroll();
    // A new tray slot under ScrollTransform (appended last).
    engine::GameObject* NewSlot();
    // The tray slot with the smallest x (the first in child order on ties), made the last child.
    engine::GameObject* TakeLeftmostSlot();

    std::vector<std::vector<engine::Ref<engine::GameObject>>> girdArray;  // [x][y]
    std::shared_ptr<engine::Texture> MainPicture;
    engine::Ref<engine::GameObject> ChildParent;
    std::map<GirdCell, engine::Ref<engine::GameObject>> modelDic;
    std::map<GirdCell, engine::Ref<engine::GameObject>> PPDic;
    // Loose pieces on the board cast a soft offset shadow so they do not read as placed; the
    // shadows lie on a layer under every piece (the board layer's first child).
    engine::Ref<engine::GameObject> shadowLayer_;
    std::map<GirdCell, engine::Ref<engine::GameObject>> shadows_;
    void SyncLiftShadows();

    bool distributed_ = false;
    BoardModel model_;
    BoardTray tray_;
    engine::Ref<BoardDrag> drag_;
    engine::Ref<BoardHints> hints_;
    engine::Ref<BoardCash> cash_;
    engine::Ref<BoardWin> win_;
};
