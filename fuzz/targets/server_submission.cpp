// The reference server's reading of a cash-out submission, after the body has been decrypted.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Routes.h"
#include "platform/net/JsonText.h"

// Parses each input as JSON and passes objects to ReadSubmission; accepted amounts must stay
// within 100,000,000,000 cents either way, one billion whole units.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::ordered_json doc;
    if (!engine::JsonText::Read(fuzzsupport::Text(data, size), doc) || !doc.is_object()) return 0;
    server::ReviewRecord r;
    double amount = 0, itemValue = 0;
    // An empty result means acceptance. After a refusal the amounts go unchecked, since the record
    // may be only partly filled.
    if (server::ReadSubmission(doc, r, amount, itemValue).empty()) {
        FUZZ_CHECK(r.amountCents >= -100'000'000'000 && r.amountCents <= 100'000'000'000, "bounded amount");
        FUZZ_CHECK(r.itemValueCents >= -100'000'000'000 && r.itemValueCents <= 100'000'000'000, "bounded value");
    }
    return 0;
}
