/*
 * Carries each ad request from a screen to the ad SDK's adapter and the callbacks back. A player
 * stores the asking screen and calls the adapter; its listener, registered in the constructor,
 * reads that stored pointer at callback time, so after two requests in a row the second screen
 * gets whatever arrives later. The rewarded close does the most: it tells the screen, restarts the
 * music and, for a video watched to its reward, updates the count, the hidden flag and the scene
 * in that order.
 */
#include "PPSDK/AdPlayers.h"

#include "PPSDK/PPSDKHub.h"
#include "ad_sdk/mediation/LumenSDKAd.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "redeem_sdk/KovApi.h"
#include "framework/ports/IAudioManager.h"

namespace PPSDK {
namespace {

const std::shared_ptr<LumenSDKNS::AdapterInterface>& Adapter() { return LumenSDKNS::LumenSDKAd::instance(); }

void PauseMusic() {
    if (IAudioManager* audio = GI::AudioMgr()) audio->PauseBGM();
}

void ResumeMusic() {
    if (IAudioManager* audio = GI::AudioMgr()) audio->PlayBGM(PPSDKHub::kBgm, true);
}

// The phone prize is hidden for good once every video condition of its first item is reached.
void CheckVideoGoal() {
    if (PPSDKHub::IsHide()) return;
    engine::Log::Info("Check Video Sum");
    if (PPSDKHub::PhonePrizeReached()) PPSDKHub::SetHide();
}

}  // namespace

// ---- rewarded ----

std::string OroLumenRewardedAdListener::Unit(const std::string& unitId) const {
    // When the SDK names no unit, the screen gets the entry of the latest ShowReward: after
    // ShowReward(player, "cell") an empty unitId reaches it as "cell".
    return unitId.empty() ? ads->GetAdEntry() : unitId;
}

void OroLumenRewardedAdListener::onRewardedVideoAdPlayStart(const std::string& unitId,
                                                            const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onRewardedVideoAdPlayStart(Unit(unitId));
}

void OroLumenRewardedAdListener::onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                                           const std::string& message) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onRewardedVideoAdPlayFail(Unit(unitId), code, message);
    // The music was paused for the video that never showed.
    ResumeMusic();
}

void OroLumenRewardedAdListener::onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward,
                                                             const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onRewardedVideoAdPlayClosed(Unit(unitId), isReward);
    ResumeMusic();
    if (!isReward) return;
    // The count comes first so the goal check can include this video, and the check comes before
    // the event so that ADEvent, woken by it, already finds IsHide true if this video reached the
    // goal.
    KovNS::KovApi::IncShowAdNumber();
    CheckVideoGoal();
    // The scene is looked up after the screen's callback, so if that callback changed scenes the
    // event goes to the one current now.
    if (Vorelle::IEventOperation* scene = GI::EventCtrl()) {
        ADEventBase ev;
        scene->SendEvent(ev);
    }
}

void OroLumenRewardedAdListener::onRewardedVideoAdPlayClicked(const std::string& unitId,
                                                              const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onRewardedVideoAdPlayClicked(Unit(unitId));
}

// The listener points back to this player without owning it, so the player must outlive every
// callback and stay at its address.
OroLumenRewardAds::OroLumenRewardAds(PPSDKHub* owner)
    : hub(owner), rewordedAdsListener(std::make_shared<OroLumenRewardedAdListener>(this)) {
    Adapter()->SetLumenSDKRewardedVideoListener(rewordedAdsListener);
}

bool OroLumenRewardAds::HasReward() { return Adapter()->HasReward(); }

void OroLumenRewardAds::ShowReward(IRewardedAdsPlayer* player, const std::string& adEntry) {
    PauseMusic();
    // Both fields are set before the adapter is called, because a callback fired from inside that
    // call would read them.
    curAdEntry = adEntry;
    curAdsPlayer = player;
    Adapter()->ShowReward(adEntry);
}

// ---- interstitial ----

void OroLumenIntersAdListener::onInterstitialAdShow(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onInterstitialAdShow(unitId);
}

void OroLumenIntersAdListener::onInterstitialAdClose(const std::string& unitId,
                                                     const LumenSDKNS::CallbackInfoPtr&) {
    // The music restarts before the screen is told, so music the screen starts in its callback is
    // not replaced; the rewarded close does it the other way round.
    ResumeMusic();
    if (ads->curAdsPlayer) ads->curAdsPlayer->onInterstitialAdClose(unitId);
}

void OroLumenIntersAdListener::onInterstitialAdClick(const std::string& unitId,
                                                     const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onInterstitialAdClick(unitId);
}

OroLumenIntersAds::OroLumenIntersAds(PPSDKHub* owner)
    : hub(owner), intersAdsListener(std::make_shared<OroLumenIntersAdListener>(this)) {
    Adapter()->SetLumenSDKInterstitialAdListener(intersAdsListener);
}

bool OroLumenIntersAds::HasInterstitial() { return Adapter()->HasInterstitial(); }

void OroLumenIntersAds::ShowInterstitial(IIntersAdsPlayer* player, const std::string& adEntry) {
    PauseMusic();
    curAdsPlayer = player;
    Adapter()->ShowInterstitial(adEntry);
}

// ---- banner ----

void OroLumenBannerAdListener::onAdImpress(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onAdImpress(unitId);
}

void OroLumenBannerAdListener::onAdClick(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr&) {
    if (ads->curAdsPlayer) ads->curAdsPlayer->onAdClick(unitId);
}

OroLumenBannerAds::OroLumenBannerAds(PPSDKHub* owner)
    : hub(owner), adsListener(std::make_shared<OroLumenBannerAdListener>(this)) {
    Adapter()->SetLumenSDKBannerAdListener(adsListener);
}

void OroLumenBannerAds::ShowBanner(IBannerAdsPlayer* player, LumenSDKNS::BannerPos pos) {
    // The music is left alone for a banner; a second call hands later callbacks to the new screen.
    curAdsPlayer = player;
    Adapter()->ShowOrReShowBanner(pos);
}

void OroLumenBannerAds::HideBanner() { Adapter()->HideBanner(); }
void OroLumenBannerAds::RemoveBanner() { Adapter()->RemoveBanner(); }

}  // namespace PPSDK
