/*
 * Registers the effect components by explicit calls; a new effect needs both a declaration and a
 * call here.
 */
#include "platform/fx/FxLayer.h"

#include "platform/core/Registry.h"

namespace engine {

DECLARE_COMPONENT_REGISTRATION(FxBurst);
DECLARE_COMPONENT_REGISTRATION(FxFirework);
DECLARE_COMPONENT_REGISTRATION(FxGrowFade);
DECLARE_COMPONENT_REGISTRATION(FxPulse);

void RegisterFxLayer() {
    // The static's initialiser runs once, even with concurrent callers.
    static const bool done = [] {
        RegisterComponent_FxBurst();
        RegisterComponent_FxFirework();
        RegisterComponent_FxGrowFade();
        RegisterComponent_FxPulse();
        return true;
    }();
    (void)done;
}

}  // namespace engine
