/*
 * Reads and flips the two sound switches held by the audio manager and the vibration switch held
 * by Visrator, keeping no state of its own. Plain reads treat a missing manager as off without
 * logging, while the sound toggles go through Audio(), which logs its absence first.
 */
#include "game/screens/SoundSwitches.h"

#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "framework/ports/IAudioManager.h"
#include "services/Visrator.h"

namespace {
IAudioManager* Audio() {
    IAudioManager* a = GI::AudioMgr();
    if (!a) engine::Log::Warning("SoundSwitches: no audio manager");
    return a;
}
}  // namespace

bool SoundSwitches::Music() {
    IAudioManager* a = GI::AudioMgr();
    return a && a->SwitchBGM();
}

bool SoundSwitches::Effects() {
    IAudioManager* a = GI::AudioMgr();
    return a && a->SwitchEffectAudio();
}

bool SoundSwitches::Vibration() { return Visrator::Instance().IsOn(); }

bool SoundSwitches::ToggleMusic() {
    IAudioManager* a = Audio();
    if (!a) return false;
    if (a->SwitchBGM()) {
        a->SetSwitchBGM(false);
        a->PauseBGM();
        return false;
    }
    a->SetSwitchBGM(true);
    a->PlayBGM(kMusic, true);
    return true;
}

bool SoundSwitches::ToggleEffects() {
    IAudioManager* a = Audio();
    if (!a) return false;
    // The result is read back from the manager rather than computed, so callers see the state it
    // holds.
    a->SetSwitchEffectAudio(!a->SwitchEffectAudio());
    return a->SwitchEffectAudio();
}

bool SoundSwitches::ToggleVibration() {
    Visrator& v = Visrator::Instance();
    v.SetIsOn(!v.IsOn());
    return v.IsOn();
}
