// Dragging and placing: lifting from the tray, dropping back into it, snapping to the grid,
// joining one neighbour per drop, fixing pieces at home and keeping loose pieces on screen.
#include "game/board/BoardDrag.h"

#include <algorithm>
#include <cmath>

#include "game/board/BoardCash.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardUtil.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "platform/core/Log.h"
#include "services/Visrator.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace board {
namespace {
// Raises the pieces in list order, so the last one ends up on top and the group keeps the order of
// its list.
void BringToFront(const BoardDrag::PieceList& list) {
    for (const auto& m : list)
        if (m) m->transform().SetAsLastSibling();
}
}  // namespace
}  // namespace board


void BoardDrag::Awake() { ctrl_ = gameObject()->GetComponent<GameCtrl>(); }

// The slot tweens' completion callbacks capture this component, so they must not outlive it.
void BoardDrag::OnDestroy() { KillTweens(UpAndDownList); }

GameCtrl& BoardDrag::ctrl() const { return *ctrl_.get(); }

void BoardDrag::KillTweens(std::vector<engine::Tween>& list) {
    for (auto& t : list) t.Kill();
    list.clear();
}

// ---- press, lift, tray ----

void BoardDrag::GirdBeginDrag(GirdCell cell) {
    // Collects what moves with the pressed cell: its group or, when that list is empty, the piece
    // alone. CurSelect is remembered because the whole release path, from GirdMoveCentre to
    // ConnectTweenOver, works on it.
    PieceList list = ctrl().GetListInAll(cell);
    CurSelect = cell;
    if (list.empty())
        if (GameObject* piece = ctrl().Piece(cell)) list.push_back(piece);
    GirdItem* item = ctrl().Item(cell);
    if (!item) return;
    // Only pieces already on the board are raised here; a tray piece is still inside its slot and
    // changes parent in ChildToUp.
    if (ctrl().model_.status(cell) == GirdStatus::GS_Move) board::BringToFront(list);
    item->SetLists(list);
}

// Takes a piece out of the tray. The reparenting comes first because it empties the slot, and
// GenChildrenUpTween at the end looks for an empty slot to remove.
void BoardDrag::ChildToUp(GirdCell cell) {
    GameObject* piece = ctrl().Piece(cell);
    GirdItem* item = ctrl().Item(piece);
    if (!item || !ctrl().ChildParent) return;
    piece->transform().SetParent(&ctrl().ChildParent->transform(), true);
    // The cash icon it carried in the tray.
    for (const auto& child : piece->children()) {
        // Skips children already being destroyed and the one named kLastFxName, so the single
        // child destroyed below is neither of them.
        if (child->destroyPending() || child->name() == board::kLastFxName) continue;
        GameObject::Destroy(child.get());
        break;
    }
    ctrl().SetStatus(cell, GirdStatus::GS_Move);
    // The model keeps its own positions, so it has to be told where the piece lies under its new
    // parent.
    ctrl().TakePositions({piece});
    GenChildrenUpTween();
}

void BoardDrag::GenChildrenUpTween() {
    if (!ctrl().tray_.present()) return;
    // The x of the removed slot; only slots to its right have to close the gap.
    const float gapX = ctrl().tray_.RemoveFirstEmptySlot();
    ctrl().ChangeWidthScroll();
    // Stops slides still running from an earlier lift or drop, which would pull the same slots
    // towards outdated places.
    KillTweens(UpAndDownList);

    const int n = ctrl().tray_.SlotCount();
    // The last slot that will move is found beforehand so that just one tween carries the
    // completion work. If no slot lies right of the gap, no tween starts.
    int last = -1;
    for (int k = 0; k < n; ++k)
        if (ctrl().tray_.Slot(k)->localPosition().x > gapX) last = k;
    for (int k = 0; k < n; ++k) {
        engine::Transform& slot = *ctrl().tray_.Slot(k);
        if (slot.localPosition().x <= gapX) continue;
        engine::Tween t = engine::Tweens::LocalMove(this, slot, {ctrl().tray_.SlotX(k, n), 0, 0}, 0.2f);
        if (k == last)
            t.OnComplete([this] {
                KillTweens(UpAndDownList);
                ctrl().ChangeWidthScroll();
                MakeTrueChildPos();
            });
        UpAndDownList.push_back(t);
    }
}

