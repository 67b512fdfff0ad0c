#pragma once
// The three thin ad players of the hub (inside the facade: screens see only PPSDK/AdPlayer.h). Each remembers the screen that asked last (never
// cleared, so late callbacks reach it), forwards the ad SDK's callbacks to it and pauses the
// background music around full-screen ads. After a rewarded video watched to its reward the video
// is counted for the redeem SDK, the phone prize's video goal is checked and ADEventBase is sent
// on the current scene.
#include <functional>
#include <memory>
#include <string>

#include "ad_sdk/mediation/AdTypes.h"
#include "ad_sdk/mediation/LumenSDKBannerAdListener.h"
#include "ad_sdk/mediation/LumenSDKInterstitialAdListener.h"
#include "ad_sdk/mediation/LumenSDKRewardedVideoListener.h"
#include "PPSDK/AdPlayer.h"

namespace PPSDK {

class IOroLumenRewardAds {
public:
    virtual ~IOroLumenRewardAds() = default;
    virtual bool HasReward() = 0;
    virtual void ShowReward(IRewardedAdsPlayer* player, const std::string& adEntry) = 0;
    virtual std::string GetAdEntry() = 0;
};

class IOroLumenIntersAds {
public:
    virtual ~IOroLumenIntersAds() = default;
    virtual bool HasInterstitial() = 0;
    virtual void ShowInterstitial(IIntersAdsPlayer* player, const std::string& adEntry) = 0;
};

class IOroLumenBannerAds {
public:
    virtual ~IOroLumenBannerAds() = default;
    virtual void ShowBanner(IBannerAdsPlayer* player, LumenSDKNS::BannerPos pos) = 0;
    virtual void HideBanner() = 0;
    virtual void RemoveBanner() = 0;
};

class PPSDKHub;
class OroLumenRewardAds;
class OroLumenIntersAds;
class OroLumenBannerAds;

class OroLumenRewardedAdListener : public LumenSDKNS::LumenSDKRewardedVideoListener {
public:
    explicit OroLumenRewardedAdListener(OroLumenRewardAds* owner) : ads(owner) {}
    void onRewardedVideoAdPlayStart(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;
    void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                   const std::string& message) override;
    void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward,
                                     const LumenSDKNS::CallbackInfoPtr& info) override;
    void onRewardedVideoAdPlayClicked(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;

    OroLumenRewardAds* ads;

private:
    std::string Unit(const std::string& unitId) const;
};

class OroLumenIntersAdListener : public LumenSDKNS::LumenSDKInterstitialAdListener {
public:
    explicit OroLumenIntersAdListener(OroLumenIntersAds* owner) : ads(owner) {}
    void onInterstitialAdShow(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;
    void onInterstitialAdClose(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;
    void onInterstitialAdClick(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;

    OroLumenIntersAds* ads;
};

class OroLumenBannerAdListener : public LumenSDKNS::LumenSDKBannerAdListener {
public:
    explicit OroLumenBannerAdListener(OroLumenBannerAds* owner) : ads(owner) {}
    void onAdImpress(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;
    void onAdClick(const std::string& unitId, const LumenSDKNS::CallbackInfoPtr& info) override;

    OroLumenBannerAds* ads;
};

// Players hold screens through raw pointers: a screen that asked for an ad and went away must
// call Forget (PlayADs does on destruction) so a late callback goes nowhere.
class OroLumenRewardAds : public IOroLumenRewardAds {
public:
    explicit OroLumenRewardAds(PPSDKHub* owner);
    bool HasReward() override;
    void ShowReward(IRewardedAdsPlayer* player, const std::string& adEntry) override;
    std::string GetAdEntry() override { return curAdEntry; }
    void Forget(const IRewardedAdsPlayer* player) {
        if (curAdsPlayer == player) curAdsPlayer = nullptr;
    }

    PPSDKHub* hub;
    IRewardedAdsPlayer* curAdsPlayer = nullptr;
    std::shared_ptr<OroLumenRewardedAdListener> rewordedAdsListener;
    std::string curAdEntry;
};

class OroLumenIntersAds : public IOroLumenIntersAds {
public:
    explicit OroLumenIntersAds(PPSDKHub* owner);
    bool HasInterstitial() override;
    void ShowInterstitial(IIntersAdsPlayer* player, const std::string& adEntry) override;
    void Forget(const IIntersAdsPlayer* player) {
        if (curAdsPlayer == player) curAdsPlayer = nullptr;
    }

    PPSDKHub* hub;
    IIntersAdsPlayer* curAdsPlayer = nullptr;
    std::shared_ptr<OroLumenIntersAdListener> intersAdsListener;
};

class OroLumenBannerAds : public IOroLumenBannerAds {
public:
    explicit OroLumenBannerAds(PPSDKHub* owner);
    void ShowBanner(IBannerAdsPlayer* player, LumenSDKNS::BannerPos pos) override;
    void HideBanner() override;
    void RemoveBanner() override;
    void Forget(const IBannerAdsPlayer* player) {
        if (curAdsPlayer == player) curAdsPlayer = nullptr;
    }

    PPSDKHub* hub;
    IBannerAdsPlayer* curAdsPlayer = nullptr;
    std::shared_ptr<OroLumenBannerAdListener> adsListener;
};

}  // namespace PPSDK
