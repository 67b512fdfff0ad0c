#pragma once
// The game's ad controller, on the object tagged "PPK". A finished cash cell becomes a reward
// event of the cash facade; the action handed in runs once the reward flow is over (at once when
// nothing is shown). Rewarded videos for energy and hints go through PlayRewarded.
#include <functional>
#include <string>

#include "PPSDK/AdPlayer.h"
#include "PPSDK/IKovPPAds.h"
#include "PPSDK/PPType.h"
#include "platform/core/Object.h"

namespace PPSDK {

class PlayADs : public engine::Component,
                public IKovPPAdsPlayer,
                public IRewardedAdsPlayer,
                public IIntersAdsPlayer,
                public IBannerAdsPlayer {
public:
    static constexpr const char* kTag = "PPK";
    static constexpr const char* kHadFreePP = "hadFreePP";
    static constexpr const char* kHadFreeAM = "hadFreeAM";
    static constexpr const char* kRewardEntry = "customReward";
    static constexpr const char* kInterEntry = "default";

    bool hadFreePP = false;
    bool hadFreeAM = false;
    // Pending until the current reward flow ends; it runs at most once.
    std::function<void()> curAction;

    // The controller on the object tagged "PPK" of the current scene, or null.
    static PlayADs* Find();

    void Awake() override;
    void OnDestroy() override;

    void PlayNewAD(PPType type, std::function<void()> action);
    // Runs `action` only after a video watched to its reward; no video ready: the toast "No ads!".
    void PlayRewarded(std::function<void()> action);
    void IsTimeToAction();

    // IKovPPAdsPlayer
    void OnCollectAdFinish(bool bSuc) override;
    void OnNoThanks() override;
    void ShowNopop(const std::string& currency, float value, std::function<void()> animEndCallback) override;

    // IRewardedAdsPlayer
    void onRewardedVideoAdPlayStart(const std::string& unitId) override;
    void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                   const std::string& message) override;
    void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward) override;
    void onRewardedVideoAdPlayClicked(const std::string& unitId) override;

    // IIntersAdsPlayer
    void onInterstitialAdShow(const std::string& unitId) override;
    void onInterstitialAdClose(const std::string& unitId) override;
    void onInterstitialAdClick(const std::string& unitId) override;

    // IBannerAdsPlayer
    void onAdImpress(const std::string& unitId) override;
    void onAdClick(const std::string& unitId) override;

private:
    void RunAction();
};

}  // namespace PPSDK
