/*
 * Drives the rewarded, interstitial and banner units of HouseAds and passes its reports on to each
 * controller's listener. Init with a usable id starts the first load; from then on a hidden ad or
 * a failed display starts the next load of a full-screen unit at once, while a failed load queues
 * a delayed one through MainThreadDispatcher. The banner is created in Init and afterwards only
 * shown or hidden.
 */
#include <algorithm>

#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/front/MainThreadDispatcher.h"
#include "ad_sdk/mediation/MediationBannerController.h"
#include "ad_sdk/mediation/MediationCallback.h"
#include "ad_sdk/mediation/MediationInterController.h"
#include "ad_sdk/mediation/MediationRewardController.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Privacy.h"
#include "platform/vendor/HouseAds.h"

namespace LumenSDKNS {

using engine::vendor::HouseAds;

namespace {

// The optional is tested before its length is read, so a missing id is simply refused; "abc" fails
// and "abcd" passes.
bool UsableId(const std::optional<std::string>& id) { return id && id->size() >= 4; }

// Both arguments are taken by value because the coroutine outlives the call that made it: they
// stay in its frame until the wait is over, where a reference could dangle.
engine::Routine RetryTask(double seconds, std::function<void()> load) {
    co_await engine::WaitSeconds(seconds);
    load();
}

}  // namespace

// Attempt 1 gives 2, attempt 3 gives 8, and from attempt 6 on it stays at 64. The clamp also keeps
// the shift within the width of int, however long the failures go on.
int MediationRewardController::RetryDelay(int attempt) { return 1 << std::clamp(attempt, 0, 6); }

// ---- rewarded ----

void MediationRewardController::Init(const std::optional<std::string>& id) {
    if (!UsableId(id)) {
        LumenSDKBase::Log("[reward]no usable reward placement id; rewarded videos stay off");
        return;
    }
    hasInit = true;
    // LoadReward reads placementId, so the id is stored first.
    placementId = *id;
    LoadReward();
}

void MediationRewardController::LoadReward() {
    LumenSDKBase::Log("[reward]try to load reward " + placementId);
    HouseAds::LoadRewardedAd(placementId, engine::Privacy::PersonalisedAds());
}

bool MediationRewardController::HasReward() { return hasInit && HouseAds::IsRewardedAdReady(placementId); }

LoadingStatus MediationRewardController::GetLoadingStatus() {
    // There are only two answers here: whatever is not ready reads as FAILED, with no separate
    // value for a load still running.
    return HouseAds::IsRewardedAdReady(placementId) ? LoadingStatus::SUCCESS : LoadingStatus::FAILED;
}

void MediationRewardController::ShowReward(const std::string&) {
    if (hasInit) HouseAds::ShowRewardedAd(placementId);
}

void MediationRewardController::OnLoaded(const std::string& unitId) {
    listener->onRewardedVideoAdLoaded(unitId);
    retryAttempt = 0;
}

void MediationRewardController::OnLoadFailed(const std::string& unitId, int code) {
    listener->onRewardedVideoAdLoadFail(unitId, std::to_string(code), "");
    // Counted before the delay is worked out, so the first failure waits 2 seconds and the second
    // 4. The delay is captured as a value; a later change of retryAttempt does not alter a retry
    // already queued.
    retryAttempt += 1;
    MainThreadDispatcher::Enqueue(this, [this, delay = RetryDelay(retryAttempt)] {
        return RetryTask(delay, [this] { LoadReward(); });
    });
}

void MediationRewardController::OnDisplayed(const std::string& unitId) {
    listener->onRewardedVideoAdPlayStart(unitId, MediationCallback::ForUnit(unitId));
    // Cleared at each showing, so a reward from the previous video does not carry over.
    // OnRewardReceived has to come after this and before OnHidden to count.
    isReward = false;
}

void MediationRewardController::OnRewardReceived(const std::string&) { isReward = true; }

void MediationRewardController::OnClicked(const std::string& unitId) {
    listener->onRewardedVideoAdPlayClicked(unitId, MediationCallback::ForUnit(unitId));
}

void MediationRewardController::OnHidden(const std::string& unitId) {
    listener->onRewardedVideoAdPlayClosed(unitId, isReward, MediationCallback::ForUnit(unitId));
    LoadReward();
}

void MediationRewardController::OnDisplayFailed(const std::string& unitId, int code) {
    listener->onRewardedVideoAdPlayFail(unitId, std::to_string(code), "");
    LoadReward();
}

// ---- interstitial ----

void MediationInterController::Init(const std::optional<std::string>& id) {
    if (!UsableId(id)) {
        LumenSDKBase::Log("[inter]no usable interstitial placement id; interstitials stay off");
        return;
    }
    // Has to be set before LoadInter, which returns at once while it is false.
    hasInit = true;
    placementId = *id;
    LoadInter();
}

void MediationInterController::LoadInter() {
    if (!hasInit) return;
    LumenSDKBase::Log("[inter]try to load inter " + placementId);
    HouseAds::LoadInterstitial(placementId, engine::Privacy::PersonalisedAds());
}

bool MediationInterController::HasInterstitial() { return hasInit && HouseAds::IsInterstitialReady(placementId); }

LoadingStatus MediationInterController::GetLoadingStatus() {
    return HouseAds::IsInterstitialReady(placementId) ? LoadingStatus::SUCCESS : LoadingStatus::FAILED;
}

void MediationInterController::ShowInterstitial(const std::string&) {
    if (hasInit) HouseAds::ShowInterstitial(placementId);
}

void MediationInterController::OnLoaded(const std::string& unitId) {
    listener->onInterstitialAdLoaded(unitId);
    retryAttempt = 0;
}

void MediationInterController::OnLoadFailed(const std::string& unitId, int code) {
    listener->onInterstitialAdLoadFail(unitId, std::to_string(code), "");
    retryAttempt += 1;
    // Uses the rewarded delays but counts its own failures, so trouble with one unit does not slow
    // the other.
    MainThreadDispatcher::Enqueue(this, [this, delay = MediationRewardController::RetryDelay(retryAttempt)] {
        return RetryTask(delay, [this] { LoadInter(); });
    });
}

void MediationInterController::OnDisplayed(const std::string& unitId) {
    listener->onInterstitialAdShow(unitId, MediationCallback::ForUnit(unitId));
}

void MediationInterController::OnDisplayFailed(const std::string& unitId, int) {
    listener->onInterstitialAdFailedToShow(unitId);
    LoadInter();
}

void MediationInterController::OnHidden(const std::string& unitId) {
    listener->onInterstitialAdClose(unitId, MediationCallback::ForUnit(unitId));
    LoadInter();
}

// ---- banner ----

void MediationBannerController::Init(const std::optional<std::string>& id) {
    if (!UsableId(id)) {
        LumenSDKBase::Log("[banner]no usable banner placement id; the banner stays off");
        return;
    }
    hasInit = true;
    placementId = *id;
    HouseAds::SetBannerBackgroundColor(placementId, engine::Color::white());
    HouseAds::CreateBanner(placementId, engine::vendor::HouseBannerPosition::BottomCenter,
                           engine::Privacy::PersonalisedAds());
}

void MediationBannerController::ShowOrReShowBanner(BannerPos pos) {
    if (!hasInit) return;
    // Kept for OnLoaded, which shows the banner again with the last position asked for.
    lastPos = pos;
    HouseAds::ShowBanner(placementId);
}

void MediationBannerController::HideBanner() {
    if (hasInit) HouseAds::HideBanner(placementId);
}

void MediationBannerController::RemoveBanner() {
    // Leaves hasInit and placementId as they are, so ShowOrReShowBanner still gets through
    // afterwards.
    if (hasInit) HouseAds::HideBanner(placementId);
}

LoadingStatus MediationBannerController::GetLoadingStatus() { return LoadingStatus::SUCCESS; }

void MediationBannerController::OnLoaded(const std::string& unitId) {
    listener->onAdLoad(unitId);
    if (canShow) ShowOrReShowBanner(lastPos);
}

void MediationBannerController::OnLoadFailed(const std::string& unitId, int code) {
    // Unlike the other two units, the banner queues no retry here.
    listener->onAdLoadFail(unitId, std::to_string(code), "");
}

}  // namespace LumenSDKNS
