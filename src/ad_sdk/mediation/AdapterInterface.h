/*
 * Declares the abstract calls through which ads are loaded, shown and tracked without tying
 * callers to one mediation network. Listeners report the events of each ad kind, while the Has and
 * Show pairs and the banner calls are driven by the caller.
 */
#pragma once
// The network-neutral face of the mediation adapter.
#include <map>
#include <memory>
#include <string>

#include "ad_sdk/mediation/AdTypes.h"
#include "ad_sdk/mediation/LumenSDKBannerAdListener.h"
#include "ad_sdk/front/LumenSDKConfig.h"
#include "ad_sdk/mediation/LumenSDKInterstitialAdListener.h"
#include "ad_sdk/mediation/LumenSDKRewardedVideoListener.h"

namespace LumenSDKNS {

class AdapterInterface {
public:
    // Lets an adapter be deleted through a pointer to this type.
    virtual ~AdapterInterface() = default;
    // LumenSDK asks its adapter for type and version before Init, for the start-up log line, so
    // both must answer without a configuration.
    virtual std::string GetMediationType() = 0;
    virtual std::string GetMediationVersion() = 0;
    // LumenSDK passes a non-null configuration, the same shared object it keeps in its static
    // config.
    virtual void Init(LumenSDKConfigPtr config) = 0;
    // LumenSDK calls this on its adapter each frame once hasInit is set, so Init has run by then.
    virtual void Update() = 0;
    virtual void SetLumenSDKRewardedVideoListener(std::shared_ptr<LumenSDKRewardedVideoListener> listener) = 0;
    virtual void SetLumenSDKInterstitialAdListener(std::shared_ptr<LumenSDKInterstitialAdListener> listener) = 0;
    virtual void SetLumenSDKBannerAdListener(std::shared_ptr<LumenSDKBannerAdListener> listener) = 0;
    virtual bool HasReward() = 0;
    virtual void ShowReward(const std::string& adEntry) = 0;
    virtual bool HasInterstitial() = 0;
    virtual void ShowInterstitial(const std::string& adEntry) = 0;
    virtual void ShowOrReShowBanner(BannerPos pos) = 0;
    virtual void HideBanner() = 0;
    virtual void RemoveBanner() = 0;
    // {"reward": status, "inter": status, "banner": status} with LoadingStatus names.
    virtual std::map<std::string, std::string> GetLoadingStatusSummary() = 0;
};

}  // namespace LumenSDKNS
