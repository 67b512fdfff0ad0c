/*
 * Turns encoded bytes into an SDL2_mixer chunk in the device's output format and owns that chunk.
 * FromFile reads the file and passes through FromBytes, which opens the mixer first because
 * decoding needs the device format.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::string_view bytes) {
    if (bytes.empty()) {
        Log::Error("audio: clip '" + name + "' has no data");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    // The name is moved here, so the later error line reads clip->name_ instead of the emptied
    // parameter.
    clip->name_ = std::move(name);
    if (!AudioMixer::EnsureOpen()) return clip;  // silent clip: the game runs without sound
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes the mixer close rw, also when decoding fails.
    clip->chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!clip->chunk_) {
        Log::Error("audio: cannot decode clip '" + clip->name_ + "': " + Mix_GetError());
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path) {
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        Log::Error("audio: cannot read clip file " + path);
        return nullptr;
    }
    return FromBytes(path, bytes);
}

AudioClip::~AudioClip() {
    // Mix_FreeChunk first halts every channel still playing this chunk.
    if (chunk_) Mix_FreeChunk(chunk_);
}

// Divides the decoded size by the bytes per frame and the rate: 176400 bytes of 16-bit stereo at
// 44100 Hz are 176400 / 4 / 44100 = 1 second.
float AudioClip::length() const {
    int freq = AudioMixer::frequency();
    if (!chunk_ || freq <= 0) return 0.0f;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const int frameBytes = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (frameBytes <= 0) return 0.0f;
    return static_cast<float>(chunk_->alen) / static_cast<float>(frameBytes) / static_cast<float>(freq);
}

}  // namespace engine
