// Cash icons during play, the key bar and the rewards of cash cells.
#include "game/board/BoardCash.h"

#include "framework/boot/GI.h"
#include "game/board/BoardUtil.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/ui/runtime/Tween.h"
#include "platform/ui/widgets/Image.h"
#include "services/GameUtility.h"
#include "platform/core/Owner.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

// ctrl() dereferences this handle without a check, so Awake has to run before the methods that use
// the board.
void BoardCash::Awake() { ctrl_ = gameObject()->GetComponent<GameCtrl>(); }

GameCtrl& BoardCash::ctrl() const { return *ctrl_.get(); }

// Returns null when there is no kind, no parent or no template instance, so callers must test the
// result. Kinds other than GT_PP and GT_None use the AM template.
GameObject* BoardCash::GenPPIconOrAmIcon(GameObject* parent, GirdType type) {
    if (type == GirdType::GT_None || !parent) return nullptr;
    GameObject* icon = board::InstantiateOptional(type == GirdType::GT_PP ? board::kPPIconTemplate : board::kAMIconTemplate, parent);
    if (!icon) return nullptr;
    icon->transform().SetLocalScale({0.8f, 0.8f, 1});
    icon->transform().SetAnchoredPosition({0, 120});
    if (auto* g = icon->GetComponent<engine::Graphic>()) g->color = engine::Color::white();
    return icon;
}

void BoardCash::CountFixed(int32_t pieces) {
    // While the cash layer is closed the count stands still, so fixing pieces does not bring
    // GenNextPPIcon closer to its threshold.
    if (CashPort::Get().IsOpen()) curSuccCount += pieces;
}

void BoardCash::RewardThen(int32_t kind, std::function<void()> then) {
    // Without a reward nothing is delayed and gameStatu is left as the caller set it.
    if (kind == 0) {
        if (then) then();
        return;
    }
    // Holds the board, and the back button through its busy check, until the coroutine sets
    // GS_Play again.
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;
    StartCoroutine(RewardAfterBeat(kind, std::move(then)));
}

// The continuation is taken by value so that it lives in the coroutine frame across the wait,
// after RewardThen has returned.
engine::Routine BoardCash::RewardAfterBeat(int32_t kind, std::function<void()> then) {
    co_await engine::WaitSeconds(kSnapBeatSeconds);
    // As before the beat: the board plays on and the reward panels block input themselves.
    DataManager::Instance().gameStatu = GameStaus::GS_Play;
    // The ad player keeps the continuation; it belongs to this board.
    CashPort::Get().PlayCellReward(ctrl().PPCtrlT.get(),
                                   kind == 1 ? CashPort::CellReward::PayPal : CashPort::CellReward::Amazon,
                                   engine::Owned(this, std::move(then)));
}

GirdCell BoardCash::GetNextIconPos() const {
    if (ctrl().SlotCount() > 0) {
        // The leftmost plain piece in the tray.
        float minX = 10000;
        // A negative x marks "nothing found" and sends the search on to the loose pieces.
        GirdCell found{-1, -1};
        engine::Transform& tray = ctrl().ScrollTransform->transform();
        for (int k = 0; k < tray.childCount(); ++k) {
            engine::Transform* slot = tray.GetChild(k);
            if (slot->childCount() == 0) continue;
            const GirdItem* item = ctrl().Item(slot->GetChild(0)->gameObject());
            // Pieces that already carry a cash kind are passed over. With slots at x -420 (cash),
            // -300 (plain) and 120 (plain), the one at -300 is chosen.
            if (!item || ctrl().model_.kind(item->curPos) != GirdType::GT_None) continue;
            if (slot->localPosition().x < minX) {
                minX = slot->localPosition().x;
                found = item->curPos;
            }
        }
        if (found.x >= 0) return found;
    }
    return ctrl().model_.FirstLooseWithoutIcon().value_or(GirdCell{-1, -1});
}

