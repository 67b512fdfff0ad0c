/*
 * Connects the ad network to the reward, interstitial and banner controllers. Init checks the key,
 * registers one bridge per format and starts the network; once the network reports ready, the main
 * thread sets up the controllers with their placement ids. From then on the bridges post load and
 * show reports to the controllers through the dispatcher. Calls from the game take the other
 * direction and are forwarded directly to the matching controller.
 */
#include "ad_sdk/mediation/MediationAdapter.h"

#include "ad_sdk/mediation/LumenSDKAd.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/mediation/LumenSDKMediation.h"
#include "ad_sdk/front/MainThreadDispatcher.h"
#include "platform/vendor/HouseAds.h"

namespace LumenSDKNS {

using engine::vendor::HouseAdFormat;
using engine::vendor::HouseAds;

namespace {

// Receives the network's reports on its worker thread and posts each, unchanged and in order,
// to the main thread; only there does it reach the controller, which owns the hand-off (dropped
// once the controller is gone, and the controller kept while it runs).
template <class Con>
class Bridge : public engine::vendor::HouseAdsListener {
public:
    // Keeps a raw pointer for the call and an owner made from the shared pointer for the lifetime
    // check. The two must name the same controller, or the check would guard the wrong object.
    explicit Bridge(const std::shared_ptr<Con>& con) : con_(con.get()), owner_(con) {}

protected:
    template <class F>
    void Main(F call) {
        // The closure copies con_ and call rather than capturing the bridge, so a queued report
        // does not depend on the bridge still existing.
        MainThreadDispatcher::Post(owner_, [con = con_, call] { call(*con); });
    }
    Con* con_;
    engine::Owner owner_;
};

// What every format reports: load outcomes.
template <class Con>
class LoadBridge : public Bridge<Con> {
public:
    using Bridge<Con>::Bridge;
    // The unit id is captured by value because the closure runs later, on another thread, when the
    // reference may be gone.
    void OnAdLoaded(const std::string& u) override { this->Main([u](auto& c) { c.OnLoaded(u); }); }
    void OnAdLoadFailed(const std::string& u, int code) override {
        this->Main([u, code](auto& c) { c.OnLoadFailed(u, code); });
    }
};

// What the full-screen formats report beside their loads.
template <class Con>
class ShowBridge : public LoadBridge<Con> {
public:
    using LoadBridge<Con>::LoadBridge;
    void OnAdDisplayed(const std::string& u) override { this->Main([u](auto& c) { c.OnDisplayed(u); }); }
    void OnAdDisplayFailed(const std::string& u, int code) override {
        this->Main([u, code](auto& c) { c.OnDisplayFailed(u, code); });
    }
    void OnAdHidden(const std::string& u) override { this->Main([u](auto& c) { c.OnHidden(u); }); }
};

// Adds clicks and the earned reward to the show reports. The reward and the hidden report arrive
// as separate calls, and the queue hands them to the controller in the order the network made
// them.
class RewardBridge : public ShowBridge<MediationRewardController> {
public:
    using ShowBridge::ShowBridge;
    void OnAdClicked(const std::string& u) override { Main([u](auto& c) { c.OnClicked(u); }); }
    void OnRewardReceived(const std::string& u) override { Main([u](auto& c) { c.OnRewardReceived(u); }); }
};

// Interstitial clicks are not subscribed.
using InterBridge = ShowBridge<MediationInterController>;

// Banner impressions and clicks are not subscribed.
using BannerBridge = LoadBridge<MediationBannerController>;

}  // namespace

// Makes a new adapter on each call; LumenSDKAd is what keeps a single one. It has to be held by a
// shared pointer, since Init passes this as the owner of its hand-offs.
std::shared_ptr<AdapterInterface> AdapterFactory::GetAdapter() { return std::make_shared<MediationAdapter>(); }

std::string MediationAdapter::GetMediationType() { return LumenSDKMediation::GetMediationType(); }
std::string MediationAdapter::GetMediationVersion() { return LumenSDKMediation::GetMediationVersion(); }

void MediationAdapter::Init(LumenSDKConfigPtr config) {
    // A null config, an absent key and an empty key end the same way: no listener is registered,
    // the network is not started and config_ stays as it was.
    if (!config || !config->toponKey || config->toponKey->empty()) {
        LumenSDKBase::Log("[mediation]no mediation key set; initialisation skipped");
        return;
    }
    // Stored before Initialize because OnNetworkInitialized reads config_ without a null check.
    config_ = config;
    // The listeners, key and logging level are set before Initialize, so they are in place when
    // the network starts to report.
    HouseAds::SetListener(HouseAdFormat::Rewarded, std::make_shared<RewardBridge>(rewardCon));
    HouseAds::SetListener(HouseAdFormat::Interstitial, std::make_shared<InterBridge>(interCon));
    HouseAds::SetListener(HouseAdFormat::Banner, std::make_shared<BannerBridge>(bannerCon));
    HouseAds::SetSdkKey(*config->toponKey);
    HouseAds::SetVerboseLogging(config->debug);
    // Both hand-offs belong to the adapter: the network's worker thread and the main thread
    // drop them once it is gone.
    HouseAds::Initialize(this, [this] { MainThreadDispatcher::Post(this, [this] { OnNetworkInitialized(); }); });
}

// Runs on the main thread through Post, after Init has stored config_. The controllers get their
// placement ids only here, so they stay without them if the network does not report ready.
void MediationAdapter::OnNetworkInitialized() {
    LumenSDKBase::Log("[mediation]init success");
    if (config_->debug) HouseAds::ShowDebugger();
    SetUpAd(config_->rewardPlacementId, config_->interstitialPlacementId, config_->bannePlacementId);
    LumenSDKBase::Log("[mediation]set up ad finish");
}

void MediationAdapter::SetUpAd(const std::optional<std::string>& reward, const std::optional<std::string>& inter,
                               const std::optional<std::string>& banner) {
    // An id may be absent; the optional is passed on as it is, and the controller decides what
    // that means.
    rewardCon->Init(reward);
    interCon->Init(inter);
    bannerCon->Init(banner);
}

void MediationAdapter::SetLumenSDKRewardedVideoListener(std::shared_ptr<LumenSDKRewardedVideoListener> l) {
    // Replaces the game listener inside the base listener, which stays the same object. Calls
    // already waiting for the next frame therefore go to the new listener, and null silences them.
    rewardCon->listener->lumenSDKRewardedVideoListener = std::move(l);
}

void MediationAdapter::SetLumenSDKInterstitialAdListener(std::shared_ptr<LumenSDKInterstitialAdListener> l) {
    interCon->listener->lumenSDKInterstitialAdListener = std::move(l);
}

void MediationAdapter::SetLumenSDKBannerAdListener(std::shared_ptr<LumenSDKBannerAdListener> l) {
    bannerCon->listener->lumenSDKBannerAdListener = std::move(l);
}

bool MediationAdapter::HasReward() { return rewardCon->HasReward(); }
void MediationAdapter::ShowReward(const std::string& adEntry) { rewardCon->ShowReward(adEntry); }
bool MediationAdapter::HasInterstitial() { return interCon->HasInterstitial(); }
void MediationAdapter::ShowInterstitial(const std::string& adEntry) { interCon->ShowInterstitial(adEntry); }
void MediationAdapter::ShowOrReShowBanner(BannerPos pos) { bannerCon->ShowOrReShowBanner(pos); }
void MediationAdapter::HideBanner() { bannerCon->HideBanner(); }
void MediationAdapter::RemoveBanner() { bannerCon->RemoveBanner(); }

// Reads the three controllers' states at the time of the call and returns them by name under the
// fixed keys reward, inter and banner.
std::map<std::string, std::string> MediationAdapter::GetLoadingStatusSummary() {
    return {{"reward", LoadingStatusName(rewardCon->GetLoadingStatus())},
            {"inter", LoadingStatusName(interCon->GetLoadingStatus())},
            {"banner", LoadingStatusName(bannerCon->GetLoadingStatus())}};
}

}  // namespace LumenSDKNS
