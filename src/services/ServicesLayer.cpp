/*
 * Registers the framework, then the services' components, then their hooks, once per process.
 */
#include "services/ServicesLayer.h"

#include "framework/boot/FrameworkLayer.h"
#include "platform/core/Registry.h"

DECLARE_LAYER_COMPONENTS(services);

void RegisterServicesLayer() {
    // The static initializer runs its body on the first call only; a concurrent caller waits until
    // it has finished.
    static const bool done = [] {
        Vorelle::RegisterFrameworkLayer();
        RegisterLayerComponents_services();
        // The seams in GI's boot order.
        InstallUIManagerHooks();
        InstallAssetsManagerHooks();
        InstallSpriteManagerHooks();
        InstallConfigManagerSeam();
        InstallAudioManagerSeam();
        InstallVisratorHooks();
        InstallScreenShakeHooks();
        InstallBackButtonHandler();
        InstallSaveProblemNotice();
        return true;
    }();
    (void)done;
}
