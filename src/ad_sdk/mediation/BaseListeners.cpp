/*
 * Turns ad reports into debug lines, analytics records and calls on the game's listener, for
 * rewarded, interstitial and banner ads. Load results stop at the log and analytics; the game
 * listener hears only about what happens once an ad is shown or fails to show. The full-screen
 * formats pass their game calls through NextFrame, which hands them to the main-thread dispatcher
 * with the base listener as owner. Banner calls go straight to the game listener inside the
 * report.
 */
#include "ad_sdk/mediation/BaseBannerListener.h"
#include "ad_sdk/mediation/BaseIntersitialListener.h"
#include "ad_sdk/mediation/BaseRewardListener.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/analytics/LumenSDKEvent.h"
#include "ad_sdk/front/MainThreadDispatcher.h"
#include "ad_sdk/mediation/MediationCallback.h"
#include "platform/vendor/HouseAds.h"

namespace LumenSDKNS {

// Asks the network for its ad info at the moment of the call and copies the network name and unit
// id into a new object, so the result does not change when a later ad fills the same unit.
CallbackInfoPtr MediationCallback::ForUnit(const std::string& unitId) {
    auto info = engine::vendor::HouseAds::GetAdInfo(unitId);
    return std::make_shared<MediationCallback>(info.networkName, info.adUnitId);
}

// ---- rewarded ----

template <class F>
void BaseRewardListener::NextFrame(F call) {
    // Passing this as the owner is what makes the raw capture of this valid: the dispatcher drops
    // the call if the listener object is gone by then. The game listener is looked up when the
    // call runs, not when the ad reported, so one set in between receives it and a cleared one is
    // skipped.
    MainThreadDispatcher::RunNextFrame(this, [this, call] {
        if (lumenSDKRewardedVideoListener) call(*lumenSDKRewardedVideoListener);
    });
}

void BaseRewardListener::onRewardedVideoAdLoaded(const std::string& unitId) {
    LumenSDKBase::Log("[BaseRewardListener]Reward had load " + unitId);
    LumenSDK::Log(LumenSDKEvent::AdLoad(unitId, LumenSDKAdType::reward));
}

// The game is not told of a failed load; code and message go to the debug line and the analytics
// record only.
void BaseRewardListener::onRewardedVideoAdLoadFail(const std::string& unitId, const std::string& code,
                                                   const std::string& message) {
    LumenSDKBase::Log("[BaseRewardListener]onRewardedVideoAdLoadFail " + unitId + " " + code + " " + message);
    LumenSDK::Log(LumenSDKEvent::AdLoadFail(unitId, LumenSDKAdType::reward, code, message));
}

// The analytics record is made at once, while the game hears of the start a frame later. The
// lambda copies unitId and info because the references may not outlive this call.
void BaseRewardListener::onRewardedVideoAdPlayStart(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseRewardListener]Reward play start!" + unitId);
    LumenSDK::Log(LumenSDKEvent::AdShow(unitId, LumenSDKAdType::reward, info));
    NextFrame([unitId, info](LumenSDKRewardedVideoListener& l) { l.onRewardedVideoAdPlayStart(unitId, info); });
}

// A failed play goes to the debug line and the game listener; no analytics record is made here.
void BaseRewardListener::onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                                   const std::string& message) {
    LumenSDKBase::Log("[BaseRewardListener]Reward play fail!" + unitId);
    NextFrame([unitId, code, message](LumenSDKRewardedVideoListener& l) { l.onRewardedVideoAdPlayFail(unitId, code, message); });
}

// isReward is handed on as received. It is the game's only word on the reward, since no separate
// reward callback exists on the listener.
void BaseRewardListener::onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseRewardListener]Reward play close!" + unitId + " " + (isReward ? "True" : "False"));
    NextFrame([unitId, isReward, info](LumenSDKRewardedVideoListener& l) { l.onRewardedVideoAdPlayClosed(unitId, isReward, info); });
}

void BaseRewardListener::onRewardedVideoAdPlayClicked(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseRewardListener]Reward play click!" + unitId);
    LumenSDK::Log(LumenSDKEvent::AdClick(unitId, LumenSDKAdType::reward, info));
    NextFrame([unitId, info](LumenSDKRewardedVideoListener& l) { l.onRewardedVideoAdPlayClicked(unitId, info); });
}

