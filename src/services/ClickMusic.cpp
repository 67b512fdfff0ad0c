/*
 * Gives a button its click sound: Awake adds the shared handler, which looks the audio manager up
 * again on each click, so a click without a manager is simply silent.
 */
#include "services/ClickMusic.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"
#include "services/AudioConfig.h"
#include "services/AudioManager.h"

void ClickMusic::OnClick() {
    if (IAudioManager* audio = AudioManager::Instance()) audio->PlayOneShot(AudioConfig::btn);
}

void ClickMusic::Awake() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("ClickMusic on " + gameObject()->name() + " has no Button");
        return;
    }
    button->onClick.AddListener(this, &ClickMusic::OnClick);
}

REGISTER_COMPONENT(ClickMusic)
