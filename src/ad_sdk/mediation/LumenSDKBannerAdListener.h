#pragma once
// Game-side callbacks of the banner. Every call arrives on the main thread.
#include <string>

#include "ad_sdk/mediation/CallbackInfo.h"

namespace LumenSDKNS {

class LumenSDKBannerAdListener {
public:
    virtual ~LumenSDKBannerAdListener() = default;
    virtual void onAdImpress(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
    virtual void onAdClick(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
};

}  // namespace LumenSDKNS
