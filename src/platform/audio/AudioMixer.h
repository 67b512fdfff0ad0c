#pragma once
// The sound device: SDL2_mixer opened on first use. Headless runs use SDL's dummy audio driver
// (a real SDL_AUDIODRIVER in the environment still wins). When no device can be opened the game
// runs on silently: every play request becomes a no-op and isOpen() stays false.
//
// Voices: each play takes a mixer channel and gets a Voice {channel, serial}. A channel that
// finished is reused by later plays; the serial tells a stale Voice from the channel's new owner,
// so a source never stops or re-tunes a sound it no longer owns.
#include <cstdint>
#include <string>

struct Mix_Chunk;

namespace engine {

struct Voice {
    int channel = -1;
    uint64_t serial = 0;
    explicit operator bool() const { return channel >= 0; }
};

// Volume in [0, 1]; NaN counts as silence.
inline float ClampVolume(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

class AudioMixer {
public:
    // Opens the device once; later calls return the first outcome (a failure is not retried).
    static bool EnsureOpen();
    static bool isOpen();
    // Name of the SDL audio driver in use ("dummy", "pulseaudio", ...), empty when closed.
    static std::string driverName();
    static int frequency();

    // Starts `chunk` on a free channel; loops = -1 for endless. volume in [0, 1].
    static Voice Play(Mix_Chunk* chunk, int loops, float volume);
    // These ignore a Voice whose channel has since been taken by another play.
    static bool IsPlaying(const Voice& v);  // sounding or paused
    static bool IsPaused(const Voice& v);
    static void Halt(const Voice& v);
    static void Pause(const Voice& v);
    static void Resume(const Voice& v);
    static void SetVolume(const Voice& v, float volume);
};

}  // namespace engine
