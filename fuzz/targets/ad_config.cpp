// The ad SDK's configuration file reader.
#include "FuzzSupport.h"
#include "ad_sdk/front/LumenSDKConfig.h"

// Parses each input and also prints any configuration that results; no property is checked, so
// only a crash or a sanitizer report is a finding.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto config = LumenSDKNS::LumenSDKConfig::ParseFileContent(fuzzsupport::Text(data, size));
    if (config) (void)config->toString();
    return 0;
}
