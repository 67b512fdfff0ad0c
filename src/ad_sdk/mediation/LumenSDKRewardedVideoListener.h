#pragma once
// Game-side callbacks of rewarded videos. Every call arrives on the main thread.
#include <string>

#include "ad_sdk/mediation/CallbackInfo.h"

namespace LumenSDKNS {

class LumenSDKRewardedVideoListener {
public:
    virtual ~LumenSDKRewardedVideoListener() = default;
    virtual void onRewardedVideoAdPlayStart(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
    virtual void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                           const std::string& message) = 0;
    // isReward: the video was watched to its reward.
    virtual void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward,
                                             const CallbackInfoPtr& callbackInfo) = 0;
    virtual void onRewardedVideoAdPlayClicked(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
};

}  // namespace LumenSDKNS
