#pragma once
// The sound service: one music channel and one effects channel, each with a volume and a switch
// kept in the settings store.
#include <memory>
#include <string>

namespace engine {
class AudioClip;
}

class IAudioManager {
public:
    virtual ~IAudioManager() = default;
    // Volumes are clamped to [0, 1] and saved; the music volume applies at once, the effects
    // volume from the next effect.
    virtual float VolumeBg() const = 0;
    virtual void SetVolumeBg(float value) = 0;
    virtual float VolumeEffect() const = 0;
    virtual void SetVolumeEffect(float value) = 0;
    // Switches are saved; they neither stop nor start what is playing.
    virtual bool SwitchEffectAudio() const = 0;
    virtual void SetSwitchEffectAudio(bool on) = 0;
    virtual bool SwitchBGM() const = 0;
    virtual void SetSwitchBGM(bool on) = 0;

    // Plays on the effects channel, cutting off what it was playing.
    virtual void Play(const std::string& name) = 0;
    virtual void Play(const std::shared_ptr<engine::AudioClip>& clip) = 0;
    // Overlapping effect; nothing is cut off.
    virtual void PlayOneShot(const std::string& name) = 0;
    virtual void PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip) = 0;
    virtual void PlayBGM(const std::shared_ptr<engine::AudioClip>& clip, bool loop) = 0;
    virtual void PlayBGM(const std::string& name, bool loop) = 0;
    virtual void PauseBGM() = 0;
    virtual void StopBGM() = 0;
    // Plays the music channel's current clip again from the start (when music is on).
    virtual void RestartBGM() = 0;
};
