/*
 * Registers the audio components after the UI layer's, once per process: the static's lambda runs
 * on the first call only.
 */
#include "platform/audio/AudioLayer.h"

#include "platform/core/Registry.h"
#include "platform/ui/runtime/UiLayer.h"

DECLARE_LAYER_COMPONENTS(platform_audio);

namespace engine {

void RegisterAudioLayer() {
    static const bool done = [] {
        RegisterUiLayer();
        RegisterLayerComponents_platform_audio();
        return true;
    }();
    (void)done;
}

}  // namespace engine
