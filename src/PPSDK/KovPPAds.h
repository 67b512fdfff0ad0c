#pragma once
// The cash facade, in the hub's PPAds slot. It starts the redeem SDK once the ad SDK delivered the
// install attribution, raises the hub's ready / failed callback once, answers the cash screens'
// questions and turns a reward event into what the player sees: a collect panel, the sender's own
// animation ("nopop"), or nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PPSDK/IKovPPAds.h"
#include "ad_sdk/attribution/AttributionInfo.h"
#include "redeem_sdk/KovConfig.h"
#include "redeem_sdk/KovSdk.h"

namespace LumenSDKNS {
class LumenSDKConfig;
}

namespace PPSDK {

class PPSDKHub;

// Made through std::make_shared: it owns the SDKs' callbacks to it.
class KovPPAds : public IKovPPAds, public std::enable_shared_from_this<KovPPAds> {
public:
    explicit KovPPAds(PPSDKHub* owner);

    PPSDKHub* hub;
    // The sender of the latest reward event (replaced on every SendEvent, never cleared).
    RewardSender curPlayer;

    void Init();
    void GetAttribution(const LumenSDKNS::AttributionInfo& info);
    void KovInitSuccess(const KovNS::KovConfig& config);
    void KovInitFail(const std::string& msg);
    // The ad SDK's configuration, unchanged.
    static std::shared_ptr<LumenSDKNS::LumenSDKConfig> loader(std::shared_ptr<LumenSDKNS::LumenSDKConfig> fileConfig);

    KovNS::KovStatus CurStatus() const override;
    KovNS::CanShowResult SendEvent(engine::Owner owner, IKovPPAdsPlayer* player, const std::string& currency,
                                   const std::string& eventName) override;
    float GetCash(const std::string& currency) override;
    engine::Cents GetCashCents(const std::string& currency) override;
    std::optional<std::vector<KovNS::KovItem>> GetAllItems(const std::string& currency) override;
    std::optional<KovNS::KovItem> GetKovItemByIndex(const std::string& currency, int index) override;
    engine::Cents GetTargetValue(const std::string& currency) override;
    void SetLevel(int level) override;
    KovNS::KovItem GetTargetItem(const std::string& currency) override;
    bool CheckEmail(const std::string& mail) override;
    void SendReviewWithAllAmount(engine::Owner owner, const std::string& email, const std::string& account,
                                 const std::string& currency, KovNS::ReviewSuccessDelegate success,
                                 KovNS::ReviewFailDelegate fail) override;
    void SendReviewByItem(engine::Owner owner, const std::string& email, const std::string& account,
                          const KovNS::KovItem& item, KovNS::ReviewSuccessDelegate success,
                          KovNS::ReviewFailDelegate fail) override;
    std::optional<KovNS::PendingCashOut> GetPendingCashOut(const std::string& currency) override;
    std::optional<KovNS::SettledCashOut> GetSettledCashOut(const std::string& currency) override;
    void AskReviewStatus() override;
    bool CanBuy(const KovNS::KovItem& item) override;
    int GetNowValue(const KovNS::KovItemCondition& condition) override;
    std::optional<std::vector<std::string>> GetAllCurrency();

    // The redeem SDK's start-up data from the ad SDK's device information and the channel.
    static KovNS::InitInfo BuildInitInfo(const LumenSDKNS::AttributionInfo& info);
    // The booking of one answer: adds its value once, then announces the currency on the scene.
    static std::function<void()> MakeCollect(const KovNS::CanShowResult& result, const std::string& currency);

private:
    void OpenCollectPanel(const std::string& path, const KovNS::CanShowResult& result, const std::string& eventName);
    // A panel that cannot open counts as declined by the player.
    static void Decline(const RewardSender& player);

    bool started_ = false;   // the redeem SDK was asked to start
    bool reported_ = false;  // the hub's ready or failed callback was raised
};

}  // namespace PPSDK
