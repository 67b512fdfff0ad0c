#pragma once
// Booking collected rewards and submitting cash-out requests for review. Every submission keeps
// its own item and callbacks, so an answer is applied to the item it was sent for and reaches
// the caller that sent it, even when a second submission went out before the first answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "redeem_sdk/CanShowResult.h"
#include "redeem_sdk/KovItem.h"

namespace KovNS {

class KovSdk;

using ReviewSuccessDelegate = std::function<void(const std::string& result, int64_t timestamp)>;
using ReviewFailDelegate = std::function<void(long code, const std::string& errorMsg)>;

class KovCallbackManager {
public:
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
    std::string BuildReviewJson(const std::string& email, const std::string& account, const KovItem& item) const;
    std::string ToString() const;

    struct Submission {
        KovItem item;
        ReviewSuccessDelegate success;
        ReviewFailDelegate fail;
    };
    // Applies a decrypted answer (none: undecryptable) to `submission`.
    void SendReviewSuccess(const Submission& submission, const std::optional<std::string>& text);
    void SendReviewFail(const Submission& submission, long code, const std::string& message);
};

}  // namespace KovNS
