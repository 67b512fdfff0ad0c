// Dragging and placing: lifting from the tray, dropping back into it, snapping to the grid,
// joining one neighbour per drop, fixing pieces at home and keeping loose pieces on screen.
#include <algorithm>
#include <cmath>

#include "game/board/BoardUtil.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "services/Visrator.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace board {
namespace {
// Later siblings are drawn on top. Raising the pieces one after another keeps their order within
// the list.
void BringToFront(const GameCtrl::PieceList& list) {
    for (const auto& m : list)
        if (m) m->transform().SetAsLastSibling();
}
}  // namespace
}  // namespace board


// ---- groups ----

GameCtrl::PieceList GameCtrl::GetListInAll(GirdCell cell) const {
    // The list is built anew on each call and does not follow later joins, so fetch it again after
    // CheckV2.
    const int i = GroupIndex(cell);
    return i >= 0 ? PiecesOf(model_.groups()[static_cast<size_t>(i)]) : PieceList{};
}

GameCtrl::PieceList GameCtrl::GroupOrSelf(GirdCell cell) const {
    // The result is still empty when the cell has neither a group nor a piece; the release steps
    // test for that.
    PieceList list = GetListInAll(cell);
    if (list.empty())
        if (GameObject* piece = Piece(cell)) list.push_back(piece);
    return list;
}

// ---- press, lift, tray ----

void GameCtrl::GirdBeginDrag(GirdCell cell) {
    PieceList list = GetListInAll(cell);
    // GirdMoveCentre, GroupMoveOntoBoard and ConnectTweenOver work on CurSelect rather than on a
    // cell handed to them, so it must be set before the release.
    CurSelect = cell;
    if (list.empty())
        if (GameObject* piece = Piece(cell)) list.push_back(piece);
    GirdItem* item = Item(cell);
    if (!item) return;
    if (item->itemStatus == GirdStatus::GS_Move) board::BringToFront(list);
    item->SetLists(list);
}

// Moves a piece from its tray slot to the board layer, keeping its place on screen, and marks it
// loose. Both the lift and the hint depend on this having run before they use board coordinates.
void GameCtrl::ChildToUp(GirdCell cell) {
    GameObject* piece = Piece(cell);
    GirdItem* item = Item(piece);
    if (!item || !ChildParent) return;
    piece->transform().SetParent(&ChildParent->transform(), true);
    // The cash icon it carried in the tray.
    for (const auto& child : piece->children()) {
        if (child->destroyPending() || child->name() == board::kLastFxName) continue;
        GameObject::Destroy(child.get());
        break;
    }
    SetStatus(cell, GirdStatus::GS_Move);
    // The slot is empty now that the piece has a new parent, and being empty is how the tray finds
    // the slot to remove.
    GenChildrenUpTween();
}

void GameCtrl::GenChildrenUpTween() {
    if (!tray_.present()) return;
    // Slots right of the gap close up by one place. With slots 230 apart at 690, 460, 230 and 0,
    // removing the one at 230 sends 690 to 460 and 460 to 230, while the one at 0 stays.
    const float gapX = tray_.RemoveFirstEmptySlot();
    ChangeWidthScroll();
    KillTweens(UpAndDownList);

    const int n = tray_.SlotCount();
    // All slides take the same time, so one slot carries the clean-up for all. If the rightmost
    // slot was removed, last stays -1 and nothing needs to move.
    int last = -1;
    for (int k = 0; k < n; ++k)
        if (tray_.Slot(k)->localPosition().x > gapX) last = k;
    for (int k = 0; k < n; ++k) {
        engine::Transform& slot = *tray_.Slot(k);
        if (slot.localPosition().x <= gapX) continue;
        engine::Tween t = engine::Tweens::LocalMove(this, slot, {tray_.SlotX(k, n), 0, 0}, 0.2f);
        if (k == last)
            t.OnComplete([this] {
                KillTweens(UpAndDownList);
                ChangeWidthScroll();
                MakeTrueChildPos();
            });
        UpAndDownList.push_back(t);
    }
}

void GameCtrl::MakeTrueChildPos() { tray_.CentrePieces(); }

Vec2 GameCtrl::GetLocalPos(GirdCell cell) {
    GameObject* piece = Piece(cell);
    if (!piece) return {};
    // Tray coordinates are used whatever the piece's parent is, so y tells how far it lies from
    // the tray's middle line.
    return board::WorldToLocalInRect(piece->transform().position(), ScrollTransform.get());
}

// ---- release ----

