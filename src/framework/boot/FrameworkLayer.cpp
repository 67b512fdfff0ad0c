/*
 * Runs the framework's registrations inside the initialiser of a function-local static, so
 * repeated or concurrent calls wait for the first and then do nothing.
 */
#include "framework/boot/FrameworkLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(GameManager);
DECLARE_COMPONENT_REGISTRATION(SceneCoroutineMono);
DECLARE_COMPONENT_REGISTRATION(GameLoader);

namespace Vorelle {

void RegisterFrameworkLayer() {
    static const bool done = [] {
        RegisterComponent_GameManager();
        RegisterComponent_SceneCoroutineMono();
        RegisterComponent_GameLoader();
        RegisterSceneClasses();
        InstallDefaultClownTweens();
        return true;
    }();
    (void)done;
}

}  // namespace Vorelle
