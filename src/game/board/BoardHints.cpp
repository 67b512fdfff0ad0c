// Hints and help on the board: the idle hand, the hint button, the show-picture button and the
// one-time hint offer after the first drop.
#include "game/board/BoardHints.h"

#include "framework/boot/GI.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardUtil.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "services/GameUtility.h"
#include "framework/ports/ISpriteManager.h"
#include "framework/ports/IUIManager.h"
#include "services/PrefabConfig.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace board {
namespace {
// The sprite of the current picture, for index 3 the one named "Tu/3"; null when there is no
// sprite manager.
std::shared_ptr<engine::Sprite> PictureSprite() {
    ISpriteManager* sprites = GI::Sprite();
    return sprites ? sprites->GetSourceSprite("Tu/" + std::to_string(DataManager::Instance().curImageIndex)) : nullptr;
}

// The prefab is loaded inside the call's arguments, so without a UI manager nothing is loaded
// either.
void OpenPanel(const char* path, std::any param, PanelMaskMode mode) {
    if (IUIManager* ui = GI::UIMgr()) ui->Create(GameUtility::LoadPrefab(path), param, mode);
}
}  // namespace
}  // namespace board

// ctrl_ has to be set first, because the two calls after it go through ctrl(), which dereferences
// it unchecked.
void BoardHints::Awake() {
    ctrl_ = gameObject()->GetComponent<GameCtrl>();
    GiveBtnClick();
    SetTipLabel();
}

void BoardHints::Update() {
    if (ctrl_) GivePlayerTimeTip();
}

void BoardHints::OnDestroy() {
    tipTween1.Kill();
    tipTween2.Kill();
}

GameCtrl& BoardHints::ctrl() const { return *ctrl_.get(); }

void BoardHints::GiveBtnClick() {
    GameCtrl& c = ctrl();
    if (c.MenuBtn) c.MenuBtn->onClick.AddListener(this, [this] { ClickMenuBtn(); });
    if (c.CurImageBtn) c.CurImageBtn->onClick.AddListener(this, [this] { GivePlayerHelpImage(); });
    if (c.TipBtn) c.TipBtn->onClick.AddListener(this, [this] { GetTipBtnClick(); });
}

// Expects the badge as the button's first child and the count label as the badge's first child;
// with fewer children it leaves the button as it is. The label does not follow the stock by
// itself, so code that changes tipCount calls this afterwards.
void BoardHints::SetTipLabel() {
    GameCtrl& c = ctrl();
    if (!c.TipBtn) return;
    engine::Transform& t = c.TipBtn->transform();
    if (t.childCount() == 0 || t.GetChild(0)->childCount() == 0) return;
    const int count = DataManager::Instance().tipCount;
    engine::GameObject* badge = t.GetChild(0)->gameObject();
    engine::GameObject* countObj = t.GetChild(0)->GetChild(0)->gameObject();
    if (auto* label = countObj->GetComponent<engine::Text>()) label->text = std::to_string(count);
    // An empty stock is refilled by a video: the badge says so instead of showing "0".
    if (engine::GameObject* video = badge->FindChild(kVideoMark)) {
        video->SetActive(count <= 0);
        countObj->SetActive(count > 0);
    }
}

// Runs the idle clock. A held mouse button sets it to zero and takes the running hint away; time
// is added only during GS_Play, so in other states the clock stands still and keeps its value.
void BoardHints::GivePlayerTimeTip() {
    if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButton(1) || engine::Input::GetMouseButton(2)) {
        tipTime = 0;
        // Stops a tray scroll that would end in showing the hand. The emptied handle matters too,
        // since GenTip does nothing while either tween is set.
        if (tipTween1) {
            tipTween1.Kill();
            tipTween1 = {};
        }
        // The outlines are cleared only if Hide reports true, so a plain press leaves other
        // outlines alone.
        if (hand_.Hide()) ctrl().drag().HideAllTargetImage();
    }
    if (DataManager::Instance().gameStatu == GameStaus::GS_Play) tipTime += engine::Time::deltaTime();
    if (tipTime >= ctrl().waitTime) {
        GenTip();
        // Reset even if GenTip did nothing, so the next try comes a full waitTime later.
        tipTime = 0;
    }
}

