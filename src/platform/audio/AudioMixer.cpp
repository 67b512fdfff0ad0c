/*
 * Opens the sound device once and hands out mixer channels under serial numbers. Play opens the
 * device if needed, finds or adds a channel, and records the new serial in g_owner. The other
 * voice calls compare their Voice with that table before touching the channel, so the table must
 * cover each channel that Play returns.
 */
#include "platform/audio/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

enum class State { Untried, Open, Failed };
State g_state = State::Untried;
std::string g_driver;
int g_frequency = 0;
// Serial of the play that owns each channel (0 = none).
std::vector<uint64_t> g_owner;
// Starts at 1 because 0 marks a free slot, so no played voice can match one.
uint64_t g_nextSerial = 1;
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;

// A null driver leaves the choice to SDL.
bool TryOpen(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no audio driver: ") + SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("audio: cannot open the mixer: ") + Mix_GetError());
        // Undoes the init above, so the next attempt starts the audio subsystem anew with its own
        // driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Mixer channels index the owner table once they are known to be non-negative.
size_t Slot(int channel) { return static_cast<size_t>(channel); }

// A voice {3, 7} owns channel 3 only while the table holds 7 there; once serial 8 takes the
// channel, the old voice fails the test.
bool Owns(const Voice& v) {
    return g_state == State::Open && v.channel >= 0 && v.channel < static_cast<int>(g_owner.size()) &&
           g_owner[Slot(v.channel)] == v.serial;
}

// Scales to the mixer's 0..128 and rounds: 0.3 gives 38.4 + 0.5, cut to 38, and 1.0 gives 128.
int Clamp128(float volume) { return static_cast<int>(ClampVolume(volume) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

bool AudioMixer::EnsureOpen() {
    if (g_state != State::Untried) return g_state == State::Open;
    // Set before trying, so each failing return below leaves the final answer in place.
    g_state = State::Failed;
    // Headless there is no sound card to speak of: the dummy driver consumes the mix in real time.
    bool ok = TryOpen(Application::isHeadless() ? "dummy" : nullptr);
    if (!ok && !Application::isHeadless()) {
        Log::Warning("audio: falling back to the dummy audio driver");
        ok = TryOpen("dummy");
    }
    if (!ok) {
        Log::Warning("audio: no sound device; the game runs without sound");
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // decoders load lazily anyway; failure is harmless
    Mix_AllocateChannels(kInitialChannels);
    g_owner.assign(kInitialChannels, 0);
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&g_frequency, &format, &channels);
    const char* name = SDL_GetCurrentAudioDriver();
    g_driver = name ? name : "";
    g_state = State::Open;
    Log::Info("audio: mixer open on driver " + g_driver);
    return true;
}

bool AudioMixer::isOpen() { return g_state == State::Open; }
std::string AudioMixer::driverName() { return isOpen() ? g_driver : std::string(); }
int AudioMixer::frequency() { return isOpen() ? g_frequency : 0; }

Voice AudioMixer::Play(Mix_Chunk* chunk, int loops, float volume) {
    if (!chunk || !EnsureOpen()) return {};
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch < 0 && static_cast<int>(g_owner.size()) < kMaxChannels) {
        // Every channel is busy: widen the mixer rather than drop the sound.
        int n = std::min(kMaxChannels, static_cast<int>(g_owner.size()) * 2);
        Mix_AllocateChannels(n);
        g_owner.resize(Slot(n), 0);
        ch = Mix_PlayChannel(-1, chunk, loops);
    }
    if (ch < 0) {
        Log::Debug(std::string("audio: no free channel: ") + Mix_GetError());
        return {};
    }
    // The slot must exist before the serial is written to it.
    if (ch >= static_cast<int>(g_owner.size())) g_owner.resize(Slot(ch) + 1, 0);
    // A channel keeps the volume of its last sound, so each play sets its own.
    Mix_Volume(ch, Clamp128(volume));
    Voice v{ch, g_nextSerial++};
    g_owner[Slot(ch)] = v.serial;
    return v;
}

// The table is not cleared when a sound ends by itself, so ownership alone does not prove that it
// still plays. Mix_Playing also counts paused channels.
bool AudioMixer::IsPlaying(const Voice& v) { return Owns(v) && Mix_Playing(v.channel) != 0; }
bool AudioMixer::IsPaused(const Voice& v) { return IsPlaying(v) && Mix_Paused(v.channel) != 0; }

void AudioMixer::Halt(const Voice& v) {
    if (!Owns(v)) return;
    Mix_HaltChannel(v.channel);
    // Makes remaining copies of this voice stale at once.
    g_owner[Slot(v.channel)] = 0;
}

void AudioMixer::Pause(const Voice& v) {
    if (Owns(v)) Mix_Pause(v.channel);
}

void AudioMixer::Resume(const Voice& v) {
    if (Owns(v)) Mix_Resume(v.channel);
}

void AudioMixer::SetVolume(const Voice& v, float volume) {
    if (Owns(v)) Mix_Volume(v.channel, Clamp128(volume));
}

}  // namespace engine
