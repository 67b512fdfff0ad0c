// Dragging and placing: lifting from the tray, dropping back into it, snapping to the grid,
// joining one neighbour per drop, fixing pieces at home and keeping loose pieces on screen.
#include <algorithm>
#include <cmath>

#include "game/board/BoardUtil.h"
#include "game/board/CashLayer.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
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
float Distance2(Vec3 a, Vec3 b) { return Vec2::Distance(a.xy(), b.xy()); }

void BringToFront(const GameCtrl::PieceList& list) {
    for (const auto& m : list)
        if (m) m->transform().SetAsLastSibling();
}
}  // namespace
}  // namespace board


// ---- groups ----

int GameCtrl::GroupIndex(GirdCell cell) const {
    for (size_t i = 0; i < CurConnects.size(); ++i)
        for (const auto& m : CurConnects[i])
            if (const GirdItem* item = Item(m.get()); item && item->curPos == cell) return static_cast<int>(i);
    return -1;
}

GameCtrl::PieceList GameCtrl::GetListInAll(GirdCell cell) const {
    const int i = GroupIndex(cell);
    return i >= 0 ? CurConnects[static_cast<size_t>(i)] : PieceList{};
}

GameCtrl::PieceList GameCtrl::GroupOrSelf(GirdCell cell) const {
    PieceList list = GetListInAll(cell);
    if (list.empty())
        if (GameObject* piece = Piece(cell)) list.push_back(piece);
    return list;
}

// ---- press, lift, tray ----

void GameCtrl::GirdBeginDrag(GirdCell cell) {
    PieceList list = GetListInAll(cell);
    CurSelect = cell;
    if (list.empty())
        if (GameObject* piece = Piece(cell)) list.push_back(piece);
    GirdItem* item = Item(cell);
    if (!item) return;
    if (item->itemStatus == GirdStatus::GS_Move) board::BringToFront(list);
    item->SetLists(list);
}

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
    item->itemStatus = GirdStatus::GS_Move;
    GenChildrenUpTween();
}

void GameCtrl::GenChildrenUpTween() {
    if (!ScrollTransform) return;
    engine::Transform& tray = ScrollTransform->transform();
    float gapX = 0;
    for (int k = 0; k < tray.childCount(); ++k) {
        engine::Transform* slot = tray.GetChild(k);
        if (slot->childCount() != 0) continue;
        gapX = slot->localPosition().x;
        GameObject* gone = slot->gameObject();
        slot->SetParent(nullptr, true);
        GameObject::Destroy(gone);
        break;
    }
    ChangeWidthScroll();
    KillTweens(UpAndDownList);

    const int n = tray.childCount();
    int last = -1;
    for (int k = 0; k < n; ++k)
        if (tray.GetChild(k)->localPosition().x > gapX) last = k;
    for (int k = 0; k < n; ++k) {
        engine::Transform& slot = *tray.GetChild(k);
        if (slot.localPosition().x <= gapX) continue;
        engine::Tween t =
            engine::Tweens::LocalMove(slot, {ScrollChildWidth * static_cast<float>(n - 1 - k), 0, 0}, 0.2f);
        if (k == last)
            t.SetOwner(this).OnComplete([this] {
                KillTweens(UpAndDownList);
                ChangeWidthScroll();
                MakeTrueChildPos();
            });
        UpAndDownList.push_back(t);
    }
}

void GameCtrl::MakeTrueChildPos() {
    if (!ScrollTransform) return;
    engine::Transform& tray = ScrollTransform->transform();
    for (int k = 0; k < tray.childCount(); ++k)
        if (tray.GetChild(k)->childCount() > 0) tray.GetChild(k)->GetChild(0)->SetAnchoredPosition({0, 0});
}

Vec2 GameCtrl::GetLocalPos(GirdCell cell) {
    GameObject* piece = Piece(cell);
    if (!piece) return {};
    return board::WorldToLocalInRect(piece->transform().position(), ScrollTransform.get());
}

// ---- release ----

