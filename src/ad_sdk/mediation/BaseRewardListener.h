#pragma once
// What every rewarded-video report does: a debug line, an analytics record, and the game
// listener's callback one frame later on the main thread.
#include <memory>
#include <string>

#include "ad_sdk/mediation/LumenSDKRewardedVideoListener.h"

namespace LumenSDKNS {

class BaseRewardListener : public std::enable_shared_from_this<BaseRewardListener> {
public:
    std::shared_ptr<LumenSDKRewardedVideoListener> lumenSDKRewardedVideoListener;

    void onRewardedVideoAdLoaded(const std::string& unitId);
    void onRewardedVideoAdLoadFail(const std::string& unitId, const std::string& code, const std::string& message);
    void onRewardedVideoAdPlayStart(const std::string& unitId, const CallbackInfoPtr& info);
    void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code, const std::string& message);
    void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward, const CallbackInfoPtr& info);
    void onRewardedVideoAdPlayClicked(const std::string& unitId, const CallbackInfoPtr& info);

private:
    template <class F>
    void NextFrame(F call);
};

}  // namespace LumenSDKNS
