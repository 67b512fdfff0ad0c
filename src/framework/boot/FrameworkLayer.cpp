/*
 * Brings up the engine's layers first and then the framework's own components, scene classes and
 * tweens, all in a single call.
 */
#include "framework/boot/FrameworkLayer.h"

#include "platform/audio/AudioLayer.h"
#include "platform/core/Registry.h"
#include "platform/fx/FxLayer.h"
#include "platform/net/NetLayer.h"
#include "platform/ui/runtime/UiLayer.h"
#include "platform/vendor/VendorLayer.h"

DECLARE_LAYER_COMPONENTS(framework);

namespace Vorelle {

void RegisterFrameworkLayer() {
    // The initializer of a function-local static runs once, so a second call registers nothing
    // again.
    static const bool done = [] {
        engine::RegisterNetLayer();
        engine::RegisterUiLayer();
        engine::RegisterAudioLayer();
        engine::RegisterFxLayer();
        engine::RegisterVendorLayer();
        RegisterLayerComponents_framework();
        RegisterSceneClasses();
        InstallDefaultClownTweens();
        return true;
    }();
    (void)done;
}

}  // namespace Vorelle
