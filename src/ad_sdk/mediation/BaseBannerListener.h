#pragma once
// What every banner report does: a debug line and an analytics record; impressions and clicks
// also reach the game listener at once.
#include <memory>
#include <string>

#include "ad_sdk/mediation/LumenSDKBannerAdListener.h"

namespace LumenSDKNS {

class BaseBannerListener {
public:
    std::shared_ptr<LumenSDKBannerAdListener> lumenSDKBannerAdListener;

    void onAdLoad(const std::string& unitId);
    void onAdLoadFail(const std::string& unitId, const std::string& code, const std::string& message);
    void onAdImpress(const std::string& unitId, const CallbackInfoPtr& info);
    void onAdClick(const std::string& unitId, const CallbackInfoPtr& info);
};

}  // namespace LumenSDKNS
