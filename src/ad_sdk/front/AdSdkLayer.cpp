/*
 * Registers the platform layers, then this SDK's own components and its shutdown hook, once per
 * process: the work sits in the initialiser of a function-local static, which C++ runs a single
 * time even when several threads call together.
 */
#include "ad_sdk/front/AdSdkLayer.h"

#include "ad_sdk/front/LumenSDK.h"
#include "platform/audio/AudioLayer.h"
#include "platform/core/Registry.h"
#include "platform/fx/FxLayer.h"
#include "platform/net/NetLayer.h"
#include "platform/ui/runtime/UiLayer.h"
#include "platform/vendor/VendorLayer.h"

DECLARE_LAYER_COMPONENTS(ad_sdk);

namespace LumenSDKNS {

void RegisterAdSdkLayer() {
    static const bool done = [] {
        engine::RegisterNetLayer();
        engine::RegisterUiLayer();
        engine::RegisterAudioLayer();
        engine::RegisterFxLayer();
        engine::RegisterVendorLayer();
        RegisterLayerComponents_ad_sdk();
        LumenSDK::InstallShutdownHook();
        return true;
    }();
    (void)done;
}

}  // namespace LumenSDKNS
