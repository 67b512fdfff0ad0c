#pragma once
// What every interstitial report does: a debug line, an analytics record, and the game
// listener's callback one frame later on the main thread.
#include <memory>
#include <string>

#include "ad_sdk/mediation/LumenSDKInterstitialAdListener.h"

namespace LumenSDKNS {

class BaseIntersitialListener : public std::enable_shared_from_this<BaseIntersitialListener> {
public:
    std::shared_ptr<LumenSDKInterstitialAdListener> lumenSDKInterstitialAdListener;

    void onInterstitialAdLoaded(const std::string& unitId);
    void onInterstitialAdLoadFail(const std::string& unitId, const std::string& code, const std::string& message);
    void onInterstitialAdShow(const std::string& unitId, const CallbackInfoPtr& info);
    void onInterstitialAdFailedToShow(const std::string& unitId);
    void onInterstitialAdClose(const std::string& unitId, const CallbackInfoPtr& info);
    void onInterstitialAdClick(const std::string& unitId, const CallbackInfoPtr& info);

private:
    template <class F>
    void NextFrame(F call);
};

}  // namespace LumenSDKNS
