#pragma once
// The persistent sound service on the engine object "AudioManager". Until its first update both
// switches are off (play requests are ignored) and both volumes are 1; then the saved values are
// read. Switches are stored inverted: 0 = on.
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "framework/ports/IAudioManager.h"

class AudioManager : public engine::Component, public IAudioManager {
public:
    static constexpr const char* firstLaunchKey = "AudioManagerFirstLauch";
    static constexpr const char* bgmVolumeKey = "bgmVolumeKey";
    static constexpr const char* effectVolumeKey = "effectVolumeKey";
    static constexpr const char* switchBGMKey = "switchBGMKey";
    static constexpr const char* switchEffectAudioKey = "SwitchEffectAudioKey";

    // The first manager created (null once it is destroyed); later ones do not replace it.
    static IAudioManager* Instance();
    static AudioManager* InstanceComponent();

    engine::Ref<engine::AudioSource> audioBackground;
    engine::Ref<engine::AudioSource> audioDialog;
    float volume_bg = 1.0f;
    float volume_effect = 1.0f;
    bool switchEffectAudio = false;
    bool switchBGM = false;

    void Awake() override;
    void Start() override;

    float VolumeBg() const override { return volume_bg; }
    void SetVolumeBg(float value) override;
    float VolumeEffect() const override { return volume_effect; }
    void SetVolumeEffect(float value) override;
    bool SwitchEffectAudio() const override { return switchEffectAudio; }
    void SetSwitchEffectAudio(bool on) override;
    bool SwitchBGM() const override { return switchBGM; }
    void SetSwitchBGM(bool on) override;

    void Play(const std::string& name) override;
    void Play(const std::shared_ptr<engine::AudioClip>& clip) override;
    void PlayOneShot(const std::string& name) override;
    void PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip) override;
    void PlayBGM(const std::shared_ptr<engine::AudioClip>& clip, bool loop) override;
    void PlayBGM(const std::string& name, bool loop) override;
    void PauseBGM() override;
    void StopBGM() override;
    void RestartBGM() override;

    // Full bundle entry of a clip file name.
    static std::string ClipEntry(const std::string& name);

private:
    bool IsInstance() const;
    // Clip by file name from the audio bundle; logs the missing-clip error.
    std::shared_ptr<engine::AudioClip> LoadClip(const std::string& name);
    // Effects are on, the clip exists (logged when not) and the effects source is there, set to
    // the effects volume.
    bool ReadyForEffect(const std::shared_ptr<engine::AudioClip>& clip);
};