// Scrolls the tray to its left end before the hand is shown, so that the leftmost slot is in view
// when TipTween1 measures where its piece lies. Without a scroll view the hand comes at once.
void BoardHints::GenTip() {
    if (ctrl().SlotCount() == 0 || tipTween1 || tipTween2) return;
    engine::ScrollRect* scroll = ctrl().TrayScroll();
    if (!scroll) {
        TipTween1();
        return;
    }
    tipTween1 = engine::Tweens::HorizontalNormalizedPos(this, *scroll, 0, 0.2f).OnComplete([this] {
        TipTween1();
    });
}

// Shows the hand moving from the leftmost tray piece towards its place. The scroll handle is
// emptied first, as the scroll is over by now and a set handle would block the next GenTip.
void BoardHints::TipTween1() {
    tipTween1 = {};
    GameObject* slot = ctrl().TakeLeftmostSlot();
    if (!slot || slot->transform().childCount() == 0 || !ctrl().ChildParent) return;
    GameObject* piece = slot->transform().GetChild(0)->gameObject();
    const GirdItem* item = ctrl().Item(piece);
    if (!item) return;
    ctrl().drag().ShowMoveImageTarget(item->curPos, true);
    // The piece still hangs in the tray, so its world position is converted into ChildParent's
    // space, the one the hand is shown in.
    const Vec2 p = board::WorldToLocalInRect(piece->transform().position(), ctrl().ChildParent.get());
    auto outline = ctrl().modelDic.find(item->curPos);
    const Vec3 target = outline != ctrl().modelDic.end() && outline->second ? outline->second->transform().localPosition()
                                                                     : item->home();
    hand_.Show(ctrl().handPrefab, ctrl().ChildParent.get(), p, target);
}

// Spends one hint from the stock, or opens the panel for more when it is empty. The GS_Play test
// also keeps a second click from starting another hint, because GetPlayerHelp switches to GS_Tween
// while the first is moving.
void BoardHints::GetTipBtnClick() {
    DataManager& data = DataManager::Instance();
    if (data.gameStatu != GameStaus::GS_Play) return;
    if (data.tipCount <= 0) {
        if (IUIManager* ui = GI::UIMgr()) ui->Create(std::string(PrefabConfig::AddTipPanel));
        return;
    }
    data.SetNewTipCount(data.tipCount - 1);
    SetTipLabel();
    GetPlayerHelp();
}

// Sets GS_Tween for the length of the hint and passes `done` down the chain to bring GS_Play back.
// Tray pieces go first; pieces already on the board are taken only when the tray has no slot left.
void BoardHints::GetPlayerHelp() {
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;
    auto done = [] { DataManager::Instance().gameStatu = GameStaus::GS_Play; };
    if (ctrl().SlotCount() == 0) {
        ThisChildTipMove(done);
        return;
    }
    engine::ScrollRect* scroll = ctrl().TrayScroll();
    if (!scroll) {
        ScroTipGirdMove(done);
        return;
    }
    // Should the tray die first, the board is playable again.
    engine::Tweens::HorizontalNormalizedPos(this, *scroll, 0, 0.2f)
        .OnComplete([this, done] { ScroTipGirdMove(done); })
        .OnKill(done);
}

