#pragma once
// Small value types of the redeem SDK.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/net/Cents.h"

namespace KovNS {

enum class KovStatus : int { NOT_INIT = 0, INITING = 1, KOV_OPEN = 2, KOV_CLOSE = 3 };

// Device and channel information handed over by the facade.
struct InitInfo {
    std::string gameId;
    std::string system;
    std::string idfa;
    std::string gameVersion;
    std::string deviceId;
    std::string channel;
    std::string packageName;
};

enum class PickCondition : int { ad = 0, direct = 1, doubleRule = 2, nopop = 3 };
// "ad", "direct", "double", "nopop"; anything else is ad.
PickCondition ParsePickCondition(const std::string& text);
const char* PickConditionName(PickCondition p);

enum class CoinRuleType : int { Rand = 0, Fixed = 1, Unknow = 2 };
const char* CoinRuleTypeName(CoinRuleType t);

enum class CashRuleManagerType : int { Unknow = 0, CostTotalCashRule = 1, RandCostTotalCashRule = 2 };
const char* CashRuleManagerTypeName(CashRuleManagerType t);

// The band a cash rule picked: amounts may lie in [minLimit, maxLimit].
struct ValueLimit {
    CashRuleManagerType cashRuleManagerType = CashRuleManagerType::Unknow;
    float minLimit = 0;
    float maxLimit = 0;
};

// ---- cash-out records (KovCallbackManager keeps them; the facade hands them to the screens) ----

using ReviewSuccessDelegate = std::function<void(const std::string& result, int64_t timestamp)>;
using ReviewFailDelegate = std::function<void(long code, const std::string& errorMsg)>;

// A cash-out request sent (or about to be sent) whose answer has not been applied yet.
struct PendingCashOut {
    std::string submissionId;
    std::string currency;
    std::string itemName;
    engine::Cents amount;     // what an acceptance takes off the balance
    int64_t createdAt = 0;    // Unix seconds
    std::string body;         // the JSON text sent, unchanged on every resend
    std::string account;      // the payout account, masked ("p***@e***.com"); empty in older records
};

// What a review answer says about one pending cash-out, read before anything is booked.
struct ReviewAnswer {
    enum class Kind { Accepted, Refused, Unknown };
    Kind kind = Kind::Unknown;
    std::string reviewId;   // accepted
    int64_t timestamp = 0;  // accepted
    std::string text;       // refused: the server's reason; unknown: why the answer is not definite
};

// The operator's decision on an accepted cash-out, as the server told it.
enum class Verdict : int { None = 0, Approved = 1, Rejected = 2 };
const char* VerdictName(Verdict v);

// The last cash-out of a currency that had a definite answer (kept until the next one has one).
// Refused: nothing left the balance. Accepted: the amount left the balance and the review runs
// until the server's verdict: approved (paid), or rejected with the amount returned to the
// balance (once) or forfeited.
struct SettledCashOut {
    std::string submissionId;
    bool accepted = false;
    std::string reviewId;   // accepted only
    int64_t timestamp = 0;  // the server's acceptance time (Unix seconds), accepted only
    std::string message;    // the refusal's reason, refused only
    std::string itemName;
    std::optional<engine::Cents> amount;  // what left the balance; none in records kept before amounts were
    std::string account;    // masked payout account; empty when unknown
    Verdict verdict = Verdict::None;
    std::string reason;     // rejected: the operator's reason
    engine::Cents returned;   // rejected: credited back to the balance
    engine::Cents forfeited;  // rejected: kept back
    int64_t decidedAt = 0;  // Unix seconds of the decision; 0 without a verdict
    bool seenOpen = false;  // the server has answered that this review is still open

    bool InReview() const { return accepted && verdict == Verdict::None; }
};

// One entry of the server's answer on the state of a device's submissions.
struct ReviewStatusEntry {
    std::string submissionId;
    std::string state;  // "open", "approved", "rejected"
    std::string currency;
    engine::Cents amount, returned, forfeited;
    std::string reason;
    int64_t decidedAt = 0;
    std::string account;  // masked by the server
};

// Failure codes of a cash-out a caller can tell apart.
struct ReviewCodes {
    static constexpr long REVIEW_REFUSED = -1;     // the server refused: nothing taken, may submit again
    static constexpr long REVIEW_UNKNOWN = -2;     // no definite answer yet: kept and sent again
    static constexpr long REVIEW_PENDING = -3;     // a cash-out of this currency awaits its answer: not sent
    static constexpr long REVIEW_NOT_ENOUGH = -4;  // the balance does not cover the item: not sent
    static constexpr long REVIEW_NOT_STORED = -5;  // the request could not be stored: not sent
    static constexpr long REVIEW_NOT_MET = -6;     // a condition of the item is not reached: not sent
    static constexpr long REVIEW_OPEN = -7;        // an accepted cash-out of this currency awaits its verdict: not sent
};

}  // namespace KovNS
