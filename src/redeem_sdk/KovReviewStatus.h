#pragma once
// Asks the redeem server how the device's accepted cash-outs were decided (POST /review/status,
// wire-encrypted): at start, when a screen asks (the review panel opening) and every
// `pollSeconds` of UTC time while a review is open. The verdicts go to the records through
// KovCallbackManager::ApplyVerdict (a rejection credits its amount back once). A server without
// the route (404) is not asked again in this run; a broken answer changes nothing. Either way
// one line is logged and the reviews stay as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "redeem_sdk/KovTypes.h"

namespace KovNS {

class KovSdk;

class KovReviewStatus {
public:
    static double pollSeconds;

    // Owned by `sdk`: its answers are dropped once the SDK object is gone.
    explicit KovReviewStatus(KovSdk* sdk) : sdk_(sdk) {}

    // Asks about every review still without a verdict; nothing when there is none, a question is
    // on its way, the device is not known yet or the server has no such route.
    void Ask(const std::string& why);
    // Asks again once `pollSeconds` have passed on the UTC clock since the last question.
    void Tick();

    bool asking() const { return inFlight_; }
    bool unsupported() const { return unsupported_; }

    static std::string Url();
    static std::string RequestJson(const std::string& deviceId, const std::vector<std::string>& submissionIds);
    // The entries of a decrypted answer; none (with `why`) when it is not the answer's shape.
    // Entries that cannot be read are skipped.
    static std::optional<std::vector<ReviewStatusEntry>> ReadAnswer(const std::optional<std::string>& text,
                                                                     std::string& why);

private:
    KovSdk* sdk_ = nullptr;
    bool inFlight_ = false;
    bool unsupported_ = false;
    int64_t lastAsk_ = 0;  // Unix seconds; 0 before the first question
};

}  // namespace KovNS
