// The device's reading of the server's answer to a cash-out, before anything is booked.
#include "FuzzSupport.h"
#include "redeem_sdk/KovCallbackManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The pending cash-out stays the same for every input, so the fuzzed answer text is all that
    // varies and a failing input replays alike.
    KovNS::PendingCashOut p;
    p.submissionId = "s-1";
    p.currency = "coin";
    p.amount = engine::Cents(1250);
    const auto answer = KovNS::KovCallbackManager::ReadAnswer(p, fuzzsupport::Text(data, size));
    using Kind = KovNS::ReviewAnswer::Kind;
    // Only these two kinds carry a checked promise; for any other kind the run just shows that
    // reading the answer returns.
    if (answer.kind == Kind::Accepted) FUZZ_CHECK(!answer.reviewId.empty(), "an acceptance names its review");
    if (answer.kind == Kind::Unknown) FUZZ_CHECK(!answer.text.empty(), "an unknown answer says why");
    return 0;
}
