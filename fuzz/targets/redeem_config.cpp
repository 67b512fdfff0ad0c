// The redeem configuration parser, fed the server's configuration answer as the device sees it
// after decryption.
#include "FuzzSupport.h"
#include "redeem_sdk/KovConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto config = KovNS::KovConfig::Parse(fuzzsupport::Text(data, size));
    if (!config) return 0;
    for (const std::string& currency : config->GetAllCurrency()) {
        FUZZ_CHECK(config->Find(currency) != nullptr, currency);
        FUZZ_CHECK(config->GetAllItems(currency) != nullptr, currency);
    }
    (void)config->ToString();
    return 0;
}
