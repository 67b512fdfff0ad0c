/*
 * Runs the AudioSource registration from a static initializer, so just the first call does the
 * work.
 */
#include "platform/audio/AudioLayer.h"

#include "platform/core/Registry.h"

namespace engine {

DECLARE_COMPONENT_REGISTRATION(AudioSource);

void RegisterAudioLayer() {
    static const bool done = [] {
        RegisterComponent_AudioSource();
        return true;
    }();
    (void)done;
}

}  // namespace engine
