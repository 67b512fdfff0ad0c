// Hints and help on the board: the idle hand, the hint button, the show-picture button and the
// one-time hint offer after the first drop.
#include "framework/boot/GI.h"
#include "game/board/BoardUtil.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "platform/core/Time.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "services/GameUtility.h"
#include "services/ISpriteManager.h"
#include "services/IUIManager.h"
#include "services/PrefabConfig.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace board {
namespace {
// Gives null when there is no sprite manager. The path ends in the picture index, so index 4 asks
// for "Tu/4".
std::shared_ptr<engine::Sprite> PictureSprite() {
    ISpriteManager* sprites = GI::Sprite();
    return sprites ? sprites->GetSourceSprite("Tu/" + std::to_string(DataManager::Instance().curImageIndex)) : nullptr;
}

void OpenPanel(const char* path, std::any param, PanelMaskMode mode) {
    if (IUIManager* ui = GI::UIMgr()) ui->Create(GameUtility::LoadPrefab(path), param, mode, nullptr);
}
}  // namespace
}  // namespace board


GameObject* GameCtrl::TakeLeftmostSlot() { return tray_.TakeLeftmost(); }

// Runs the idle timer: a held mouse button sets it back, it stands still outside GS_Play, and on
// reaching waitTime it calls GenTip and starts again from 0.
void GameCtrl::GivePlayerTimeTip() {
    if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButton(1) || engine::Input::GetMouseButton(2)) {
        tipTime = 0;
        // The scroll still under way would end in TipTween1 and show the hand to a player who is
        // already busy. Clearing the handle matters too, because GenTip refuses to start while it
        // is set.
        if (tipTween1) {
            tipTween1.Kill();
            tipTween1 = {};
        }
        // Hint moves light outlines from the same map, so a press clears them only when Hide
        // returns true.
        if (hand_.Hide()) HideAllTargetImage();
    }
    if (DataManager::Instance().gameStatu == GameStaus::GS_Play) tipTime += engine::Time::deltaTime();
    if (tipTime >= waitTime) {
        GenTip();
        tipTime = 0;
    }
}

void GameCtrl::GenTip() {
    if (SlotCount() == 0 || tipTween1 || tipTween2) return;
    engine::ScrollRect* scroll = TrayScroll();
    if (!scroll) {
        TipTween1();
        return;
    }
    // The hand always points at the leftmost slot, so the tray first scrolls to its left end.
    // Without a scroll view TipTween1 runs at once.
    tipTween1 = engine::Tweens::HorizontalNormalizedPos(this, *scroll, 0, 0.2f).OnComplete([this] {
        TipTween1();
    });
}

void GameCtrl::TipTween1() {
    tipTween1 = {};
    // This also makes the slot the last child. That fits the tray's order, where the last of n
    // slots, k = n - 1, belongs at x = 0.
    GameObject* slot = TakeLeftmostSlot();
    if (!slot || slot->transform().childCount() == 0 || !ChildParent) return;
    GameObject* piece = slot->transform().GetChild(0)->gameObject();
    const GirdItem* item = Item(piece);
    if (!item) return;
    ShowMoveImageTarget(item->curPos, true);
    // The piece still hangs in the tray, so its world position is turned into board layer
    // coordinates, the space the target is given in.
    const Vec2 p = board::WorldToLocalInRect(piece->transform().position(), ChildParent.get());
    auto outline = modelDic.find(item->curPos);
    const Vec3 target = outline != modelDic.end() && outline->second ? outline->second->transform().localPosition()
                                                                     : item->localPos;
    hand_.Show(handPrefab, ChildParent.get(), p, target);
}

void GameCtrl::GetTipBtnClick() {
    DataManager& data = DataManager::Instance();
    if (data.gameStatu != GameStaus::GS_Play) return;
    if (data.tipCount <= 0) {
        if (IUIManager* ui = GI::UIMgr()) ui->Create(std::string(PrefabConfig::AddTipPanel));
        return;
    }
    // The hint is paid for before the move starts. With one left, this press brings the count to 0
    // and the next one opens AddTipPanel instead.
    data.SetNewTipCount(data.tipCount - 1);
    SetTipLabel();
    GetPlayerHelp();
}

void GameCtrl::GetPlayerHelp() {
    // GS_Tween turns away further hint presses and stops the idle timer until done sets GS_Play
    // again. Tray pieces go first; ThisChildTipMove deals with the board only when no slot is
    // left.
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;
    auto done = [] { DataManager::Instance().gameStatu = GameStaus::GS_Play; };
    if (SlotCount() == 0) {
        ThisChildTipMove(done);
        return;
    }
    engine::ScrollRect* scroll = TrayScroll();
    if (!scroll) {
        ScroTipGirdMove(done);
        return;
    }
    // Should the tray die first, the board is playable again.
    engine::Tweens::HorizontalNormalizedPos(this, *scroll, 0, 0.2f)
        .OnComplete([this, done] { ScroTipGirdMove(done); })
        .OnKill(done);
}

