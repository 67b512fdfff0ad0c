#pragma once
// Stand-ins for the cash facade and the ad network behind the hub (header only; the test links
// PPSDK): the facade records reward events and answers with `canShow` and `pick`; the adapter reports
// videos and interstitials as ready when told and records what was shown.
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PPSDK/IKovPPAds.h"
#include "PPSDK/PPSDKHub.h"
#include "ad_sdk/mediation/AdapterInterface.h"
#include "ad_sdk/mediation/LumenSDKAd.h"

namespace testsupport {

class FakeCashFacade : public PPSDK::IKovPPAds {
public:
    KovNS::KovStatus status = KovNS::KovStatus::KOV_OPEN;
    bool canShow = false;
    KovNS::PickCondition pick = KovNS::PickCondition::direct;  // of a shown answer
    std::vector<std::pair<std::string, std::string>> events;  // currency, event name
    std::map<std::string, std::vector<KovNS::KovItem>> items;  // store items by currency
    PPSDK::IKovPPAdsPlayer* lastPlayer = nullptr;

    std::vector<std::string> eventNames() const {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e.second);
        return out;
    }

    KovNS::KovStatus CurStatus() const override { return status; }
    KovNS::CanShowResult SendEvent(engine::Owner, PPSDK::IKovPPAdsPlayer* player, const std::string& currency,
                                   const std::string& eventName) override {
        events.emplace_back(currency, eventName);
        lastPlayer = player;
        KovNS::CanShowResult r;
        r.currency = currency;
        r.canShow = canShow;
        r.pickCondition = pick;
        if (!canShow) r.reason = "declined";
        return r;
    }
    float GetCash(const std::string& currency) override {
        auto it = cash.find(currency);
        return it == cash.end() ? 0 : it->second;
    }
    std::optional<std::vector<KovNS::KovItem>> GetAllItems(const std::string& currency) override {
        auto it = items.find(currency);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    std::optional<KovNS::KovItem> GetKovItemByIndex(const std::string& currency, int index) override {
        auto it = items.find(currency);
        if (it == items.end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return std::nullopt;
        return it->second[static_cast<size_t>(index)];
    }
    engine::Cents GetTargetValue(const std::string&) override { return engine::Cents(); }
    void SetLevel(int) override {}
    KovNS::KovItem GetTargetItem(const std::string&) override { return {}; }
    bool CheckEmail(const std::string&) override { return false; }
    // Cash-out submissions, kept with their callbacks (those of their owner, as the SDK keeps
    // them) for the test to answer.
    static void Keep(const engine::Owner& owner, KovNS::ReviewSuccessDelegate& success, KovNS::ReviewFailDelegate& fail) {
        if (success) success = engine::Owned(owner, std::move(success));
        if (fail) fail = engine::Owned(owner, std::move(fail));
    }
    struct Review {
        std::string email, account, currency;
        KovNS::ReviewSuccessDelegate success;
        KovNS::ReviewFailDelegate fail;
        std::optional<KovNS::KovItem> item;  // none: the whole balance
    };
    std::vector<Review> reviews;
    std::map<std::string, KovNS::PendingCashOut> pending;  // by currency
    std::map<std::string, KovNS::SettledCashOut> settled;  // by currency
    std::optional<KovNS::SettledCashOut> GetSettledCashOut(const std::string& currency) override {
        auto it = settled.find(currency);
        if (it == settled.end()) return std::nullopt;
        return it->second;
    }
    void SendReviewWithAllAmount(engine::Owner owner, const std::string& email, const std::string& account,
                                 const std::string& currency, KovNS::ReviewSuccessDelegate success,
                                 KovNS::ReviewFailDelegate fail) override {
        Keep(owner, success, fail);
        reviews.push_back({email, account, currency, std::move(success), std::move(fail), std::nullopt});
    }
    void SendReviewByItem(engine::Owner owner, const std::string& email, const std::string& account,
                          const KovNS::KovItem& item, KovNS::ReviewSuccessDelegate success,
                          KovNS::ReviewFailDelegate fail) override {
        Keep(owner, success, fail);
        reviews.push_back({email, account, item.currency, std::move(success), std::move(fail), item});
    }
    // Condition counts by name; an item can be bought when its currency's `cash` covers it and
    // every count reaches its condition.
    std::map<std::string, int> counts;
    std::map<std::string, float> cash;
    bool CanBuy(const KovNS::KovItem& item) override {
        if (engine::Cents::FromFloat(cash[item.currency]).value_or(engine::Cents()) < item.price) return false;
        for (auto& c : item.conditions)
            if (GetNowValue(c) < c.value) return false;
        return true;
    }
    // A count the test did not set is the redeem SDK's own.
    int GetNowValue(const KovNS::KovItemCondition& condition) override {
        auto it = counts.find(condition.name);
        return it == counts.end() ? condition.GetNowValue() : it->second;
    }
    int statusAsks = 0;  // AskReviewStatus calls
    void AskReviewStatus() override { ++statusAsks; }
    std::optional<KovNS::PendingCashOut> GetPendingCashOut(const std::string& currency) override {
        auto it = pending.find(currency);
        if (it == pending.end()) return std::nullopt;
        return it->second;
    }
};

// The record of an accepted "coin" cash-out of `cents` under review since `acceptedAt` (Unix s).
inline KovNS::SettledCashOut InReviewRecord(int64_t cents, int64_t acceptedAt = 1773489600,
                                            const std::string& submissionId = "sub-1") {
    KovNS::SettledCashOut s;
    s.submissionId = submissionId;
    s.accepted = true;
    s.reviewId = "rv-" + submissionId;
    s.timestamp = acceptedAt;
    s.amount = engine::Cents(cents);
    s.account = "a***@e***.com";
    return s;
}

// A "coin" cash-out of `cents` sent and still without a definite answer.
inline KovNS::PendingCashOut OnItsWayRecord(int64_t cents, const std::string& submissionId = "sub-1") {
    KovNS::PendingCashOut p;
    p.submissionId = submissionId;
    p.currency = "coin";
    p.itemName = "AllAmount";
    p.amount = engine::Cents(cents);
    p.body = "{}";
    return p;
}

// Puts a facade into the hub (building the hub if needed); the engine's shutdown drops both.
inline std::shared_ptr<FakeCashFacade> InstallCashFacade() {
    auto facade = std::make_shared<FakeCashFacade>();
    PPSDK::PPSDKHub::Instance().PPAds = facade;
    return facade;
}

class FakeAdapter : public LumenSDKNS::AdapterInterface {
public:
    bool reward = false, inter = false;
    std::vector<std::string> shownRewards, shownInters;
    std::vector<LumenSDKNS::BannerPos> banners;
    std::shared_ptr<LumenSDKNS::LumenSDKRewardedVideoListener> rewardListener;
    std::shared_ptr<LumenSDKNS::LumenSDKInterstitialAdListener> interListener;
    std::shared_ptr<LumenSDKNS::LumenSDKBannerAdListener> bannerListener;

    std::string GetMediationType() override { return "fake"; }
    std::string GetMediationVersion() override { return "0"; }
    void Init(LumenSDKNS::LumenSDKConfigPtr) override {}
    void Update() override {}
    void SetLumenSDKRewardedVideoListener(std::shared_ptr<LumenSDKNS::LumenSDKRewardedVideoListener> l) override {
        rewardListener = std::move(l);
    }
    void SetLumenSDKInterstitialAdListener(std::shared_ptr<LumenSDKNS::LumenSDKInterstitialAdListener> l) override {
        interListener = std::move(l);
    }
    void SetLumenSDKBannerAdListener(std::shared_ptr<LumenSDKNS::LumenSDKBannerAdListener> l) override {
        bannerListener = std::move(l);
    }
    bool HasReward() override { return reward; }
    void ShowReward(const std::string& adEntry) override { shownRewards.push_back(adEntry); }
    bool HasInterstitial() override { return inter; }
    void ShowInterstitial(const std::string& adEntry) override { shownInters.push_back(adEntry); }
    void ShowOrReShowBanner(LumenSDKNS::BannerPos pos) override { banners.push_back(pos); }
    void HideBanner() override {}
    void RemoveBanner() override {}
    std::map<std::string, std::string> GetLoadingStatusSummary() override { return {}; }

    // The network finishes the video shown last.
    void CloseReward(bool isReward, const std::string& unitId = "unit") {
        if (rewardListener) rewardListener->onRewardedVideoAdPlayClosed(unitId, isReward, nullptr);
    }
    void CloseInterstitial() {
        if (interListener) interListener->onInterstitialAdClose("inter", nullptr);
    }
};

// Installs the adapter before the hub is built, so the players register with it.
inline std::shared_ptr<FakeAdapter> InstallFakeAdapter() {
    auto adapter = std::make_shared<FakeAdapter>();
    LumenSDKNS::LumenSDKAd::Install(adapter);
    return adapter;
}

}  // namespace testsupport
