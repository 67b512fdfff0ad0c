#pragma once
// A component that plays clips: one current clip (Play / Pause / UnPause / Stop, optional loop)
// plus any number of overlapping one-shots (PlayOneShot), all on the shared sound device.
// Volume changes apply at once to the current clip; one-shots keep the volume they started with.
// Disabling or destroying the source silences everything it started.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Object.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    float volume = 1.0f;  // [0, 1]

    // Plays the current clip from the start, cutting off what it was playing.
    void Play();
    void Pause();
    void UnPause();
    // Stops the current clip and every one-shot of this source.
    void Stop();
    // Starts an overlapping sound; nothing already playing is cut off.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    void SetVolume(float v);
    void SetLoop(bool on) { loop = on; }
    // The current clip is sounding (not paused, not finished).
    bool isPlaying() const;
    bool isPaused() const;
    // Sounds of this source still playing: the current clip plus live one-shots.
    int activeVoices() const;
    // The mixer voice of the current clip (empty when none).
    const Voice& voice() const { return main_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PruneOneShots();
    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace engine