void GameCtrl::ScroTipGirdMove(std::function<void()> done) {
    GameObject* slot = TakeLeftmostSlot();
    if (!slot || slot->transform().childCount() == 0) {
        if (done) done();
        return;
    }
    GameObject* piece = slot->transform().GetChild(0)->gameObject();
    GirdItem* item = Item(piece);
    if (!item) {
        if (done) done();
        return;
    }
    const GirdCell cell = item->curPos;
    ShowMoveImageTarget(cell, true);
    // This has to come before the move: localPos is a place on the board layer, so the piece must
    // already be a child of that layer.
    ChildToUp(cell);
    PieceList list{piece};
    // The piece is the target: its completion runs only while the piece lives; should it die
    // first, the board is playable again.
    Ref<GirdItem> moved(item);
    engine::Tweens::LocalMove(this, piece->transform(), item->localPos, 1.0f)
        .OnComplete([this, moved, cell, list, done] {
            if (!moved) return;
            // The status is set before GameWillWin is asked, so that the answer takes this piece
            // into account.
            moved->SetStatus(GirdStatus::GS_Over);
            ShowMoveImageTarget(cell, false);
            // The last piece goes straight to the win flow.
            if (GameWillWin()) {
                GameWin();
                return;
            }
            const int32_t kind = ChildIndexIsSecc(list);
            // The board is playable again before any reward runs. With kind 0, RewardThen goes
            // straight on to GenNextPPIcon.
            if (done) done();
            RewardThen(kind, [this] { GenNextPPIcon(); });
        })
        .OnKill(done);
}

void GameCtrl::ThisChildTipMove(std::function<void()> done) {
    std::optional<PieceList> found = ReturnMoveList();
    if (!found) return;
    // The list is a copy held by the completion below, so the pieces fixed at the end are the ones
    // that were moved.
    const PieceList list = *found;
    for (const auto& m : list)
        if (m) m->transform().SetAsLastSibling();
    for (size_t i = 0; i < list.size(); ++i) {
        GirdItem* item = Item(list[i].get());
        if (!item) continue;
        ShowMoveImageTarget(item->curPos, true);
        // Each piece travels to its own home in the same one second, so the completion on the last
        // one can stand for the whole list.
        engine::Tween t = engine::Tweens::LocalMove(this, list[i]->transform(), item->localPos, 1.0f);
        if (i + 1 == list.size())
            t.OnKill(done).OnComplete([this, list, done] {
                // Fixing comes before the win check, which has to see these pieces as placed.
                // Every moved piece lit its own outline, hence all are hidden together.
                const int32_t kind = ChildIndexIsSecc(list);
                HideAllTargetImage();
                if (GameWillWin()) {
                    GameWin();
                    return;
                }
                if (done) done();
                RewardThen(kind, [this] { GenNextPPIcon(); });
            });
    }
}

std::optional<GameCtrl::PieceList> GameCtrl::ReturnMoveList() const {
    const std::optional<BoardModel::Cells> cells = model_.HintTarget();
    if (!cells) return std::nullopt;
    return PiecesOf(*cells);
}

void GameCtrl::VideoAddTipCount() {
    DataManager& data = DataManager::Instance();
    // The new count is videoCount itself; the old tipCount is not added to it.
    data.SetNewTipCount(data.videoCount);
    SetTipLabel();
}

void GameCtrl::GivePlayerHelpImage() {
    if (DataManager::Instance().gameStatu != GameStaus::GS_Play) return;
    // The panel receives a std::any holding a shared_ptr to a Sprite, possibly null, and must cast
    // it back to exactly that type.
    board::OpenPanel(PrefabConfig::ShowImagePanel, std::any(board::PictureSprite()), PanelMaskMode::ClickDisappear);
}

void GameCtrl::CheckSecondHelp() {
    DataManager& data = DataManager::Instance();
    // A drop ends here once its tweens and reward are done, so this is where a piece returned to
    // the tray makes the board playable again. When the offer panel opens, GenNextPPIcon is not
    // called.
    data.gameStatu = GameStaus::GS_Play;
    if (data.IsSecond != 0) {
        GenNextPPIcon();
        return;
    }
    data.HadSecondHelp();
    board::OpenPanel(PrefabConfig::GetSecondTip, std::any(), PanelMaskMode::Block);
}

void GameCtrl::ClickMenuBtn() {
    if (IUIManager* ui = GI::UIMgr()) ui->Create(std::string(PrefabConfig::MenuPanel));
}
