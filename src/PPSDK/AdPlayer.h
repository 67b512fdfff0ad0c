#pragma once
// What a screen implements to be shown an ad through the hub's players, and the event sent after
// a rewarded video watched to its reward. The facade's own interfaces: the ad SDK's listeners and
// callback records stay inside the facade, which passes on only the ad unit and the outcome.
#include <string>

#include "framework/scenes/EventLoop.h"

namespace PPSDK {

class IRewardedAdsPlayer {
public:
    virtual ~IRewardedAdsPlayer() = default;
    virtual void onRewardedVideoAdPlayStart(const std::string& unitId) = 0;
    virtual void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                           const std::string& message) = 0;
    // isReward: the video was watched to its reward.
    virtual void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward) = 0;
    virtual void onRewardedVideoAdPlayClicked(const std::string& unitId) = 0;
};

class IIntersAdsPlayer {
public:
    virtual ~IIntersAdsPlayer() = default;
    virtual void onInterstitialAdShow(const std::string& unitId) = 0;
    virtual void onInterstitialAdClose(const std::string& unitId) = 0;
    virtual void onInterstitialAdClick(const std::string& unitId) = 0;
};

class IBannerAdsPlayer {
public:
    virtual ~IBannerAdsPlayer() = default;
    virtual void onAdImpress(const std::string& unitId) = 0;
    virtual void onAdClick(const std::string& unitId) = 0;
};

// Sent on the current scene after every rewarded video watched to its reward.
class ADEventBase : public Vorelle::BaseEvent {};

}  // namespace PPSDK
