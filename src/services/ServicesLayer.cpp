#include "services/ServicesLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(Alert);
DECLARE_COMPONENT_REGISTRATION(ClickMusic);
DECLARE_COMPONENT_REGISTRATION(AudioManager);
DECLARE_COMPONENT_REGISTRATION(UIMonoBehaviour);

void RegisterServicesLayer() {
    static const bool done = [] {
        RegisterComponent_Alert();
        RegisterComponent_ClickMusic();
        RegisterComponent_AudioManager();
        RegisterComponent_UIMonoBehaviour();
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