void GameCtrl::GirdOnEndDrag(GirdCell cell) {
    GameObject* piece = Piece(cell);
    GirdItem* item = Item(piece);
    if (!item) return;
    const Vec2 pos = GetLocalPos(cell);
    // Input stays locked from here until ConnectTweenOver or CheckSecondHelp sets GS_Play, so
    // every path below must reach one of them.
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;

    // The piece's own position counts, not its edges. With a band 200 high, a y of 99 is over the
    // tray and a y of 100 is not.
    const bool overTray = std::abs(pos.y) < tray_.BandHeight() * 0.5f;
    // Groups never go back into the tray; one left lying over it would hide the tray's pieces.
    if (GroupIndex(cell) >= 0 && overTray) {
        GroupMoveOntoBoard();
        return;
    }
    if (GroupIndex(cell) >= 0 || !overTray) {
        CheckConnect();
        return;
    }

    // Only a single piece lying over the tray gets this far. The new slot is appended last and is
    // already included in the counts below.
    GameObject* slot = NewSlot();
    slot->SetName(piece->name() + "P");
    piece->transform().SetParent(&slot->transform(), true);
    GenPPIconOrAmIcon(piece, item->curType);
    SetStatus(cell, GirdStatus::GS_Scroll);
    // Slides from the earlier lift may still be running and would pull the slots towards places
    // worked out for the old order.
    KillTweens(UpAndDownList);

    const int count = tray_.SlotCount();
    const int rank = BoardTray::InsertionRank(pos.x, tray_.pitch(), count);
    // Rank counts from the left, child order from the right. With 5 slots, rank 1 becomes child 3,
    // whose place is one pitch from the left end.
    slot->transform().SetSiblingIndex(count - 1 - rank);

    // The slot starts where the piece was dropped.
    const float slotWidth = slot->transform().rect().width;
    // The piece's position is read before the slot moves, since the piece moves along as its
    // child. Dropped at x = 400 with a slot 230 wide, the slot goes to 285 and the piece is then
    // set to zero inside it.
    slot->transform().SetAnchoredPosition(GetLocalPos(cell) + Vec2{-0.5f * slotWidth, 0});
    piece->transform().SetAnchoredPosition({0, 0});

    const int n = tray_.SlotCount();
    for (int k = 0; k < n; ++k) {
        engine::Tween t = engine::Tweens::LocalMove(this, *tray_.Slot(k), {tray_.SlotX(k, n), 0, 0}, 0.2f);
        // The slot just added guarantees at least one slide, so this completion, which unlocks the
        // board through CheckSecondHelp, has a tween to run on.
        if (k == n - 1)
            t.OnComplete([this] {
                KillTweens(UpAndDownList);
                ChangeWidthScroll();
                MakeTrueChildPos();
                CheckSecondHelp();
            });
        UpAndDownList.push_back(t);
    }
}

void GameCtrl::CheckConnect() { GirdMoveCentre(); }

void GameCtrl::GirdMoveCentre() {
    const PieceList group = GroupOrSelf(CurSelect);
    GameObject* piece = Piece(CurSelect);
    if (!piece || group.empty()) {
        ConnectTweenOver();
        return;
    }
    // The model knows only where pieces last came to rest, so it has to read the dropped positions
    // before it can work out a snap.
    ReadPositions();
    const std::optional<Vec2> delta = model_.SnapDelta(CurSelect);
    // No snap is not the end of the drop: joining, fixing and the win check still follow.
    if (!delta) {
        ConnectTweenOver();
        return;
    }
    MoveGroupBy(group, *delta);
}

void GameCtrl::GroupMoveOntoBoard() {
    const PieceList group = GroupOrSelf(CurSelect);
    GameObject* piece = Piece(CurSelect);
    const GirdItem* pressed = Item(piece);
    if (!pressed || group.empty()) {
        ConnectTweenOver();
        return;
    }
    ReadPositions();
    MoveGroupBy(group, model_.OntoBoardDelta(CurSelect));
}

void GameCtrl::MoveGroupBy(const PieceList& group, Vec2 delta) {
    for (size_t i = 0; i < group.size(); ++i) {
        if (!group[i]) continue;
        engine::Transform& t = group[i]->transform();
        // The delta is current minus wanted position, hence the subtraction: a piece at x = 312
        // with a delta of 12 ends at 300. Sharing one delta keeps the group's shape.
        engine::Tween tween = engine::Tweens::AnchoredMove(this, t, t.anchoredPosition() - delta, 0.1f);
        // Should the piece die first, the board is playable again.
        if (i + 1 == group.size())
            tween.OnComplete([this] { ConnectTweenOver(); })
                .OnKill([] { DataManager::Instance().gameStatu = GameStaus::GS_Play; });
    }
}

void GameCtrl::ConnectTweenOver() {
    // The order matters: join first, fetch the list again because the join may have enlarged it,
    // read the positions the join changed, and only then test for home.
    CheckV2(GroupOrSelf(CurSelect));
    const PieceList list = GroupOrSelf(CurSelect);
    int32_t kind = 0;
    ReadPositions();
    // One piece at home is enough for the whole list to be fixed, including neighbours that joined
    // a moment ago.
    if (model_.AnyAtHome(CellsOf(list)))
        kind = ChildIndexIsSecc(list);
    else
        board::PlayEffect("notsecc.mp3");

    if (GameWillWin()) {
        GameWin();
    } else {
        DataManager::Instance().gameStatu = GameStaus::GS_Play;
        RewardThen(kind, [this] { CheckSecondHelp(); });
    }
    BoundaryLimit();
}