void BoardCash::GenNextPPIcon() {
    DataManager& data = DataManager::Instance();
    // Does nothing until enough pieces were fixed; with nextPPCount 5, a count of 4 returns here
    // and 5 goes on.
    if (curSuccCount < data.nextPPCount) return;
    data.gameStatu = GameStaus::GS_Tween;
    // Reset before the search, so the count starts over even when no piece can take an icon.
    curSuccCount = 0;
    const GirdCell cell = GetNextIconPos();
    GameObject* piece = ctrl().Piece(cell);
    GirdItem* item = ctrl().Item(piece);
    // No piece at the chosen cell: nothing will animate, so the board must be released here.
    if (!item) {
        data.gameStatu = GameStaus::GS_Play;
        return;
    }
    // The kind is set and saved before any animation, so the saved progress does not depend on the
    // flight finishing.
    ctrl().SetType(cell, GirdType::GT_PP);
    ctrl().SaveProgress();
    const Vec3 from = ctrl().PPIcon ? ctrl().PPIcon->transform().position() : Vec3{};

    // A tray piece gets an icon of its own. It is created in place and moved under the canvas only
    // to learn its resting position, then it starts from the PPIcon position and flies back there.
    if (ctrl().model_.status(cell) == GirdStatus::GS_Scroll) {
        GameObject* icon = GenPPIconOrAmIcon(piece, GirdType::GT_PP);
        if (icon && ctrl().CanvasT) {
            icon->transform().SetParent(&ctrl().CanvasT->transform(), true);
            const Vec3 target = icon->transform().position();
            icon->transform().SetPosition(from);
            // Refs rather than pointers: the icon or the piece may be destroyed during the half
            // second, and the callback then skips the reparenting.
            Ref<GameObject> flying(icon), home(piece);
            engine::Tweens::Move(this, icon->transform(), target, 0.5f).OnComplete([flying, home] {
                if (flying && home) flying->transform().SetParent(&home->transform(), true);
            });
        }
    }

    // Independently of the tray icon, a second one flies to the cell's marker. This flight is the
    // one that hands the board back.
    auto it = ctrl().PPDic.find(cell);
    GameObject* marker = it != ctrl().PPDic.end() ? it->second.get() : nullptr;
    if (marker) marker->SetActive(true);
    GameObject* icon = marker && ctrl().CanvasT ? board::InstantiateOptional(board::kPPIconTemplate, ctrl().CanvasT.get()) : nullptr;
    // Without a marker, canvas or template there is no tween whose end could restore GS_Play, so
    // it is done at once.
    if (!icon) {
        data.gameStatu = GameStaus::GS_Play;
        return;
    }
    icon->SetName("pp");
    icon->transform().SetPosition(from);
    Ref<GameObject> flying(icon), onto(marker);
    // The icon is the target: should it die on the way, the kill action still hands the board back.
    auto playable = [] { DataManager::Instance().gameStatu = GameStaus::GS_Play; };
    // Both endings call `playable`; setting GS_Play twice does no harm, while missing it would
    // leave the board in GS_Tween.
    engine::Tweens::Move(this, icon->transform(), marker->transform().position(), 0.5f)
        .OnComplete([flying, onto, playable] {
            if (flying && onto) {
                flying->transform().SetParent(&onto->transform(), true);
                flying->transform().SetAsFirstSibling();
            }
            playable();
        })
        .OnKill(playable);
}

void BoardCash::ShowBoxKeyImage() {
    if (!CashPort::Get().IsOpen() || !ctrl().KeyTransform) return;
    ctrl().KeyTransform->SetActive(true);
    // Boxes and fill are touched only when the placed count differs from what the bar showed last.
    if (key != DataManager::Instance().GetKey()) GenBoxTween();
}

void BoardCash::ShowKeyBarAtStart() {
    if (!CashPort::Get().IsOpen() || !ctrl().KeyTransform) return;
    ctrl().KeyTransform->SetActive(true);
    // The bar shows what it showed last; the build's end fills it and opens the boxes.
    if (ctrl().KeyTransform->transform().childCount() == 0) return;
    engine::Transform* bar = ctrl().KeyTransform->transform().GetChild(0);
    const int total = ctrl().Columns() * ctrl().Rows();
    if (bar->childCount() == 0 || total <= 0) return;
    const Vec2 size = GameUtility::UI::GetSize(bar);
    // The fill is the shown share of the bar's width: 12 keys of 48 cells on a bar 600 wide give
    // 150.
    GameUtility::UI::SetSize(bar->GetChild(0), {size.x * static_cast<float>(key) / static_cast<float>(total), size.y});
}

// `index` counts children of KeyTransform, where child 0 is the bar itself. An index past the last
// child is ignored.
void BoardCash::OpenBox(int index) {
    if (!ctrl().KeyTransform || index >= ctrl().KeyTransform->transform().childCount()) return;
    engine::Transform* box = ctrl().KeyTransform->transform().GetChild(index);
    GenBoxKeyFpx(box->gameObject());
    // Opening swaps the box's first child for its second.
    if (box->childCount() > 0) box->GetChild(0)->gameObject()->SetActive(false);
    if (box->childCount() > 1) box->GetChild(1)->gameObject()->SetActive(true);
}

void BoardCash::GenBoxTween() {
    if (!ctrl().KeyTransform || ctrl().KeyTransform->transform().childCount() == 0) return;
    const int32_t k = DataManager::Instance().GetKey();
    const int total = ctrl().Columns() * ctrl().Rows();
    engine::Transform* bar = ctrl().KeyTransform->transform().GetChild(0);
    const Vec2 size = GameUtility::UI::GetSize(bar);
    const Vec2 fill{size.x * static_cast<float>(k) / static_cast<float>(total), size.y};
    // Each box opens once: the steps go on from the count the bar showed last.
    for (int box : BoardModel::BoxesToOpen(key, k, total)) OpenBox(box);
    // Updated only after the boxes were opened, because BoxesToOpen needs the old count to leave
    // out those opened earlier.
    key = BoardModel::ShownAfter(key, k, total);
    if (bar->childCount() > 0) GameUtility::UI::SetSize(bar->GetChild(0), fill);
}

void BoardCash::GenBoxKeyFpx(GameObject* box) {
    GameObject* fx = board::InstantiateOptional(board::kBoxFx, box);
    if (!fx) return;
    fx->transform().SetLocalPosition({0, 0, 0});
    // The effect is a child of the box and removes itself after 1.5 seconds.
    GameObject::Destroy(fx, 1.5f);
}

