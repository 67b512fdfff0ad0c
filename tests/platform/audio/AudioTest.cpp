/*
 * Plays generated tones through the real SDL_mixer on a headless run and checks what sounds.
 * Before each fixture test the mixer is opened and a 30-second tone decoded; afterwards the engine
 * is shut down and the channels are halted. The tests drive an AudioSource, then compare its own
 * view of its voices with what SDL_mixer reports for the channels. The last test stands outside
 * the fixture, because it needs a process where no audio device opens.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// A mono 16-bit PCM WAV of a sine tone.
std::string MakeWav(double seconds, int rate = 22050, double hz = 440) {
    // One second at the default rate gives 22050 frames, so 44100 bytes of samples at two bytes
    // each.
    const int frames = static_cast<int>(seconds * rate);
    std::string pcm(static_cast<size_t>(frames) * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        // The peak of 8000 stays well inside the 16-bit range, so the cast cannot overflow.
        auto s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
        std::memcpy(&pcm[static_cast<size_t>(i) * 2], &s, 2);
    }
    // Bytes go out in the machine's own order, which matches WAV's little-endian fields on a
    // little-endian host.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The 36 counts what follows the RIFF size besides the samples: 4 for "WAVE", 24 for the fmt
    // chunk and 8 for the data chunk's header. One second of tone thus gives 44136.
    return "RIFF" + u32(36 + static_cast<uint32_t>(pcm.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate) * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(pcm.size())) + pcm;
}

struct LogLines {
    std::vector<std::string> lines;
    int id;
    LogLines() {
        // The listener holds this object's address, so the object must stay where it was built,
        // and the destructor must take the listener away.
        id = Log::AddListener(Owner::Process(), [this](LogLevel, const std::string& t) { lines.push_back(t); });
    }
    ~LogLines() { Log::RemoveListener(id); }
    bool Has(const std::string& needle) const {
        for (auto& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the mixer opens, because the headless flag decides which driver it gets.
        Application::SetHeadless(true);
        ASSERT_TRUE(AudioMixer::EnsureOpen());
        // Long enough that nothing ends while a test looks at it.
        tone = AudioClip::FromBytes("tone.wav", MakeWav(30.0));
        ASSERT_TRUE(tone);
    }
    void TearDown() override {
        Engine::Shutdown();
        // Channel -1 means every channel, so no sound leaks into the next test's counts.
        Mix_HaltChannel(-1);
    }
    AudioSource* NewSource(const char* name = "src") {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        // Switched off so that a sound starts only when a test asks for one.
        s->playOnAwake = false;
        return s;
    }
    std::shared_ptr<AudioClip> tone;
};

}  // namespace

TEST_F(AudioTest, HeadlessOpensTheDummyDriver) {
    EXPECT_EQ(AudioMixer::driverName(), "dummy");
    EXPECT_NEAR(tone->length(), 30.0f, 0.05f);
    EXPECT_EQ(tone->name(), "tone.wav");
}

TEST_F(AudioTest, ClipsFromBadBytesAreRefusedWithTheirName) {
    LogLines log;
    EXPECT_FALSE(AudioClip::FromBytes("empty.mp3", ""));
    EXPECT_TRUE(log.Has("empty.mp3"));
    EXPECT_FALSE(AudioClip::FromBytes("noise.mp3", std::string(4096, '\x5a')));
    EXPECT_TRUE(log.Has("cannot decode clip 'noise.mp3'"));
    // The cut at 30 bytes falls inside the fmt chunk, whose 16 bytes of content run from offset 20
    // to 36, so no sample data is left.
    std::string truncated = MakeWav(1.0).substr(0, 30);
    EXPECT_FALSE(AudioClip::FromBytes("cut.wav", truncated));
    EXPECT_FALSE(AudioClip::FromFile("/nonexistent/x.wav"));
}

TEST_F(AudioTest, PlayCutsOffOneShotsOverlap) {
    AudioSource* s = NewSource();
    s->clip = tone;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    const Voice first = s->voice();
    s->Play();  // from the start again: the first sound is cut off
    EXPECT_EQ(s->activeVoices(), 1);
    EXPECT_FALSE(AudioMixer::IsPlaying(first));
    s->PlayOneShot(tone);
    s->PlayOneShot(tone);
    // The restarted clip holds one voice and each one-shot adds its own: 1 + 2 = 3. SDL_mixer must
    // count the same over all channels.
    EXPECT_EQ(s->activeVoices(), 3);
    EXPECT_EQ(Mix_Playing(-1), 3);
    // Stop ends the one-shots as well as the main clip.
    s->Stop();
    EXPECT_EQ(s->activeVoices(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, PauseAndUnPause) {
    AudioSource* s = NewSource();
    s->clip = tone;
    s->Pause();  // nothing to pause yet
    EXPECT_FALSE(s->isPaused());
    s->Play();
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // A paused voice still holds its channel, so it counts as active though it is not playing.
    EXPECT_EQ(s->activeVoices(), 1);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    s->Pause();
    s->Play();  // Play after Pause starts over and sounds
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, VolumeIsClampedAndAppliedToTheCurrentClip) {
    AudioSource* s = NewSource();
    s->clip = tone;
    s->Play();
    // The mixer value is the clamped volume times MIX_MAX_VOLUME (128): 0.5 gives 64, and 1.7 is
    // first cut to 1.0 and gives 128. NaN needs a case of its own, since it compares false with
    // both bounds; it must end up as silence.
    struct Case {
        float in, stored;
        int mixer;
    } cases[] = {{0.5f, 0.5f, 64}, {1.7f, 1.0f, MIX_MAX_VOLUME}, {-0.2f, 0.0f, 0}, {0.0f, 0.0f, 0},
                 {1.0f, 1.0f, MIX_MAX_VOLUME}, {std::nanf(""), 0.0f, 0}};
    for (auto c : cases) {
        s->SetVolume(c.in);
        EXPECT_FLOAT_EQ(s->volume, c.stored);
        // A volume of -1 only asks SDL_mixer for the current value and changes nothing.
        EXPECT_EQ(Mix_Volume(s->voice().channel, -1), c.mixer) << c.in;
    }
}

TEST_F(AudioTest, AStaleVoiceNeverTouchesTheChannelsNextOwner) {
    AudioSource* a = NewSource("a");
    AudioSource* b = NewSource("b");
    a->clip = b->clip = tone;
    a->Play();
    const int channel = a->voice().channel;
    Mix_HaltChannel(-1);  // as when a's sound runs to its end
    EXPECT_FALSE(a->isPlaying());
    b->Play();
    ASSERT_EQ(b->voice().channel, channel);  // the freed channel is reused
    // The voice that a still remembers names a channel now playing b's sound. None of these three
    // calls may reach it, so b must go on playing at full volume.
    a->Pause();
    a->SetVolume(0.0f);
    a->Stop();
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

TEST_F(AudioTest, ManyOneShotsWidenTheMixer) {
    AudioSource* s = NewSource();
    // SDL_mixer starts with 8 channels by default, so 40 sounds at once fit only if more are
    // allocated. The tone is too long for an early one to end and free its channel.
    for (int i = 0; i < 40; ++i) s->PlayOneShot(tone, 0.5f);
    EXPECT_EQ(s->activeVoices(), 40);
}

TEST_F(AudioTest, DisablingOrDestroyingASourceSilencesIt) {
    AudioSource* s = NewSource();
    s->clip = tone;
    s->Play();
    s->PlayOneShot(tone);
    s->gameObject()->SetActive(false);
    EXPECT_EQ(Mix_Playing(-1), 0);
    s->gameObject()->SetActive(true);
    s->PlayOneShot(tone);
    // Only the new one-shot sounds: the two voices cut off by disabling do not come back when the
    // object is enabled.
    EXPECT_EQ(Mix_Playing(-1), 1);
    GameObject::DestroyImmediate(s->gameObject());
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, PlayOnAwakeStartsAnAssignedClip) {
    auto* go = GameObject::Create("later");
    // The object stays inactive until the clip is assigned, so that the source wakes up with
    // something to play.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = tone;
    s->loop = true;
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioWithoutDevice, TheGameRunsOnSilently) {
    // This style starts the test program afresh for the child, so no mixer opened by an earlier
    // test is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 only if every expectation held. Without a device
    // a clip object still comes back, but with length 0, and playing it leaves no active voice.
    // _Exit leaves at once, without running static destructors.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
            Application::SetHeadless(false);
            Log::SetQuiet(true);
            const bool open = AudioMixer::EnsureOpen();
            auto clip = AudioClip::FromBytes("a.wav", MakeWav(1.0));
            auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
            s->clip = clip;
            s->Play();
            s->PlayOneShot(clip);
            const bool ok = !open && clip && !s->isPlaying() && s->activeVoices() == 0 && clip->length() == 0;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
