#include "ad_sdk/mediation/LumenSDKAd.h"

#include "ad_sdk/front/LumenSDK.h"
#include "platform/core/GlobalSlot.h"

namespace LumenSDKNS {

namespace {
// The run's adapter: a test's stand-in, else the factory's, built on first use. The placeholder is
// a null adapter, which the next use replaces with the factory's like an empty slot.
engine::GlobalSlot<std::shared_ptr<AdapterInterface>> adapterSlot("ad sdk: mediation adapter", nullptr);
}  // namespace

const std::shared_ptr<AdapterInterface>& LumenSDKAd::instance() {
    std::shared_ptr<AdapterInterface>* a = adapterSlot.get();
    if (!a || !*a) {
        adapterSlot.Install(AdapterFactory::GetAdapter());
        a = adapterSlot.get();
    }
    return *a;
}

void LumenSDKAd::Reset() { adapterSlot.Clear(); }

void LumenSDKAd::Install(std::shared_ptr<AdapterInterface> adapter) { adapterSlot.Install(std::move(adapter)); }

}  // namespace LumenSDKNS
