#include "ad_sdk/mediation/LumenSDKAd.h"

#include "ad_sdk/front/LumenSDK.h"

namespace LumenSDKNS {

namespace {
std::shared_ptr<AdapterInterface>& Slot() {
    static std::shared_ptr<AdapterInterface> adapter;
    return adapter;
}
}  // namespace

const std::shared_ptr<AdapterInterface>& LumenSDKAd::instance() {
    auto& a = Slot();
    if (!a) a = AdapterFactory::GetAdapter();
    return a;
}

void LumenSDKAd::Reset() { Slot().reset(); }

void LumenSDKAd::Install(std::shared_ptr<AdapterInterface> adapter) {
    Slot() = std::move(adapter);
}

}  // namespace LumenSDKNS