void GameCtrl::RewardThen(int32_t kind, std::function<void()> then) {
    // Kind 0 means no reward, so the continuation runs at once. Kind 1 selects one cell reward and
    // any other value the second.
    if (kind == 0) {
        if (then) then();
        return;
    }
    // The ad player keeps the continuation; it belongs to this board.
    CashPort::Get().PlayCellReward(PPCtrlT.get(),
                                   kind == 1 ? CashPort::CellReward::PayPal : CashPort::CellReward::Amazon,
                                   engine::Owned(this, std::move(then)));
}

// ---- joining ----

bool GameCtrl::IsNewInList(const std::vector<GirdCell>& list, GirdCell cell) {
    // True when the cell is not in the list yet.
    return std::find(list.begin(), list.end(), cell) == list.end();
}

std::vector<GirdCell> GameCtrl::GetAllCheckLocalPos(const std::vector<GirdCell>& cells) const {
    return model_.JoinCandidates(cells);
}

void GameCtrl::CheckV2(const PieceList& games) {
    const BoardModel::Cells cells = CellsOf(games);
    if (cells.empty()) return;
    ReadPositions();
    // JoinOne has already changed the model when it returns; the lines below bring the scene into
    // line with it.
    const std::optional<BoardModel::Join> join = model_.JoinOne(cells);
    if (!join) return;
    for (const GirdCell& c : join->moved)
        if (GameObject* piece = Piece(c)) piece->transform().SetLocalPosition(model_.position(c));
    board::BringToFront(PiecesOf(join->front));
    ShowGroups();
}

// ---- fixing ----

int32_t GameCtrl::ChildIndexIsSecc(const PieceList& list) {
    Visrator::Instance().PlatformVibrator();
    board::PlayEffect("secc.mp3");
    if (CashPort::Get().IsOpen()) curSuccCount += static_cast<int32_t>(list.size());
    // The model fixes the cells first, and the loop then shows the result on each piece. The
    // reward returned is a single kind for the whole list, ready for RewardThen.
    const BoardModel::Fix fix = model_.FixAtHome(CellsOf(list));
    for (int i = 0; i < fix.fromTray; ++i) engine::Log::Warning("==============================");
    for (const auto& m : list) {
        GirdItem* item = Item(m.get());
        if (!item) continue;
        SetStatus(item->curPos, GirdStatus::GS_Over);
        // Setting the exact home position removes what the home tolerance still allowed as an
        // offset.
        m->transform().SetLocalPosition(model_.home(item->curPos));
        // Fixed pieces go under the loose ones.
        m->transform().SetAsFirstSibling();
        // Cells are numbered row by row: with 7 columns, cell (2, 3) is 3 * 7 + 2 = 23.
        DataManager::Instance().ItemIsSeccess(item->curPos.y * Columns() + item->curPos.x);
        GenOneSuccFpx(m.get());
    }
    ShowGroups();
    return fix.reward;
}

void GameCtrl::GenOneSuccFpx(GameObject* piece) {
    GameObject* fx = board::InstantiateOptional(board::kSuccessFx, piece);
    // The effect is optional, and fixing a piece goes on without it. As a child of the piece it
    // also disappears with it.
    if (!fx) return;
    fx->transform().SetLocalPosition({0, 0, -8});
    GameObject::Destroy(fx, 2.5f);
}

// ---- keeping pieces reachable ----

Vec2 GameCtrl::GetCanvasPos(GameObject* obj) {
    if (!obj) return {};
    return board::WorldToLocalInRect(obj->transform().position(), gameObject()->parent());
}

void GameCtrl::BoundaryLimit() {
    if (!ChildParent) return;
    const float halfWidth = (CanvasT ? CanvasT->transform().rect().width : 0.0f) * 0.5f;
    std::vector<std::pair<GirdCell, Vec2>> at;
    for (const auto& child : ChildParent->children()) {
        const GirdItem* item = child->GetComponent<GirdItem>();
        // Fixed pieces are at home and pieces about to be destroyed no longer count, so only loose
        // ones can be pulled back.
        if (!item || child->destroyPending() || item->itemStatus == GirdStatus::GS_Over) continue;
        at.emplace_back(item->curPos, GetCanvasPos(child.get()));
    }
    // The limits are centred on zero: a canvas 1080 wide allows x from -540 to 540. The correction
    // is applied to every member of the group, so it stays in one piece.
    const std::optional<BoardModel::Pull> pull =
        BoardModel::FarthestOutside(at, {-halfWidth, kClampBottom}, {halfWidth, kClampTop});
    if (!pull) return;
    // Only the piece or group lying farthest outside moves, without animation.
    for (const auto& m : GroupOrSelf(pull->cell))
        if (m) m->transform().SetLocalPosition(m->transform().localPosition() + Vec3(pull->correction));
}

// ---- target outlines ----

void GameCtrl::ShowMoveImageTarget(GirdCell cell, bool active) {
    // A cell without an outline is passed over silently.
    auto it = modelDic.find(cell);
    if (it != modelDic.end() && it->second) it->second->SetActive(active);
}

void GameCtrl::HideAllTargetImage() {
    for (auto& [cell, outline] : modelDic)
        if (outline) outline->SetActive(false);
}
