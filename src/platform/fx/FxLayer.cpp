/*
 * Registers the UI layer, then the effect components, inside a static initialiser, so later calls
 * do nothing.
 */
#include "platform/fx/FxLayer.h"

#include "platform/core/Registry.h"
#include "platform/ui/runtime/UiLayer.h"

DECLARE_LAYER_COMPONENTS(platform_fx);

namespace engine {

void RegisterFxLayer() {
    static const bool done = [] {
        RegisterUiLayer();
        RegisterLayerComponents_platform_fx();
        return true;
    }();
    (void)done;
}

}  // namespace engine