// Second half of a tray hint, after the scroll. An exit without a usable piece calls `done`
// itself, as no tween follows that could do it.
void BoardHints::ScroTipGirdMove(std::function<void()> done) {
    GameObject* slot = ctrl().TakeLeftmostSlot();
    if (!slot || slot->transform().childCount() == 0) {
        if (done) done();
        return;
    }
    GameObject* piece = slot->transform().GetChild(0)->gameObject();
    GirdItem* item = ctrl().Item(piece);
    if (!item) {
        if (done) done();
        return;
    }
    const GirdCell cell = item->curPos;
    ctrl().drag().ShowMoveImageTarget(cell, true);
    // Must come before the tween: home() is a board-layer position, and LocalMove works in the
    // space of the piece's parent, which is the tray until this call.
    ctrl().drag().ChildToUp(cell);
    PieceList list{piece};
    // The piece is the target: its completion runs only while the piece lives; should it die
    // first, the board is playable again.
    Ref<GirdItem> moved(item);
    // The callback captures the cell and the list by value, as it runs a second later, and checks
    // `moved` before touching the piece.
    engine::Tweens::LocalMove(this, piece->transform(), item->home(), 1.0f)
        .OnComplete([this, moved, cell, list, done] {
            if (!moved) return;
            moved->SetStatus(GirdStatus::GS_Over);
            ctrl().drag().ShowMoveImageTarget(cell, false);
            // The last piece goes straight to the win flow.
            if (ctrl().win().GameWillWin()) {
                ctrl().win().GameWin();
                return;
            }
            // ChildIndexIsSecc fixes the piece and tells its reward kind. Play resumes before the
            // reward is started, and the next icon is handed over as the step to follow it.
            const int32_t kind = ctrl().drag().ChildIndexIsSecc(list);
            if (done) done();
            ctrl().cash().RewardThen(kind, [this] { ctrl().cash().GenNextPPIcon(); });
        })
        .OnKill(done);
}

// Takes a lone piece or a whole group home from the board itself, with no scroll and no change of
// parent.
void BoardHints::ThisChildTipMove(std::function<void()> done) {
    std::optional<PieceList> found = ReturnMoveList();
    if (!found) return;
    const PieceList list = *found;
    // Moving the members to the end in list order draws them over the other pieces while keeping
    // their order among themselves.
    for (const auto& m : list)
        if (m) m->transform().SetAsLastSibling();
    for (size_t i = 0; i < list.size(); ++i) {
        GirdItem* item = ctrl().Item(list[i].get());
        if (!item) continue;
        ctrl().drag().ShowMoveImageTarget(item->curPos, true);
        engine::Tween t = engine::Tweens::LocalMove(this, list[i]->transform(), item->home(), 1.0f);
        // The tweens all last one second, so the last one alone carries the callbacks; that way
        // the list is fixed and rewarded once, not once per member.
        if (i + 1 == list.size())
            t.OnKill(done).OnComplete([this, list, done] {
                // The whole list is fixed before the win test, so that the test sees these pieces
                // at home.
                const int32_t kind = ctrl().drag().ChildIndexIsSecc(list);
                ctrl().drag().HideAllTargetImage();
                if (ctrl().win().GameWillWin()) {
                    ctrl().win().GameWin();
                    return;
                }
                if (done) done();
                ctrl().cash().RewardThen(kind, [this] { ctrl().cash().GenNextPPIcon(); });
            });
    }
}

std::optional<BoardHints::PieceList> BoardHints::ReturnMoveList() const {
    const std::optional<BoardModel::Cells> cells = ctrl().model_.HintTarget();
    if (!cells) return std::nullopt;
    return ctrl().PiecesOf(*cells);
}

// Sets the stock to videoCount rather than adding to it; the button offers the panel only at zero
// or below.
void BoardHints::VideoAddTipCount() {
    DataManager& data = DataManager::Instance();
    data.SetNewTipCount(data.videoCount);
    SetTipLabel();
}

void BoardHints::GivePlayerHelpImage() {
    if (DataManager::Instance().gameStatu != GameStaus::GS_Play) return;
    board::OpenPanel(PrefabConfig::ShowImagePanel, std::any(board::PictureSprite()), PanelMaskMode::ClickDisappear);
}

// Returns the board to play, then either goes on to the next cash icon or, while IsSecond is still
// 0, calls HadSecondHelp and opens the offer. In the second case no icon is asked for here.
void BoardHints::CheckSecondHelp() {
    DataManager& data = DataManager::Instance();
    data.gameStatu = GameStaus::GS_Play;
    if (data.IsSecond != 0) {
        ctrl().cash().GenNextPPIcon();
        return;
    }
    data.HadSecondHelp();
    board::OpenPanel(PrefabConfig::GetSecondTip, std::any(), PanelMaskMode::Block);
}

void BoardHints::ClickMenuBtn() {
    if (IUIManager* ui = GI::UIMgr()) ui->Create(std::string(PrefabConfig::MenuPanel));
}