void BoardDrag::MakeTrueChildPos() { ctrl().tray_.CentrePieces(); }

// The piece's position in the tray's own space: y decides whether it was dropped over the tray, x
// where it goes in. A missing piece gives (0, 0).
Vec2 BoardDrag::GetLocalPos(GirdCell cell) {
    GameObject* piece = ctrl().Piece(cell);
    if (!piece) return {};
    return board::WorldToLocalInRect(piece->transform().position(), ctrl().ScrollTransform.get());
}

// ---- release ----

void BoardDrag::GirdOnEndDrag(GirdCell cell) {
    // A release ends in one of three ways: a group over the tray is pushed back onto the board,
    // anything else on the board goes through snapping and joining, and a single piece over the
    // tray gets a slot again.
    GameObject* piece = ctrl().Piece(cell);
    GirdItem* item = ctrl().Item(piece);
    if (!item) return;
    const Vec2 pos = GetLocalPos(cell);
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;

    // The band is centred on y 0: with a height of 200, a piece at y 90 is over the tray and one
    // at 110 is not.
    const bool overTray = std::abs(pos.y) < ctrl().tray_.BandHeight() * 0.5f;
    // Groups never go back into the tray; one left lying over it would hide the tray's pieces.
    if (ctrl().model_.GroupIndex(cell) >= 0 && overTray) {
        GroupMoveOntoBoard();
        return;
    }
    if (ctrl().model_.GroupIndex(cell) >= 0 || !overTray) {
        CheckConnect();
        return;
    }

    GameObject* slot = ctrl().NewSlot();
    slot->SetName(piece->name() + "P");
    piece->transform().SetParent(&slot->transform(), true);
    // Replaces the cash icon that ChildToUp destroyed; a plain piece gets none.
    ctrl().cash().GenPPIconOrAmIcon(piece, ctrl().model_.kind(cell));
    ctrl().SetStatus(cell, GirdStatus::GS_Scroll);
    KillTweens(UpAndDownList);

    // The count already includes the new slot.
    const int count = ctrl().tray_.SlotCount();
    const int rank = BoardTray::InsertionRank(pos.x, ctrl().tray_.pitch(), count);
    // Rank and sibling index run in opposite directions: with 5 slots, rank 1 becomes index 3.
    slot->transform().SetSiblingIndex(count - 1 - rank);

    // The slot starts where the piece was dropped.
    const float slotWidth = slot->transform().rect().width;
    // The piece's position is read before the slot moves and carries the piece along. The next
    // line then puts the piece at its place inside the slot.
    slot->transform().SetAnchoredPosition(GetLocalPos(cell) + Vec2{-0.5f * slotWidth, 0});
    piece->transform().SetAnchoredPosition({0, 0});

    const int n = ctrl().tray_.SlotCount();
    for (int k = 0; k < n; ++k) {
        engine::Tween t = engine::Tweens::LocalMove(this, *ctrl().tray_.Slot(k), {ctrl().tray_.SlotX(k, n), 0, 0}, 0.2f);
        // One completion is enough, as all slides last 0.2 seconds; it refits the scroll width and
        // centres the pieces in their slots.
        if (k == n - 1)
            t.OnComplete([this] {
                KillTweens(UpAndDownList);
                ctrl().ChangeWidthScroll();
                MakeTrueChildPos();
                ctrl().hints().CheckSecondHelp();
            });
        UpAndDownList.push_back(t);
    }
}

void BoardDrag::CheckConnect() { GirdMoveCentre(); }

