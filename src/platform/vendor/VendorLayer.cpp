/*
 * Registers the UI and network layers, then this layer's own components, and last installs three
 * resets, all within one call.
 */
#include "platform/vendor/VendorLayer.h"

#include "platform/core/Registry.h"
#include "platform/net/NetLayer.h"
#include "platform/ui/runtime/UiLayer.h"

DECLARE_LAYER_COMPONENTS(platform_vendor);

namespace engine {

void RegisterVendorLayer() {
    // The static's initialiser runs once; later calls skip it.
    static const bool done = [] {
        RegisterUiLayer();
        RegisterNetLayer();
        RegisterLayerComponents_platform_vendor();
        vendor::InstallDeviceBridgeReset();
        vendor::InstallAttributionReset();
        vendor::InstallHouseAdsReset();
        return true;
    }();
    (void)done;
}

}  // namespace engine
