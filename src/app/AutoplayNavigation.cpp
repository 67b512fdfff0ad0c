#include "app/AutoplayNavigation.h"

#include <chrono>

#include <string>
#include <vector>

#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPSDKHub.h"
#include "cash_screens/rewards/BoxRewardItem_P.h"
#include "cash_screens/rewards/BoxReward_P.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "game/board/BoardProbe.h"
#include "game/board/GameCtrl.h"
#include "game/help/GetSecondTip.h"
#include "game/help/GivePlayerHelp.h"
#include "game/help/ShowTipImage.h"
#include "game/screens/AddPowAD.h"
#include "game/screens/LoadPress.h"
#include "game/screens/MenuPanelCtrl.h"
#include "game/screens/PrivacyPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "game/screens/StartSceneCtrl.h"
#include "game/win/PlayWin.h"
#include "game/win/WinPanelad.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/vendor/HouseAdsViewComponents.h"
#include "services/UIManager.h"

namespace autoplay {
namespace {

using engine::GameObject;
using engine::Vec2;

template <class T>
std::vector<T*> InCanvas() {
    GameObject* canvas = GameObject::Find("Canvas");
    return canvas ? canvas->GetComponentsInChildren<T>() : std::vector<T*>{};
}

}  // namespace

bool Navigator::WatchAd() {
    GameObject* root = GameObject::Find("HouseAdsFullScreen");
    auto* view = root ? root->GetComponent<engine::vendor::HouseAdsFullScreen>() : nullptr;
    if (!view || !root->activeInHierarchy()) return false;
    GameObject* close = nullptr;
    if (engine::Transform* t = root->transform().Find("Stage/Close"); t) close = t->gameObject();
    // A rewarded ad must also have given its reward, while other formats need only canClose(). A
    // missing or inactive close button counts as not closable yet, so the player waits.
    if (view->canClose() && (view->format != engine::vendor::HouseAdFormat::Rewarded || view->rewarded()) && close &&
        close->activeInHierarchy()) {
        engine::Log::Info("autoplay: close the ad");
        hand_.TapAt(engine::ScriptedPointer::ScreenPointOf(close));
    } else {
        run_.Wait("the ad");
    }
    return true;
}

void Navigator::StartScene() {
    if (UIMonoBehaviour* panel = TopPanel()) {
        Panel(panel);
        return;
    }
    auto ctrls = InCanvas<StartSceneCtrl>();
    if (ctrls.empty()) return;
    // Once a run: a look at the settings before playing.
    if (!sawSettings_ && Usable(ctrls.front()->SetBtn.get())) {
        sawSettings_ = true;
        hand_.Tap(ctrls.front()->SetBtn.get(), "settings");
        return;
    }
    if (WalletAnswerOut()) return run_.WaitRealTime("the wallet countdown's server time");
    engine::Button* play = ctrls.front()->PlayBtn.get();
    if (Usable(play) && hand_.tapped.get() != play) hand_.Tap(play, "play");
}

void Navigator::PictureList() {
    // The wallet tip opens when the time server answers, which may be while a picture is chosen.
    if (UIMonoBehaviour* top = TopPanel(); top && cash_.Panel(top)) return;
    // The overlay fades in once a picture is chosen; nothing more to do then.
    if (GameObject* overlay = GameObject::FindWithTag(LoadPress::kOverlayTag))
        if (overlay->transform().childCount() > 0 && overlay->transform().GetChild(0)->gameObject()->activeSelf())
            return;
    // Only the first picture without an active mark is considered. Each path past the mark test
    // returns, so an unusable or off-screen picture is not skipped in favour of a later one; with
    // all pictures marked, nothing is pressed.
    for (LoadPress* press : InCanvas<LoadPress>()) {
        GameObject* button = press->gameObject();
        // Child 1 is the completed mark.
        if (button->transform().childCount() > 1 && button->transform().GetChild(1)->gameObject()->activeSelf())
            continue;
        auto* b = button->GetComponent<engine::Button>();
        const Vec2 at = engine::ScriptedPointer::ScreenPointOf(button);
        if (!Usable(b) || hand_.tapped.get() == b) return;
        if (at.y < 0 || at.y > static_cast<float>(engine::Screen::height())) {
            run_.Wait("picture " + std::to_string(press->PictureIndex()) + " off screen");
            return;
        }
        hand_.Tap(b, "picture " + std::to_string(press->PictureIndex()));
        return;
    }
}

bool Navigator::WalletAnswerOut() {
    if (walletSettled_) return false;
    // The countdown asks the server time as the start scene opens; its answer may open the
    // cash-out prompt. That answer comes in real seconds, which fixed-step frames outrun: the
    // player stays here while it is out, under a wall-clock cap for a server that never answers.
    GetCutDownTime* wallet = GetCutDownTime::Instance();
    const auto now = std::chrono::steady_clock::now();
    if (walletWaitFrom_ == std::chrono::steady_clock::time_point{}) walletWaitFrom_ = now;
    const bool out = wallet && wallet->StartsTheWallet() && !wallet->GetCanCut() && engine::Http::InFlight() > 0 &&
                     now - walletWaitFrom_ < kWalletWait;
    if (!out) walletSettled_ = true;
    return out;
}

UIMonoBehaviour* Navigator::TopPanel() {
    auto& panels = UIManager::Instance().GetAllPanel();
    // The last live entry of the list counts as the top one; entries no longer alive are stepped
    // over and left in place.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (it->alive()) return it->get();
    return nullptr;
}

// The pause starts over when the panel differs from the last one asked about. First seen at frame
// 1000, a panel is being read through frame 1089 and released at 1090. The same object opened
// again gets no new pause unless another panel or Forget() came between.
bool Navigator::Reading(UIMonoBehaviour* panel) {
    if (lookingAt_.get() != panel) {
        lookingAt_ = panel;
        lookUntil_ = engine::Time::frameCount() + 90;
    }
    return engine::Time::frameCount() < lookUntil_;
}

void Navigator::Panel(UIMonoBehaviour* panel) {
    if (auto* privacy = dynamic_cast<PrivacyPanelCtrl*>(panel)) {
        engine::Button* answer = run_.consentAccept ? privacy->AcceptBtn.get() : privacy->RejectBtn.get();
        if (Usable(answer) && hand_.tapped.get() != answer)
            hand_.Tap(answer, run_.consentAccept ? "accept on the privacy question" : "reject on the privacy question");
        else run_.Wait("the privacy question");
        return;
    }
    if (auto* help = dynamic_cast<GivePlayerHelp*>(panel)) {
        if (help->canClick && Usable(help->CloseBtn.get())) hand_.Tap(help->CloseBtn.get(), "first-help button");
        else run_.Wait("first-help animation");
        return;
    }
    if (dynamic_cast<ShowTipImage*>(panel)) {
        // Taps anywhere close it; the gap between the top bar and the picture misses both
        // (the bottom edge holds the ad banner).
        engine::Log::Info("autoplay: close the picture panel");
        hand_.TapAt({static_cast<float>(engine::Screen::width()) * 0.08f,
                     static_cast<float>(engine::Screen::height()) * 0.88f});
        return;
    }
    if (auto* menu = dynamic_cast<MenuPanelCtrl*>(panel)) {
        if (Reading(menu)) return run_.Wait("the menu");
        if (Usable(menu->ContinueBtn.get())) hand_.Tap(menu->ContinueBtn.get(), "continue");
        return;
    }
    if (auto* settings = dynamic_cast<SetPanelCtrl*>(panel)) {
        if (Reading(settings)) return run_.Wait("the settings");
        if (Usable(settings->CloseBtn.get())) hand_.Tap(settings->CloseBtn.get(), "close the settings");
        return;
    }
    if (auto* energy = dynamic_cast<AddPowAD*>(panel)) {
        // Out of energy: watch a video for more; without one ready, try again a little later.
        // The network loads its videos in real time: the button is pressed once one is ready, or
        // into "no ads" after a wall-clock wait; the frame gap only keeps a tap from repeating.
        engine::Button* video = energy->GetVideoBtn.get();
        PPSDK::OroLumenRewardAds* ads = PPSDK::PPSDKHub::Instance().rewordAds.get();
        const auto now = std::chrono::steady_clock::now();
        if (energyVideoWaitFrom_ == std::chrono::steady_clock::time_point{}) energyVideoWaitFrom_ = now;
        const bool loading = ads && !ads->HasReward() && now - energyVideoWaitFrom_ < CashPlayer::kVideoWait;
        if (Usable(video) && !loading && engine::Time::frameCount() >= nextVideoFrame_) {
            nextVideoFrame_ = engine::Time::frameCount() + 120;
            energyVideoWaitFrom_ = {};
            hand_.Tap(video, "watch a video for energy");
        } else {
            run_.WaitRealTime("a video to be ready");
        }
        return;
    }
    if (auto* offer = dynamic_cast<GetSecondTip*>(panel)) {
        if (Usable(offer->tipBtn.get()) && hand_.tapped.get() != offer->tipBtn.get())
            hand_.Tap(offer->tipBtn.get(), "hint offer");
        return;
    }
    if (auto* boxes = dynamic_cast<BoxReward_P*>(panel)) {
        Boxes(boxes);
        return;
    }
    // The picture's win panel, or the level-complete panel that follows it on the cash path.
    auto* win = dynamic_cast<PlayWin*>(panel);
    auto* cashWin = dynamic_cast<WinPanelad*>(panel);
    if (win || cashWin) {
        engine::Button* next = win ? win->NextBtn.get() : cashWin->NextBtn.get();
        GameCtrl* board = BoardProbe::FindBoard();
        if (Usable(next) && hand_.tapped.get() != next) {
            // Pressed again after the energy panel: the same picture, counted once.
            if (run_.leftBoard.get() != board) {
                engine::Log::Info("autoplay: picture done in " +
                                  std::to_string(engine::Time::frameCount() - run_.boardFrame0) + " frames (" +
                                  std::to_string(static_cast<int>(engine::Time::time() - run_.boardTime0)) + " s), " +
                                  std::to_string(hand_.drags() - run_.boardDrags0) + " drags, " +
                                  std::to_string(run_.joinsSeen - run_.boardJoins0) + " joins");
                ++run_.finished;
            }
            hand_.Tap(next, "next");
            run_.leftBoard = board;
        } else {
            run_.Wait("win panel");
        }
        return;
    }
    if (cash_.Panel(panel)) return;
    run_.Wait("panel " + panel->className());
}

void Navigator::Boxes(BoxReward_P* boxes) {
    // The network loads its next video on its own clock; a headless run's frames are much faster.
    static constexpr int kKeyVideoTries = 30;
    if (boxes->waitingForVideo() || boxes->finalSent()) return run_.Wait("the reward boxes");
    if (boxes->canClick && boxes->keyCount > 0) {
        for (BoxRewardItem_P* box : boxes->Boxes()) {
            if (box->opened() || !Usable(box->itemBtn.get())) continue;
            // Opening a box starts the count of video tries over, so the limit of 30 applies to
            // tries with no box opened between them.
            keyVideoTries_ = 0;
            hand_.Tap(box->itemBtn.get(), "reward box " + std::to_string(box->transform().GetSiblingIndex()));
            return;
        }
    }
    engine::Button* video = boxes->getKeyBtn.get();
    if (Usable(video) && keyVideoTries_ < kKeyVideoTries) {
        // The network loads its videos in real time: wait (on the wall clock) for one to be ready
        // rather than pressing into "no ads".
        PPSDK::OroLumenRewardAds* ads = PPSDK::PPSDKHub::Instance().rewordAds.get();
        const auto now = std::chrono::steady_clock::now();
        // A default time point means no wait is running, so the first pass through here starts
        // one. After 20 seconds the button may be pressed even if no video has become ready, and
        // each press clears the start so that the next try gets its own 20 seconds.
        if (keyVideoWaitFrom_ == std::chrono::steady_clock::time_point{}) keyVideoWaitFrom_ = now;
        if (ads && !ads->HasReward() && now - keyVideoWaitFrom_ < std::chrono::seconds(20))
            return run_.WaitRealTime("a video for keys to be ready");
        if (engine::Time::frameCount() < nextKeyVideoFrame_) return run_.Wait("a video for keys to be ready");
        nextKeyVideoFrame_ = engine::Time::frameCount() + 120;
        ++keyVideoTries_;
        keyVideoWaitFrom_ = {};
        hand_.Tap(video, "watch a video for keys");
        return;
    }
    engine::Button* leave = boxes->noThanksBtn.get();
    // Leaving takes 30 spent tries; while the video button is merely unusable, the player waits
    // below.
    if (Usable(leave) && keyVideoTries_ >= kKeyVideoTries) {
        hand_.Tap(leave, "leave the reward boxes");
        return;
    }
    run_.Wait("the reward boxes");
}

}  // namespace autoplay
