/*
 * Plays sounds through mixer voices: one for the current clip, replaced by each Play, and a list
 * for one-shots. Every later action goes through those voices, and Stop, which disabling and
 * destroying also call, halts and forgets them all.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace engine {

void AudioSource::Play() {
    AudioMixer::Halt(main_);
    // Cleared before the early return, so a source without a decoded clip holds no old voice.
    main_ = {};
    if (!clip || !clip->chunk()) return;
    main_ = AudioMixer::Play(clip->chunk(), loop ? -1 : 0, ClampVolume(volume));
}

void AudioSource::Pause() { AudioMixer::Pause(main_); }
void AudioSource::UnPause() { AudioMixer::Resume(main_); }

void AudioSource::Stop() {
    AudioMixer::Halt(main_);
    main_ = {};
    for (auto& v : oneShots_) AudioMixer::Halt(v);
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !oneShot->chunk()) return;
    PruneOneShots();
    // Each factor is clamped first, so the product stays in [0, 1]: volume 0.5 with scale 0.5
    // plays at 0.25.
    const float v = ClampVolume(volume) * ClampVolume(volumeScale);
    if (Voice voice = AudioMixer::Play(oneShot->chunk(), 0, v)) oneShots_.push_back(voice);
}

void AudioSource::SetVolume(float v) {
    volume = ClampVolume(v);
    AudioMixer::SetVolume(main_, volume);
}

bool AudioSource::isPlaying() const { return AudioMixer::IsPlaying(main_) && !AudioMixer::IsPaused(main_); }
bool AudioSource::isPaused() const { return AudioMixer::IsPaused(main_); }

int AudioSource::activeVoices() const {
    int n = AudioMixer::IsPlaying(main_) ? 1 : 0;
    for (auto& v : oneShots_)
        if (AudioMixer::IsPlaying(v)) ++n;
    return n;
}

// Without this the list would grow with each one-shot. Paused voices still count as playing and
// stay.
void AudioSource::PruneOneShots() {
    std::erase_if(oneShots_, [](const Voice& v) { return !AudioMixer::IsPlaying(v); });
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine

REGISTER_COMPONENT_AS(AudioSource, engine::AudioSource, "AudioSource", FIELD(loop), FIELD(playOnAwake), FIELD(volume))
