/*
 * Plays background music on one source and effects on a second, both added to the object of the
 * first manager to awake. A request by name passes its switch, becomes a bundle entry, is loaded
 * and goes to the overload that takes a clip, which tests the switch again because callers may use
 * it directly. Volume and switch setters write through to Settings, from which Start reads the
 * values back. Awake has to run before Start, since it claims the instance and creates the source
 * whose volume Start sets.
 */
#include "services/AudioManager.h"
#include "services/ServicesLayer.h"

#include <algorithm>

#include "framework/boot/FrameworkSeams.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "services/AssetConfig.h"
#include "services/AssetsManager.h"
#include "services/AudioConfig.h"

using engine::Settings;

namespace {
// Awake fills this only while it is empty, so a manager created after the first was destroyed can
// take the place.
engine::Ref<AudioManager> g_instance;

const char* kNullClip = "音效_clip为 null，请检测";

}  // namespace

void InstallAudioManagerSeam() {
    // GI only reads the manager: the persistent component registers itself when it is created.
    FrameworkSeams::RegisterAudioManager([] { return AudioManager::Instance(); });
}

IAudioManager* AudioManager::Instance() {
    return g_instance.get();
}
AudioManager* AudioManager::InstanceComponent() { return g_instance.get(); }

bool AudioManager::IsInstance() const { return g_instance.get() == this; }

std::string AudioManager::ClipEntry(const std::string& name) { return AudioConfig::UIAudioBaseFoldPath + name; }

void AudioManager::Awake() {
    // A later manager leaves here with both source references still null, which is why the
    // playback methods test them before use.
    if (g_instance) return;
    g_instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    audioBackground = gameObject()->AddComponent<engine::AudioSource>();
    auto* dialog = gameObject()->AddComponent<engine::AudioSource>();
    dialog->playOnAwake = false;
    audioDialog = dialog;
}

void AudioManager::Start() {
    if (!IsInstance()) return;  // a second manager has no channels and reads nothing
    // A key that was never written reads as 0, so the first launch takes the else branch, which
    // sets the mark and starts both volumes at 0.8.
    if (Settings::GetInt(firstLaunchKey, 0) != 0) {
        SetVolumeBg(Settings::GetFloat(bgmVolumeKey, 0.0f));
        SetVolumeEffect(Settings::GetFloat(effectVolumeKey, 0.0f));
    } else {
        Settings::SetInt(firstLaunchKey, 1);
        SetVolumeBg(0.8f);
        SetVolumeEffect(0.8f);
        Settings::SetFloat(bgmVolumeKey, volume_bg);
        Settings::SetFloat(effectVolumeKey, volume_effect);
    }
    // An unsaved key reads as 0 and therefore means on, so a new player starts with both effects
    // and music.
    switchEffectAudio = Settings::GetInt(switchEffectAudioKey, 0) == 0;
    switchBGM = Settings::GetInt(switchBGMKey, 0) == 0;
}

void AudioManager::SetVolumeBg(float value) {
    // The result of ClampVolume, not the raw argument, goes to the source and to Settings, so the
    // next launch restores the level that was in use.
    volume_bg = engine::ClampVolume(value);
    if (audioBackground) audioBackground->SetVolume(volume_bg);
    Settings::SetFloat(bgmVolumeKey, volume_bg);
}

void AudioManager::SetVolumeEffect(float value) {
    // The effects source is not touched here; ReadyForEffect gives it the new volume before the
    // next effect.
    volume_effect = engine::ClampVolume(value);
    Settings::SetFloat(effectVolumeKey, volume_effect);
}

void AudioManager::SetSwitchEffectAudio(bool on) {
    switchEffectAudio = on;
    Settings::SetInt(switchEffectAudioKey, on ? 0 : 1);
}

void AudioManager::SetSwitchBGM(bool on) {
    // Only the flag and its saved form change. Music that is already playing goes on until
    // PauseBGM or StopBGM is called.
    switchBGM = on;
    Settings::SetInt(switchBGMKey, on ? 0 : 1);
}

std::shared_ptr<engine::AudioClip> AudioManager::LoadClip(const std::string& name) {
    const std::string entry = ClipEntry(name);
    auto clip = AssetsManager::Instance()->GetAudioClip(AssetConfig::AudioBundle, entry);
    if (!clip) engine::Log::Error("音效[" + entry + "]未找到，请检测");
    return clip;
}

void AudioManager::Play(const std::string& name) {
    // Testing the switch before the load keeps muted effects from asking for the clip or logging a
    // missing one.
    if (!switchEffectAudio || name.empty()) return;
    if (auto clip = LoadClip(name)) Play(clip);
}

bool AudioManager::ReadyForEffect(const std::shared_ptr<engine::AudioClip>& clip) {
    // The switch comes first so that a null clip is not logged while effects are off.
    if (!switchEffectAudio) return false;
    if (!clip) {
        engine::Log::Error(kNullClip);
        return false;
    }
    if (!audioDialog) return false;
    audioDialog->SetVolume(volume_effect);
    return true;
}

void AudioManager::Play(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!ReadyForEffect(clip)) return;
    // Replaces the clip held by the source, whereas PlayOneShot passes its clip along and leaves
    // this field as it was.
    audioDialog->clip = clip;
    audioDialog->Play();
}

void AudioManager::PlayOneShot(const std::string& name) {
    if (!switchEffectAudio || name.empty()) return;
    if (auto clip = LoadClip(name)) PlayOneShot(clip);
}

void AudioManager::PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!ReadyForEffect(clip)) return;
    audioDialog->PlayOneShot(clip);
}

void AudioManager::PlayBGM(const std::shared_ptr<engine::AudioClip>& clip, bool loop) {
    if (!switchBGM) return;
    if (!clip) {
        engine::Log::Error(kNullClip);
        return;
    }
    if (!audioBackground) return;
    audioBackground->clip = clip;
    audioBackground->SetLoop(loop);
    audioBackground->SetVolume(volume_bg);
    audioBackground->Play();
}

void AudioManager::PlayBGM(const std::string& name, bool loop) {
    if (!switchBGM || name.empty()) return;
    // LoadClip has already logged a missing clip, so a null ends here instead of being logged
    // again by the overload.
    if (auto clip = LoadClip(name)) PlayBGM(clip, loop);
}

// Pausing and stopping ignore the switch, so music can still be silenced after the switch was
// turned off.
void AudioManager::PauseBGM() {
    if (audioBackground) audioBackground->Pause();
}

void AudioManager::StopBGM() {
    if (audioBackground) audioBackground->Stop();
}

void AudioManager::RestartBGM() {
    // Reuses the clip and loop setting that PlayBGM left on the source.
    if (switchBGM && audioBackground) audioBackground->Play();
}

REGISTER_COMPONENT(AudioManager)
