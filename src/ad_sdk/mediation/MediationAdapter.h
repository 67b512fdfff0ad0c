#pragma once
// The adapter for the mediation network in use: three controllers behind AdapterInterface.
// The network reports on its own thread; every report is moved to the main thread (through the
// dispatcher, in the order reported) before it touches a controller.
#include <memory>

#include "ad_sdk/mediation/AdapterInterface.h"
#include "ad_sdk/mediation/MediationBannerController.h"
#include "ad_sdk/mediation/MediationInterController.h"
#include "ad_sdk/mediation/MediationRewardController.h"

namespace LumenSDKNS {

class MediationAdapter : public AdapterInterface, public std::enable_shared_from_this<MediationAdapter> {
public:
    std::shared_ptr<MediationRewardController> rewardCon = std::make_shared<MediationRewardController>();
    std::shared_ptr<MediationInterController> interCon = std::make_shared<MediationInterController>();
    std::shared_ptr<MediationBannerController> bannerCon = std::make_shared<MediationBannerController>();

    std::string GetMediationType() override;
    std::string GetMediationVersion() override;
    void Init(LumenSDKConfigPtr config) override;
    void Update() override {}
    void SetLumenSDKRewardedVideoListener(std::shared_ptr<LumenSDKRewardedVideoListener> listener) override;
    void SetLumenSDKInterstitialAdListener(std::shared_ptr<LumenSDKInterstitialAdListener> listener) override;
    void SetLumenSDKBannerAdListener(std::shared_ptr<LumenSDKBannerAdListener> listener) override;
    bool HasReward() override;
    void ShowReward(const std::string& adEntry) override;
    bool HasInterstitial() override;
    void ShowInterstitial(const std::string& adEntry) override;
    void ShowOrReShowBanner(BannerPos pos) override;
    void HideBanner() override;
    void RemoveBanner() override;
    std::map<std::string, std::string> GetLoadingStatusSummary() override;

    void SetUpAd(const std::optional<std::string>& reward, const std::optional<std::string>& inter,
                 const std::optional<std::string>& banner);

private:
    void OnNetworkInitialized();
    LumenSDKConfigPtr config_;
};

}  // namespace LumenSDKNS