void BoardDrag::GirdMoveCentre() {
    const PieceList group = ctrl().GroupOrSelf(CurSelect);
    GameObject* piece = ctrl().Piece(CurSelect);
    // With nothing to move or no snap, ConnectTweenOver is still called directly, because it is
    // what ends the GS_Tween state set at release.
    if (!piece || group.empty()) {
        ConnectTweenOver();
        return;
    }
    const std::optional<Vec2> delta = ctrl().model_.SnapDelta(CurSelect);
    if (!delta) {
        ConnectTweenOver();
        return;
    }
    MoveGroupBy(group, *delta);
}

void BoardDrag::GroupMoveOntoBoard() {
    const PieceList group = ctrl().GroupOrSelf(CurSelect);
    GameObject* piece = ctrl().Piece(CurSelect);
    const GirdItem* pressed = ctrl().Item(piece);
    if (!pressed || group.empty()) {
        ConnectTweenOver();
        return;
    }
    // Same ending as a snap, but the distance comes from OntoBoardDelta, which brings the group
    // off the tray.
    MoveGroupBy(group, ctrl().model_.OntoBoardDelta(CurSelect));
}

void BoardDrag::MoveGroupBy(const PieceList& group, Vec2 delta) {
    for (size_t i = 0; i < group.size(); ++i) {
        if (!group[i]) continue;
        engine::Transform& t = group[i]->transform();
        // `delta` is subtracted: a piece at x 105 with a delta of 5 lands on 100. All pieces get
        // the same shift, so the group keeps its shape.
        engine::Tween tween = engine::Tweens::AnchoredMove(this, t, t.anchoredPosition() - delta, 0.1f);
        // Should the piece die first, the board is playable again.
        if (i + 1 == group.size())
            tween.OnComplete([this] { ConnectTweenOver(); })
                .OnKill([] { DataManager::Instance().gameStatu = GameStaus::GS_Play; });
    }
}

// Settles a drop in a fixed order: update the model's positions, join, fix, test for the win, then
// release the board. Joining reads those positions, so stale ones would compare the group at the
// place it was dropped.
void BoardDrag::ConnectTweenOver() {
    // The group has come to rest where the snap took it.
    ctrl().TakePositions(ctrl().GroupOrSelf(CurSelect));
    CheckV2(ctrl().GroupOrSelf(CurSelect));
    // Fetched again because the join may have enlarged the group, and the new members must be
    // fixed with it.
    const PieceList list = ctrl().GroupOrSelf(CurSelect);
    int32_t kind = 0;
    // One piece at home is enough for the whole list to be fixed.
    if (ctrl().model_.AnyAtHome(ctrl().CellsOf(list)))
        kind = ChildIndexIsSecc(list);
    else
        board::PlayEffect("notsecc.mp3");

    if (ctrl().win().GameWillWin()) {
        ctrl().win().GameWin();
    } else {
        // Must precede RewardThen, which sets GS_Tween again for a cash piece; the other order
        // would unlock the board during the reward's wait.
        DataManager::Instance().gameStatu = GameStaus::GS_Play;
        ctrl().cash().RewardThen(kind, [this] { ctrl().hints().CheckSecondHelp(); });
    }
    BoundaryLimit();
}

// ---- joining ----

void BoardDrag::CheckV2(const PieceList& games) {
    const BoardModel::Cells cells = ctrl().CellsOf(games);
    if (cells.empty()) return;
    // At most one neighbour is joined per drop; without one nothing changes and no join is
    // counted.
    const std::optional<BoardModel::Join> join = ctrl().model_.JoinOne(cells);
    if (!join) return;
    ctrl().win().CountJoin();
    // The model has already worked out the joined positions; the pieces are only moved to match
    // them.
    const PieceList moved = ctrl().PiecesOf(join->moved);
    for (const auto& m : moved)
        if (const GirdItem* item = ctrl().Item(m.get())) m->transform().SetLocalPosition(ctrl().model_.position(item->curPos));
    // The model keeps where the pieces show themselves.
    ctrl().TakePositions(moved);
    board::BringToFront(ctrl().PiecesOf(join->front));
}

// ---- fixing ----

