#pragma once
// The cash facade's face and the screens that send reward events to it. Only the redeem SDK's
// plain records come through here, under the facade's own names: the screens never name the SDK.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Owner.h"
#include "redeem_sdk/CanShowResult.h"
#include "redeem_sdk/KovItem.h"
#include "redeem_sdk/KovTypes.h"

namespace PPSDK {

using KovStatus = KovNS::KovStatus;
using KovItem = KovNS::KovItem;
using KovItemCondition = KovNS::KovItemCondition;
using CanShowResult = KovNS::CanShowResult;
using PickCondition = KovNS::PickCondition;
using PendingCashOut = KovNS::PendingCashOut;
using SettledCashOut = KovNS::SettledCashOut;
using Verdict = KovNS::Verdict;
using ReviewSuccessDelegate = KovNS::ReviewSuccessDelegate;
using ReviewFailDelegate = KovNS::ReviewFailDelegate;
// REVIEW_REFUSED, REVIEW_UNKNOWN, REVIEW_PENDING, REVIEW_NOT_ENOUGH, REVIEW_NOT_STORED, REVIEW_OPEN.
using ReviewCodes = KovNS::ReviewCodes;

class IKovPPAdsPlayer {
public:
    virtual ~IKovPPAdsPlayer() = default;
    // The collect panel's flow ended; bSuc: the reward came through a watched video.
    virtual void OnCollectAdFinish(bool bSuc) = 0;
    virtual void OnNoThanks() = 0;
    // The reward is shown without a pop-up; calling animEndCallback books the cash.
    virtual void ShowNopop(const std::string& currency, float value, std::function<void()> animEndCallback) = 0;
};

// The screen a reward belongs to and the owner it was sent with: the screen is called only while
// that owner lives (a screen passes itself as both).
struct RewardSender {
    engine::Owner owner;
    IKovPPAdsPlayer* player = nullptr;
    IKovPPAdsPlayer* get() const { return owner.alive() ? player : nullptr; }
};

// What a collect panel is given in its Init: the answer it shows, the screen that sent the event
// (its outcome goes there, whatever screen sends the next event) and the booking of the amount.
struct CollectPanelParam {
    KovNS::CanShowResult result;
    RewardSender player;
    // Books result.value once; later calls book nothing.
    std::function<void()> collect;
};

class IKovPPAds {
public:
    virtual ~IKovPPAds() = default;
    virtual KovNS::KovStatus CurStatus() const = 0;
    // The outcome reaches `player` later, while `owner` lives.
    virtual KovNS::CanShowResult SendEvent(engine::Owner owner, IKovPPAdsPlayer* player, const std::string& currency,
                                           const std::string& eventName) = 0;
    virtual float GetCash(const std::string& currency) = 0;
    // The balance's truth, as a cash-out of it is sent and booked and as the screens show it. By
    // default the cents of GetCash; the SDK's facade answers from its cents.
    virtual engine::Cents GetCashCents(const std::string& currency);
    virtual std::optional<std::vector<KovNS::KovItem>> GetAllItems(const std::string& currency) = 0;
    virtual std::optional<KovNS::KovItem> GetKovItemByIndex(const std::string& currency, int index) = 0;
    // The price of the currency's first item; 0 without one.
    virtual engine::Cents GetTargetValue(const std::string& currency) = 0;
    virtual void SetLevel(int level) = 0;
    virtual KovNS::KovItem GetTargetItem(const std::string& currency) = 0;
    virtual bool CheckEmail(const std::string& mail) = 0;
    // The whole balance of `currency` for review. Failure codes are ReviewCodes'
    // REVIEW_*; nothing is sent (and no callback runs) unless the redeem SDK is open. The
    // callbacks run while `owner` lives.
    virtual void SendReviewWithAllAmount(engine::Owner owner, const std::string& email, const std::string& account,
                                         const std::string& currency, KovNS::ReviewSuccessDelegate success,
                                         KovNS::ReviewFailDelegate fail) = 0;
    // One store item for review: its value, not the balance, is what an acceptance takes. The
    // same codes and the same rule as above.
    virtual void SendReviewByItem(engine::Owner owner, const std::string& email, const std::string& account,
                                  const KovNS::KovItem& item, KovNS::ReviewSuccessDelegate success,
                                  KovNS::ReviewFailDelegate fail) = 0;
    // The item's cash total reaches its price and every condition holds.
    virtual bool CanBuy(const KovNS::KovItem& item) = 0;
    // The player's current count for a condition (0 for names the SDK does not count).
    virtual int GetNowValue(const KovNS::KovItemCondition& condition) = 0;
    // The cash-out of `currency` still waiting for a definite answer.
    virtual std::optional<KovNS::PendingCashOut> GetPendingCashOut(const std::string& currency) = 0;
    // How the last cash-out of `currency` ended once it had a definite answer: refused, under
    // review, or the review's verdict.
    virtual std::optional<KovNS::SettledCashOut> GetSettledCashOut(const std::string& currency) = 0;
    // Asks the server for the verdicts on open reviews; the records change when it answers.
    virtual void AskReviewStatus() {}
};

}  // namespace PPSDK
