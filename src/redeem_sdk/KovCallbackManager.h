#pragma once
// Booking collected rewards and submitting cash-out requests for review.
//
// A cash-out request gets a random submission id and is stored, with the exact body that will be
// sent, before it is sent (the pending record of its currency). Its outcome is one of three:
// The amount is the item's price in whole cents (engine::Cents): that is what the body
// carries, what the server stores and what an acceptance takes off.
// - accepted (a well-formed success answer naming this submission, its amount and currency, with
//   a review id of letters, digits, '-' and '_' (at most 64) not booked before and a time within
//   the calendar): the amount leaves the balance, the review id is recorded and the pending
//   record removed, all in one synced transaction;
// - refused (a well-formed isSuccess:false): the pending record is removed, nothing leaves (an
//   accepted review still waiting for its verdict keeps its settled record);
// - unknown (no answer, time-out, HTTP error, an unreadable answer, one for another request or
//   with a review id booked before, the process ended): the pending record stays, no other
//   cash-out of that currency starts, and the stored body is sent again at the next start and
//   every `resendSeconds` until a definite answer comes. The caller hears REVIEW_UNKNOWN.
// An accepted cash-out is under review until the server's verdict (KovReviewStatus asks for it):
// meanwhile no other cash-out of that currency starts (REVIEW_OPEN).
// Each call answers its caller exactly once; what a later resend settles is read from the
// pending state (GetPending).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "redeem_sdk/CanShowResult.h"
#include "redeem_sdk/KovItem.h"
#include "redeem_sdk/KovTypes.h"

namespace KovNS {

class KovSdk;

// The cash-out records and failure codes are in KovTypes.h (plain data the facade passes on).
class KovCallbackManager : public ReviewCodes {
public:
    // Pause between resends of unanswered requests (seconds of real time); tests shorten it.
    static double resendSeconds;

    KovSdk* kovSdk = nullptr;
    // The latest submission (for inspection); answers use their own.
    ReviewSuccessDelegate reviewSuccess;
    ReviewFailDelegate reviewFail;
    KovItem reviewItem;

    explicit KovCallbackManager(KovSdk* sdk) : kovSdk(sdk) {}

    void CollectCash(const CanShowResult& result);
    void SendReviewWithAllAmount(const std::string& email, const std::string& account, const std::string& currency,
                                 ReviewSuccessDelegate success, ReviewFailDelegate fail);
    void SendReviewByItem(const std::string& email, const std::string& account, const KovItem& item,
                          ReviewSuccessDelegate success, ReviewFailDelegate fail);

    // The request body of a submission (exposed for tests and logs).
    std::string BuildReviewJson(const std::string& email, const std::string& account, const KovItem& item,
                                const std::string& submissionId) const;
    std::string ToString() const;

    // The unanswered cash-out of `currency`, if any.
    std::optional<PendingCashOut> GetPending(const std::string& currency);
    std::vector<PendingCashOut> AllPending();
    // Sends every pending request that is not already on its way (at start and from Tick).
    void ResendPending();
    // Advances the resend timer by `seconds`.
    void Tick(double seconds);

    static std::string PendingKey(const std::string& currency) { return "KOVP_pending_" + currency; }
    static std::string SettledKey(const std::string& currency) { return "KOVP_settled_" + currency; }
    // The last definite answer of `currency`, if any.
    static std::optional<SettledCashOut> GetSettled(const std::string& currency);
    // Every currency's last definite answer.
    static std::vector<std::pair<std::string, SettledCashOut>> AllSettled();
    // Applies the server's word on an accepted cash-out to its record: "open" is noted once; a
    // verdict is applied once (a record already decided, or naming another submission, stays as
    // it is). A rejection credits what the server returned, never more than left the balance, in
    // the same transaction as the record's change. True when the record changed to a verdict.
    bool ApplyVerdict(const ReviewStatusEntry& entry);
    // Folds what earlier builds' cash screens kept of the "coin" cash-out (its amount and review
    // start) into the records and removes their keys; nothing when they are gone.
    void MigrateScreenKeys();
    // Reads the decrypted answer to `p` (none: it could not be decrypted); only an answer of the
    // expected shape naming this request is definite.
    static ReviewAnswer ReadAnswer(const PendingCashOut& p, const std::optional<std::string>& text);

private:
    struct Callbacks {
        ReviewSuccessDelegate success;
        ReviewFailDelegate fail;
    };
    void Send(const PendingCashOut& p, std::shared_ptr<Callbacks> cb);
    void ApplyAnswer(const PendingCashOut& p, const std::optional<std::string>& text, const Callbacks& cb);
    void Unknown(const PendingCashOut& p, const std::string& why, const Callbacks& cb);
    // Empty when booked; otherwise why not (the request stays pending).
    std::string Book(const PendingCashOut& p, const std::string& reviewId, int64_t timestamp);

    std::set<std::string> inFlight_;  // currencies whose request is on its way
    double sinceResend_ = 0;
};

}  // namespace KovNS
