/*
 * Answers the wallet tip and the reward panels for the autoplay, and taps the flying gift at most
 * once per board. Panel returns true for a panel it takes charge of, even in a frame where it only
 * waits, and false for others. A reward offer is decided once, when its panel first appears, and
 * later frames carry that decision out.
 */
#include "app/AutoplayCash.h"

#include <string>

#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPSDKHub.h"
#include "cash_screens/rewards/BoxReward_P.h"
#include "cash_screens/rewards/CollectPanelCtrl_PP.h"
#include "cash_screens/rewards/FlyParentCtrl.h"
#include "cash_screens/wallet/PPTipCash.h"
#include "game/board/GameCtrl.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"
#include "services/UIManager.h"
#include "framework/panels/UIMonoBehaviour.h"

namespace autoplay {
namespace {

bool OverRewardBoxes() {
    // The boxes may lie under the reward panel, so the search covers all panels, not just the top
    // one.
    for (const auto& p : UIManager::Instance().GetAllPanel())
        if (p.alive() && dynamic_cast<BoxReward_P*>(p.get())) return true;
    return false;
}

}  // namespace

bool CashPlayer::Panel(UIMonoBehaviour* panel) {
    if (auto* tip = dynamic_cast<PPTipCash*>(panel)) {
        if (Usable(tip->closeBtn.get()) && hand_.tapped.get() != tip->closeBtn.get())
            hand_.Tap(tip->closeBtn.get(), "close the wallet tip");
        else run_.Wait("the wallet tip");
        return true;
    }
    auto* collect = dynamic_cast<CollectPanelCtrl_PP*>(panel);
    if (!collect) return false;
    if (offer_.get() != collect) {
        offer_ = collect;
        // Offers over the boxes count too: if the third is one of them it is collected, and the
        // sixth is the next that can be declined.
        ++offers_;
        // One board reward in three is declined; the boxes' final reward is always taken.
        decline_ = offers_ % 3 == 0 && !OverRewardBoxes();
        offerTime_ = std::chrono::steady_clock::now();
        engine::Log::Info("autoplay: reward offered (" + std::to_string(offers_) + "), " +
                          (decline_ ? "declining it" : "collecting it"));
    }
    const bool wantsVideo = collect->adImage && collect->adImage->activeSelf();
    PPSDK::OroLumenRewardAds* ads = PPSDK::PPSDKHub::Instance().rewordAds.get();
    // Once kVideoWait has passed, collect is tapped even without a video, so one that never loads
    // cannot hold this wait open. The limit runs on the wall clock because loading takes real
    // time.
    if (!decline_ && wantsVideo && ads && !ads->HasReward() &&
        std::chrono::steady_clock::now() - offerTime_ < kVideoWait && Usable(collect->collectBtn.get())) {
        run_.WaitRealTime("a video for the reward");
        return true;
    }
    engine::Button* button = decline_ ? collect->noTanksBtn.get() : collect->collectBtn.get();
    if (Usable(button) && hand_.tapped.get() != button) {
        hand_.Tap(button, decline_ ? "no thanks" : "collect");
        return true;
    }
    // The decline button shows after a while; a collect runs its video or its icons first.
    run_.Wait(decline_ ? "the decline button" : "the reward to land");
    return true;
}

bool CashPlayer::Gift(GameCtrl& board) {
    if (giftBoard_.get() == &board) return false;
    auto* clock = board.gameObject()->parent()
                      ? board.gameObject()->parent()->GetComponentInChildren<FlyParentCtrl>()
                      : nullptr;
    engine::Button* gift = clock ? clock->flyBtn.get() : nullptr;
    if (!Usable(gift)) return false;
    // Set only when the gift is tapped, so a board whose gift is not usable yet is tried again on
    // a later call.
    giftBoard_ = &board;
    hand_.Tap(gift, "the flying gift");
    return true;
}

}  // namespace autoplay
