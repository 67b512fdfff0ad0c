// The device's reading of the server's answer on the state of its reviews, before any verdict is
// applied.
#include "FuzzSupport.h"
#include "redeem_sdk/KovReviewStatus.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto entries = KovNS::KovReviewStatus::ReadAnswer(fuzzsupport::Text(data, size), why);
    if (!entries) {
        FUZZ_CHECK(!why.empty(), "an answer that cannot be used says why");
        return 0;
    }
    for (const KovNS::ReviewStatusEntry& e : *entries) {
        FUZZ_CHECK(e.amount.InRange() && e.returned.InRange() && e.forfeited.InRange(), "amounts are bounded money");
        FUZZ_CHECK(e.decidedAt >= 0 && e.decidedAt <= 253402300799, "a decision time within the calendar");
    }
    return 0;
}
