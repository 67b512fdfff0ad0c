#pragma once
// The single mediation adapter every caller uses.
#include <memory>

#include "ad_sdk/mediation/AdapterInterface.h"

namespace LumenSDKNS {

class AdapterFactory {
public:
    static std::shared_ptr<AdapterInterface> GetAdapter();
};

class LumenSDKAd {
public:
    // Built on first use by AdapterFactory::GetAdapter().
    static const std::shared_ptr<AdapterInterface>& instance();
    // Drops the adapter; the next use builds a fresh one (engine shutdown, tests).
    static void Reset();
    // Uses `adapter` in place of the factory's for this engine run (a stand-in network in tests).
    static void Install(std::shared_ptr<AdapterInterface> adapter);
};

}  // namespace LumenSDKNS