void GameCtrl::GirdOnEndDrag(GirdCell cell) {
    GameObject* piece = Piece(cell);
    GirdItem* item = Item(piece);
    if (!item) return;
    const Vec2 pos = GetLocalPos(cell);
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;

    GameObject* view = ScrollTransform ? ScrollTransform->parent() : nullptr;
    const float halfBand = view ? view->transform().rect().height * 0.5f : 0.0f;
    const bool overTray = view && std::abs(pos.y) < halfBand;
    // Groups never go back into the tray; one left lying over it would hide the tray's pieces.
    if (GroupIndex(cell) >= 0 && overTray) {
        GroupMoveOntoBoard();
        return;
    }
    if (GroupIndex(cell) >= 0 || !overTray) {
        CheckConnect();
        return;
    }

    GameObject* slot = NewSlot();
    slot->SetName(piece->name() + "P");
    piece->transform().SetParent(&slot->transform(), true);
    GenPPIconOrAmIcon(piece, item->curType);
    item->itemStatus = GirdStatus::GS_Scroll;
    KillTweens(UpAndDownList);

    // The drop point rounded to whole slots, halves up, never below the first.
    engine::Transform& tray = ScrollTransform->transform();
    const int count = tray.childCount();
    int rank = 0;
    for (float rest = pos.x; rank < count && rest + ScrollChildWidth * 0.5f >= ScrollChildWidth; rest -= ScrollChildWidth)
        ++rank;
    if (rank >= count) rank = count - 1;
    slot->transform().SetSiblingIndex(count - 1 - rank);

    // The slot starts where the piece was dropped.
    const float slotWidth = slot->transform().rect().width;
    slot->transform().SetAnchoredPosition(GetLocalPos(cell) + Vec2{-0.5f * slotWidth, 0});
    piece->transform().SetAnchoredPosition({0, 0});

    const int n = tray.childCount();
    for (int k = 0; k < n; ++k) {
        engine::Tween t = engine::Tweens::LocalMove(*tray.GetChild(k),
                                                    {ScrollChildWidth * static_cast<float>(n - 1 - k), 0, 0}, 0.2f);
        if (k == n - 1)
            t.SetOwner(this).OnComplete([this] {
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
    const Vec3 q = piece->transform().localPosition();
    if (q.x < 0 || q.y < 0 || q.x >= static_cast<float>(maxSizeX) || q.y >= static_cast<float>(maxSizeY)) {
        ConnectTweenOver();
        return;
    }
    MoveGroupBy(group, q.xy() - NearestHome(q, {0, 0}, {Columns() - 1, Rows() - 1}, Vec3{}).xy());
}

Vec3 GameCtrl::NearestHome(Vec3 q, GirdCell from, GirdCell to, Vec3 none) const {
    // Ties go to the cell met first, x outer.
    Vec3 best = none;
    float bestDistance = 0;
    bool found = false;
    for (int x = from.x; x <= to.x; ++x)
        for (int y = from.y; y <= to.y; ++y)
            if (const GirdItem* item = Item(GirdCell{x, y})) {
                const float d = board::Distance2(q, item->localPos);
                if (!found || d < bestDistance) {
                    best = item->localPos;
                    bestDistance = d;
                    found = true;
                }
            }
    return best;
}

void GameCtrl::GroupMoveOntoBoard() {
    const PieceList group = GroupOrSelf(CurSelect);
    GameObject* piece = Piece(CurSelect);
    const GirdItem* pressed = Item(piece);
    if (!pressed || group.empty()) {
        ConnectTweenOver();
        return;
    }
    // The shift (in cells) from each member's own cell must keep every member on the grid.
    int minX = 0, maxX = Columns() - 1, minY = 0, maxY = Rows() - 1;
    for (const auto& m : group)
        if (const GirdItem* item = Item(m.get())) {
            minX = std::max(minX, pressed->curPos.x - item->curPos.x);
            maxX = std::min(maxX, Columns() - 1 - (item->curPos.x - pressed->curPos.x));
            minY = std::max(minY, pressed->curPos.y - item->curPos.y);
            maxY = std::min(maxY, Rows() - 1 - (item->curPos.y - pressed->curPos.y));
        }
    const Vec3 q = piece->transform().localPosition();
    MoveGroupBy(group, q.xy() - NearestHome(q, {minX, minY}, {maxX, maxY}, pressed->localPos).xy());
}

void GameCtrl::MoveGroupBy(const PieceList& group, Vec2 delta) {
    for (size_t i = 0; i < group.size(); ++i) {
        if (!group[i]) continue;
        engine::Transform& t = group[i]->transform();
        engine::Tween tween = engine::Tweens::AnchoredMove(t, t.anchoredPosition() - delta, 0.1f);
        // Should the piece die first, the board is playable again.
        if (i + 1 == group.size())
            tween.SetOwner(this)
                .OnComplete([this] { ConnectTweenOver(); })
                .OnKill([] { DataManager::Instance().gameStatu = GameStaus::GS_Play; });
    }
}

void GameCtrl::ConnectTweenOver() {
    CheckV2(GroupOrSelf(CurSelect));
    const PieceList list = GroupOrSelf(CurSelect);
    int32_t kind = 0;
    bool home = false;
    for (const auto& m : list) {
        const GirdItem* item = Item(m.get());
        if (item && item->itemStatus == GirdStatus::GS_Move &&
            board::Distance2(m->transform().localPosition(), item->localPos) < kHomeTolerance) {
            home = true;
            break;
        }
    }
    if (home)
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
    if (kind == 0) {
        if (then) then();
        return;
    }
    // The ad player keeps the continuation; it belongs to this board.
    CashLayer::PlayNewAD(PPCtrlT.get(), kind == 1 ? PPSDK::PPType::PP_PP : PPSDK::PPType::PP_Am,
                         engine::Owned(this, std::move(then)));
}

// ---- joining ----

bool GameCtrl::IsNewInList(const std::vector<GirdCell>& list, GirdCell cell) {
    return std::find(list.begin(), list.end(), cell) == list.end();
}

std::vector<GirdCell> GameCtrl::GetAllCheckLocalPos(const std::vector<GirdCell>& cells) const {
    static constexpr GirdCell kDirections[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    std::vector<GirdCell> out;
    for (const GirdCell& cell : cells)
        for (const GirdCell& d : kDirections) {
            const GirdCell n{cell.x + d.x, cell.y + d.y};
            if (!InGrid(n) || !IsNewInList(out, n) || !IsNewInList(cells, n)) continue;
            const GirdItem* item = Item(n);
            if (item && item->itemStatus == GirdStatus::GS_Move) out.push_back(n);
        }
    return out;
}

void GameCtrl::CheckV2(const PieceList& games) {
    std::vector<GirdCell> cells;
    for (const auto& m : games)
        if (const GirdItem* item = Item(m.get())) cells.push_back(item->curPos);
    if (cells.empty()) return;
    GameObject* first = Piece(cells[0]);
    GirdItem* firstItem = Item(first);
    const Vec3 off = first->transform().localPosition() - firstItem->localPos;

    for (const GirdCell& c : GetAllCheckLocalPos(cells)) {
        GameObject* other = Piece(c);
        GirdItem* otherItem = Item(other);
        const Vec3 expected = otherItem->localPos + off;
        if (board::Distance2(expected, other->transform().localPosition()) > distance) continue;

        // At most one join per drop: the first candidate close enough.
        const int mine = GroupIndex(cells[0]);
        const int theirs = GroupIndex(c);
        const Vec3 cOff = other->transform().localPosition() - otherItem->localPos;
        if (mine >= 0) {
            PieceList& own = CurConnects[static_cast<size_t>(mine)];
            for (const auto& m : own)
                if (const GirdItem* item = Item(m.get())) m->transform().SetLocalPosition(item->localPos + cOff);
            if (theirs >= 0) {
                PieceList& their = CurConnects[static_cast<size_t>(theirs)];
                their.insert(their.end(), own.begin(), own.end());
                board::BringToFront(their);
                CurConnects.erase(CurConnects.begin() + mine);
            } else {
                own.push_back(other);
                board::BringToFront(own);
            }
        } else {
            first->transform().SetLocalPosition(firstItem->localPos + cOff);
            if (theirs >= 0) {
                PieceList& their = CurConnects[static_cast<size_t>(theirs)];
                their.push_back(first);
                board::BringToFront(their);
            } else {
                PieceList pair{first, other};
                board::BringToFront(pair);
                CurConnects.push_back(std::move(pair));
            }
        }
        return;
    }
}

// ---- fixing ----

int32_t GameCtrl::ChildIndexIsSecc(const PieceList& list) {
    Visrator::Instance().PlatformVibrator();
    board::PlayEffect("secc.mp3");
    if (CashLayer::IsOpen()) curSuccCount += static_cast<int32_t>(list.size());
    bool pp = false, am = false;
    for (const auto& m : list) {
        GirdItem* item = Item(m.get());
        if (!item) continue;
        if (item->itemStatus == GirdStatus::GS_Scroll) engine::Log::Warning("==============================");
        item->itemStatus = GirdStatus::GS_Over;
        m->transform().SetLocalPosition(item->localPos);
        // Fixed pieces go under the loose ones.
        m->transform().SetAsFirstSibling();
        DataManager::Instance().ItemIsSeccess(item->curPos.y * Columns() + item->curPos.x);
        GenOneSuccFpx(m.get());
        pp = pp || item->curType == GirdType::GT_PP;
        am = am || item->curType == GirdType::GT_AM;
    }
    if (!list.empty())
        if (const GirdItem* item = Item(list.front().get()))
            if (const int i = GroupIndex(item->curPos); i >= 0) CurConnects.erase(CurConnects.begin() + i);
    return pp ? 1 : am ? 2 : 0;
}

void GameCtrl::GenOneSuccFpx(GameObject* piece) {
    GameObject* fx = board::InstantiateOptional(board::kSuccessFx, piece);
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
    Vec2 correction{};
    float longest = 0;
    GirdCell cell{};
    bool found = false;
    for (const auto& child : ChildParent->children()) {
        const GirdItem* item = child->GetComponent<GirdItem>();
        if (!item || child->destroyPending() || item->itemStatus == GirdStatus::GS_Over) continue;
        const Vec2 c = GetCanvasPos(child.get());
        const Vec2 clamped{std::clamp(c.x, -halfWidth, halfWidth), std::clamp(c.y, kClampBottom, kClampTop)};
        if (clamped == c) continue;
        const Vec2 fix = clamped - c;
        if (fix.magnitude() > longest) {
            longest = fix.magnitude();
            correction = fix;
            cell = item->curPos;
            found = true;
        }
    }
    if (!found) return;
    // Only the piece or group lying farthest outside moves, without animation.
    for (const auto& m : GroupOrSelf(cell))
        if (m) m->transform().SetLocalPosition(m->transform().localPosition() + Vec3(correction));
}

// ---- target outlines ----

void GameCtrl::ShowMoveImageTarget(GirdCell cell, bool active) {
    auto it = modelDic.find(cell);
    if (it != modelDic.end() && it->second) it->second->SetActive(active);
}

void GameCtrl::HideAllTargetImage() {
    for (auto& [cell, outline] : modelDic)
        if (outline) outline->SetActive(false);
}