// ---- interstitial ----

template <class F>
void BaseIntersitialListener::NextFrame(F call) {
    // Same hand-off as for rewarded ads: this is the owner, and the game listener is read when the
    // call runs, with null meaning no call.
    MainThreadDispatcher::RunNextFrame(this, [this, call] {
        if (lumenSDKInterstitialAdListener) call(*lumenSDKInterstitialAdListener);
    });
}

void BaseIntersitialListener::onInterstitialAdLoaded(const std::string& unitId) {
    LumenSDKBase::Log("[BaseIntersitialListener]Interstitial ad load!" + unitId);
    LumenSDK::Log(LumenSDKEvent::AdLoad(unitId, LumenSDKAdType::interstitial));
}

void BaseIntersitialListener::onInterstitialAdLoadFail(const std::string& unitId, const std::string& code,
                                                       const std::string& message) {
    LumenSDKBase::Log("[BaseIntersitialListener]onInterstitialAdLoadFail " + unitId + " " + code + " " + message);
    LumenSDK::Log(LumenSDKEvent::AdLoadFail(unitId, LumenSDKAdType::interstitial, code, message));
}

void BaseIntersitialListener::onInterstitialAdShow(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseIntersitialListener]Interstitial ad show!" + unitId);
    LumenSDK::Log(LumenSDKEvent::AdShow(unitId, LumenSDKAdType::interstitial, info));
    NextFrame([unitId, info](LumenSDKInterstitialAdListener& l) { l.onInterstitialAdShow(unitId, info); });
}

// The close sent from here carries a null info, so a game listener must check the pointer before
// using it in onInterstitialAdClose.
void BaseIntersitialListener::onInterstitialAdFailedToShow(const std::string& unitId) {
    LumenSDKBase::Log("[BaseIntersitialListener]Interstitial ad show fail!" + unitId);
    // The game has no show-failure call: it hears a close, so whatever waits on the ad goes on.
    NextFrame([unitId](LumenSDKInterstitialAdListener& l) { l.onInterstitialAdClose(unitId, nullptr); });
}

// A normal close reaches the same game callback as a failed show; only the info passed along can
// tell them apart.
void BaseIntersitialListener::onInterstitialAdClose(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseIntersitialListener]Interstitial ad close!");
    NextFrame([unitId, info](LumenSDKInterstitialAdListener& l) { l.onInterstitialAdClose(unitId, info); });
}

void BaseIntersitialListener::onInterstitialAdClick(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseIntersitialListener]Interstitial ad click!");
    LumenSDK::Log(LumenSDKEvent::AdClick(unitId, LumenSDKAdType::interstitial, info));
    NextFrame([unitId, info](LumenSDKInterstitialAdListener& l) { l.onInterstitialAdClick(unitId, info); });
}

// ---- banner ----

void BaseBannerListener::onAdLoad(const std::string& unitId) {
    LumenSDKBase::Log("[BaseBannerListener]banner ad load!");
    LumenSDK::Log(LumenSDKEvent::AdLoad(unitId, LumenSDKAdType::banner));
}

// Unlike the other banner reports, this one writes no debug line, only the analytics record.
void BaseBannerListener::onAdLoadFail(const std::string& unitId, const std::string& code, const std::string& message) {
    LumenSDK::Log(LumenSDKEvent::AdLoadFail(unitId, LumenSDKAdType::banner, code, message));
}

// The game listener runs before this returns and on the caller's thread, so the caller must
// already be on the main thread. The analytics record comes first and is made even with no
// listener set.
void BaseBannerListener::onAdImpress(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseBannerListener]banner ad impress!");
    LumenSDK::Log(LumenSDKEvent::AdShow(unitId, LumenSDKAdType::banner, info));
    if (lumenSDKBannerAdListener) lumenSDKBannerAdListener->onAdImpress(unitId, info);
}

// Same order and same thread rule as onAdImpress.
void BaseBannerListener::onAdClick(const std::string& unitId, const CallbackInfoPtr& info) {
    LumenSDKBase::Log("[BaseBannerListener]banner ad click!");
    LumenSDK::Log(LumenSDKEvent::AdClick(unitId, LumenSDKAdType::banner, info));
    if (lumenSDKBannerAdListener) lumenSDKBannerAdListener->onAdClick(unitId, info);
}

}  // namespace LumenSDKNS
