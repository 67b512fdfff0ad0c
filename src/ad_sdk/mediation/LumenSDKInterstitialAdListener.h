#pragma once
// Game-side callbacks of interstitials. Every call arrives on the main thread.
#include <string>

#include "ad_sdk/mediation/CallbackInfo.h"

namespace LumenSDKNS {

class LumenSDKInterstitialAdListener {
public:
    virtual ~LumenSDKInterstitialAdListener() = default;
    virtual void onInterstitialAdShow(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
    virtual void onInterstitialAdClose(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
    virtual void onInterstitialAdClick(const std::string& unitId, const CallbackInfoPtr& callbackInfo) = 0;
};

}  // namespace LumenSDKNS