int32_t BoardDrag::ChildIndexIsSecc(const PieceList& list) {
    Visrator::Instance().PlatformVibrator();
    board::PlayEffect("secc.mp3");
    // The whole list counts, so fixing a group of three adds 3 towards the next cash icon.
    ctrl().cash().CountFixed(static_cast<int32_t>(list.size()));
    // Works on cells and returns the reward kind, which goes back through ConnectTweenOver to
    // RewardThen.
    const BoardModel::Fix fix = ctrl().model_.FixAtHome(ctrl().CellsOf(list));
    for (int i = 0; i < fix.fromTray; ++i) engine::Log::Warning("==============================");
    for (const auto& m : list) {
        GirdItem* item = ctrl().Item(m.get());
        if (!item) continue;
        ctrl().SetStatus(item->curPos, GirdStatus::GS_Over);
        // Placed on the exact home position, which removes any offset left from the snap.
        m->transform().SetLocalPosition(ctrl().model_.home(item->curPos));
        // Fixed pieces go under the loose ones.
        m->transform().SetAsFirstSibling();
        GenOneSuccFpx(m.get());
    }
    // Saved once, after the loop has given the pieces their final status.
    ctrl().SaveProgress();
    return fix.reward;
}

void BoardDrag::GenOneSuccFpx(GameObject* piece) {
    GameObject* fx = board::InstantiateOptional(board::kSuccessFx, piece);
    if (!fx) return;
    fx->transform().SetLocalPosition({0, 0, -8});
    // Twice the burst's own size: it reads as a sparkle over the piece, not a speck at its centre.
    fx->transform().SetLocalScale({kSuccessFxScale, kSuccessFxScale, 1});
    GameObject::Destroy(fx, 2.5f);
}

// ---- keeping pieces reachable ----

Vec2 BoardDrag::GetCanvasPos(GameObject* obj) {
    // Measured in the rectangle of this object's parent, the space in which the clamp limits
    // apply.
    if (!obj) return {};
    return board::WorldToLocalInRect(obj->transform().position(), gameObject()->parent());
}

void BoardDrag::BoundaryLimit() {
    if (!ctrl().ChildParent) return;
    // The limits lie symmetrically around the centre: a canvas 1080 wide allows x from -540 to
    // 540.
    const float halfWidth = (ctrl().CanvasT ? ctrl().CanvasT->transform().rect().width : 0.0f) * 0.5f;
    std::vector<std::pair<GirdCell, Vec2>> at;
    for (const auto& child : ctrl().ChildParent->children()) {
        const GirdItem* item = child->GetComponent<GirdItem>();
        // Fixed pieces stay at home and dying ones no longer matter, so neither may be picked as
        // the farthest.
        if (!item || child->destroyPending() || ctrl().model_.status(item->curPos) == GirdStatus::GS_Over) continue;
        at.emplace_back(item->curPos, GetCanvasPos(child.get()));
    }
    const std::optional<BoardModel::Pull> pull =
        BoardModel::FarthestOutside(at, {-halfWidth, kClampBottom}, {halfWidth, kClampTop});
    if (!pull) return;
    // Only the piece or group lying farthest outside moves, without animation.
    const PieceList pulled = ctrl().GroupOrSelf(pull->cell);
    for (const auto& m : pulled)
        if (m) m->transform().SetLocalPosition(m->transform().localPosition() + Vec3(pull->correction));
    // Without this the model would go on using the positions from before the pull.
    ctrl().TakePositions(pulled);
}

// ---- target outlines ----

void BoardDrag::ShowMoveImageTarget(GirdCell cell, bool active) {
    // Looked up with find, since operator[] would add an empty entry for a cell without an
    // outline.
    auto it = ctrl().modelDic.find(cell);
    if (it != ctrl().modelDic.end() && it->second) it->second->SetActive(active);
}

void BoardDrag::HideAllTargetImage() {
    for (auto& [cell, outline] : ctrl().modelDic)
        if (outline) outline->SetActive(false);
}
