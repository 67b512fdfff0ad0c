#pragma once
// The redeem SDK's static entry points for the facade and the cash screens.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Owner.h"
#include "redeem_sdk/CanShowResult.h"
#include "redeem_sdk/KovCallbackManager.h"
#include "redeem_sdk/KovItem.h"
#include "redeem_sdk/KovSdk.h"
#include "redeem_sdk/KovTypes.h"

namespace engine {
class Component;
}

namespace KovNS {

using GetTimestampSuccess = std::function<void(int64_t timestamp)>;
using GetTimestampFail = std::function<void(long code, const std::string& errorMsg)>;

class KovApi {
public:
    // Opens the SDK; exactly one of the callbacks runs later, while `owner` lives.
    static void Init(engine::Owner owner, const InitInfo& info, OpenKovSuccess success, OpenKovFail fail);
    static KovStatus GetKovStatus();

    // Server time in whole seconds (milliseconds / 1000, truncated). The callbacks are kept in
    // static fields; a later call replaces them.
    static void GetTimestampFromNetwork(engine::Component* mono, GetTimestampSuccess gts, GetTimestampFail gtf);

    static CanShowResult ShowCollectWithEvent(const std::string& currency, const std::string& eventName);

    static float GetCash(const std::string& currency);
    // The cash total's truth, as a cash-out of it is sent and booked; 0 when missing.
    static engine::Cents GetCashCents(const std::string& currency);
    static void SetLevel(int level);
    static void IncShowAdNumber();
    static void CollectCash(const CanShowResult& result);

    // None unless the SDK is open (and the currency / index exists).
    static std::optional<std::vector<std::string>> GetAllCurrency();
    static std::optional<std::vector<KovItem>> GetAllItems(const std::string& currency);
    static std::optional<KovItem> GetKovItemByIndex(const std::string& currency, int index);

    // Ignored (no callback) unless the SDK is open. The answer reaches the callbacks while
    // `owner` lives; the request itself is kept and resent whether or not it does.
    static void SendReviewByItem(engine::Owner owner, const std::string& email, const std::string& account,
                                 const KovItem& item, ReviewSuccessDelegate success, ReviewFailDelegate fail);
    static void SendReviewWithAllAmount(engine::Owner owner, const std::string& email, const std::string& account,
                                        const std::string& currency, ReviewSuccessDelegate success,
                                        ReviewFailDelegate fail);

    // The cash-out of `currency` still waiting for a definite answer (none without the SDK
    // object or when nothing is pending). No status check: a request outlives a closed start.
    static std::optional<PendingCashOut> GetPendingCashOut(const std::string& currency);
    // How the last cash-out of `currency` ended once it was answered (none before any answer).
    static std::optional<SettledCashOut> GetSettledCashOut(const std::string& currency);

    // Asks the server how the open reviews were decided (the review panel opening); the records
    // change when the answer comes. Nothing before the SDK was started.
    static void AskReviewStatus();

    static void ResetCallbacks();
};

}  // namespace KovNS
