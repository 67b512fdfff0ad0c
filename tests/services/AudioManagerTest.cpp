/*
 * Checks the music and effect player: its stored settings, its two audio sources and its handling
 * of missing clips. Cases build a bundle with three clips, start an engine without real sound
 * output and create the manager as a component. Its settings are read in the first engine update,
 * so most cases go through Boot, which runs one. Restart closes the engine and opens the same
 * settings again, showing what outlives the process. Music is observed on audioBackground and
 * effects on audioDialog.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "ServicesTestSupport.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "services/AssetsManager.h"
#include "services/AudioConfig.h"
#include "services/AudioManager.h"
#include "support/TestEngine.h"

using engine::LogLevel;
using engine::Settings;

namespace {

// Provides the bundle, the engine and the two ways of starting a manager. The three clips share
// the same sound data, so cases tell them apart by entry name.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetHeadless(true);  // the dummy audio driver
        const std::string tone = svctest::MakeWav(20.0);
        ASSERT_TRUE(svctest::WriteZip(content.path() + "/AssetBundles/audio",
                                      {{"Assets/New0303/Music/btn.mp3", tone},
                                       {"Assets/New0303/Music/secc.mp3", tone},
                                       {"Assets/New0303/Music/BGMPiano01.mp3", tone}}));
        testsupport::TestEngine::Options o;
        o.assetRoots = {content.path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
    }

    // Creates a manager and runs one update, so the one returned has its settings loaded.
    AudioManager* Boot() {
        auto* am = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        eng->Step(1);  // the manager reads its settings in its first update
        return am;
    }
    // A process restart: everything torn down, the same settings store opened again.
    AudioManager* Restart() {
        // This tears down the existing manager, so a pointer from an earlier Boot must not be used
        // afterwards; callers take the returned one.
        engine::Engine::Shutdown();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(Settings::Open(eng->dataDir()));
        return Boot();
    }

    testsupport::TempDir content;
    // Declared after content, so the engine goes away before the folder it reads from.
    std::unique_ptr<testsupport::TestEngine> eng;
};

}  // namespace

// Creates the manager without an engine step, to see its state before any settings are read. Both
// switches are off then, so play requests have no effect although the volumes are at 1.
TEST_F(AudioManagerTest, SilentWithFullVolumeUntilTheFirstUpdate) {
    auto* am = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::Instance(), am);
    EXPECT_TRUE(am->gameObject()->persistent());
    EXPECT_FALSE(am->SwitchBGM());
    EXPECT_FALSE(am->SwitchEffectAudio());
    EXPECT_FLOAT_EQ(am->VolumeBg(), 1.0f);
    EXPECT_FLOAT_EQ(am->VolumeEffect(), 1.0f);
    am->PlayOneShot(AudioConfig::btn);
    am->PlayBGM(AudioConfig::BGMPiano01, true);
    EXPECT_EQ(am->audioDialog->activeVoices(), 0);
    EXPECT_FALSE(am->audioBackground->isPlaying());
    EXPECT_FALSE(am->audioDialog->playOnAwake);
    // Nothing has been saved yet, so the next update still counts as a first launch.
    EXPECT_FALSE(Settings::HasKey(AudioManager::firstLaunchKey));
}

TEST_F(AudioManagerTest, FirstLaunchSavesDefaults) {
    auto* am = Boot();
    EXPECT_FLOAT_EQ(am->VolumeBg(), 0.8f);
    EXPECT_FLOAT_EQ(am->VolumeEffect(), 0.8f);
    EXPECT_TRUE(am->SwitchBGM());
    EXPECT_TRUE(am->SwitchEffectAudio());
    // The keys are spelled out here, so changing one in the manager, which would lose the settings
    // players have stored, fails this test.
    EXPECT_EQ(Settings::GetInt("AudioManagerFirstLauch"), 1);
    // The fallback of -1 is no valid volume, so a missing key cannot pass for a saved one.
    EXPECT_FLOAT_EQ(Settings::GetFloat("bgmVolumeKey", -1), 0.8f);
    EXPECT_FLOAT_EQ(Settings::GetFloat("effectVolumeKey", -1), 0.8f);
    // Switches are read, not written, at start.
    EXPECT_FALSE(Settings::HasKey("switchBGMKey"));
    EXPECT_FALSE(Settings::HasKey("SwitchEffectAudioKey"));
    // The volume must also reach the audio source, not just the manager's own value.
    EXPECT_FLOAT_EQ(am->audioBackground->volume, 0.8f);
}

TEST_F(AudioManagerTest, VolumesAreClampedSavedAndApplied) {
    auto* am = Boot();
    // Besides values on and beyond both ends of 0 to 1, this includes NaN, which must become 0.
    // Comparisons with NaN are false, so a plain clamp can let it through.
    struct Case {
        float in, out;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.35f, 0.35f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
    for (auto c : cases) {
        am->SetVolumeBg(c.in);
        am->SetVolumeEffect(c.in);
        // A NaN that slipped through would fail here too, as it equals nothing, not even itself.
        EXPECT_FLOAT_EQ(am->VolumeBg(), c.out) << c.in;
        EXPECT_FLOAT_EQ(Settings::GetFloat("bgmVolumeKey", -1), c.out) << c.in;
        EXPECT_FLOAT_EQ(am->audioBackground->volume, c.out) << "music volume applies at once";
        EXPECT_FLOAT_EQ(am->VolumeEffect(), c.out) << c.in;
        EXPECT_FLOAT_EQ(Settings::GetFloat("effectVolumeKey", -1), c.out) << c.in;
    }
}

TEST_F(AudioManagerTest, SwitchesAndVolumesSurviveARestart) {
    auto* am = Boot();
    am->SetSwitchBGM(false);
    am->SetSwitchEffectAudio(false);
    am->SetVolumeBg(0.3f);
    am->SetVolumeEffect(0.6f);
    EXPECT_EQ(Settings::GetInt("switchBGMKey", -1), 1);  // stored inverted
    EXPECT_EQ(Settings::GetInt("SwitchEffectAudioKey", -1), 1);

    am = Restart();
    EXPECT_FALSE(am->SwitchBGM());
    EXPECT_FALSE(am->SwitchEffectAudio());
    EXPECT_FLOAT_EQ(am->VolumeBg(), 0.3f);
    EXPECT_FLOAT_EQ(am->VolumeEffect(), 0.6f);
    // With both switches off, none of the ways to start music or effects may sound, and that has
    // to hold in the restarted manager as well.
    am->PlayBGM(AudioConfig::BGMPiano01, true);
    am->RestartBGM();
    am->PlayOneShot(AudioConfig::btn);
    am->Play(AudioConfig::secc);
    EXPECT_FALSE(am->audioBackground->isPlaying());
    EXPECT_EQ(am->audioDialog->activeVoices(), 0);

    am->SetSwitchBGM(true);
    // On is stored as 0, the reverse of the 1 checked above for off.
    EXPECT_EQ(Settings::GetInt("switchBGMKey", -1), 0);
    am = Restart();
    EXPECT_TRUE(am->SwitchBGM());
    am->PlayBGM(AudioConfig::BGMPiano01, true);
    EXPECT_TRUE(am->audioBackground->isPlaying());
    // The second argument of PlayBGM ends up as the source's loop flag.
    EXPECT_TRUE(am->audioBackground->loop);
}

TEST_F(AudioManagerTest, StoredValuesAreReadAsWritten) {
    // Only a stored 0 means on; 1, 5 and -1 all mean off. Volumes outside the range are clamped on
    // reading: 7.5 becomes 1 and -3 becomes 0.
    struct Case {
        int storedSwitch;
        bool on;
        float storedVolume, volume;
    } cases[] = {{0, true, 0.5f, 0.5f}, {1, false, 7.5f, 1.0f}, {5, false, -3.0f, 0.0f}, {-1, false, 0.0f, 0.0f}};
    for (auto c : cases) {
        // Marks the first launch as done; otherwise the manager would save its defaults over the
        // volume stored below.
        Settings::SetInt("AudioManagerFirstLauch", 1);
        Settings::SetInt("switchBGMKey", c.storedSwitch);
        Settings::SetInt("SwitchEffectAudioKey", c.storedSwitch);
        Settings::SetFloat("bgmVolumeKey", c.storedVolume);
        // The values are set before this restart, because a manager reads them only when it
        // starts.
        auto* am = Restart();
        EXPECT_EQ(am->SwitchBGM(), c.on) << c.storedSwitch;
        EXPECT_EQ(am->SwitchEffectAudio(), c.on) << c.storedSwitch;
        EXPECT_FLOAT_EQ(am->VolumeBg(), c.volume) << c.storedVolume;
        EXPECT_FLOAT_EQ(Settings::GetFloat("bgmVolumeKey"), c.volume) << "the clamped value is saved back";
    }
    // A volume stored as text reads as missing: 0, not garbage.
    Settings::SetString("effectVolumeKey", "loud");
    // The first launch is already recorded, so the default of 0.8 does not step in.
    EXPECT_FLOAT_EQ(Restart()->VolumeEffect(), 0.0f);
}

// Callers pass a short name and the manager puts the bundle folder in front of it; the error shows
// the full entry name that was looked up.
TEST_F(AudioManagerTest, MissingClipsAreReportedByFullEntryName) {
    auto* am = Boot();
    auto& log = eng->log();
    am->PlayOneShot("nope.mp3");
    EXPECT_EQ(log.count("音效[Assets/New0303/Music/nope.mp3]未找到，请检测", LogLevel::Error), 1);
    am->Play("gone.mp3");
    EXPECT_EQ(log.count("音效[Assets/New0303/Music/gone.mp3]未找到，请检测", LogLevel::Error), 1);
    am->PlayBGM("silence.mp3", true);
    EXPECT_EQ(log.count("音效[Assets/New0303/Music/silence.mp3]未找到，请检测", LogLevel::Error), 1);
    EXPECT_EQ(am->audioDialog->activeVoices(), 0);
    EXPECT_FALSE(am->audioBackground->isPlaying());

    am->PlayOneShot(std::shared_ptr<engine::AudioClip>());
    am->Play(std::shared_ptr<engine::AudioClip>());
    // One error from each of the two calls that take a clip object.
    EXPECT_EQ(log.count("音效_clip为 null，请检测", LogLevel::Error), 2);

    // Drops the errors provoked above, so the check below sees only the calls with empty names,
    // which must be ignored silently.
    log.clear();
    am->PlayOneShot("");
    am->PlayBGM("", false);
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(AudioManagerTest, OneShotsOverlapPlayCutsOff) {
    auto* am = Boot();
    am->PlayOneShot(AudioConfig::btn);
    ASSERT_TRUE(engine::AudioMixer::isOpen());  // opened by the first clip
    am->PlayOneShot(AudioConfig::secc);
    // One-shots are mixed, so the second does not replace the first.
    EXPECT_EQ(am->audioDialog->activeVoices(), 2);
    // Silences both one-shots, so the count below comes from the Play calls alone.
    am->audioDialog->Stop();

    am->Play(AudioConfig::btn);
    am->Play(AudioConfig::secc);
    // Play uses a single voice: starting secc.mp3 ends btn.mp3.
    EXPECT_EQ(am->audioDialog->activeVoices(), 1);
    ASSERT_TRUE(am->audioDialog->clip);
    EXPECT_EQ(am->audioDialog->clip->name(), "Assets/New0303/Music/secc.mp3");
    EXPECT_FLOAT_EQ(am->audioDialog->volume, 0.8f);
    // Effects switched off: nothing new sounds, what plays goes on.
    am->SetSwitchEffectAudio(false);
    am->PlayOneShot(AudioConfig::btn);
    EXPECT_EQ(am->audioDialog->activeVoices(), 1);
}

TEST_F(AudioManagerTest, MusicPausesStopsAndRestarts) {
    auto* am = Boot();
    am->PlayBGM(AudioConfig::BGMPiano01, true);
    ASSERT_TRUE(am->audioBackground->isPlaying());
    am->PauseBGM();
    EXPECT_FALSE(am->audioBackground->isPlaying());
    // Starts the paused track again without being told its name.
    am->RestartBGM();
    EXPECT_TRUE(am->audioBackground->isPlaying());
    am->StopBGM();
    EXPECT_FALSE(am->audioBackground->isPlaying());
    am->SetSwitchBGM(false);  // the switch alone does not stop the music
    am->SetSwitchBGM(true);
    // Restarting also works after a full stop, once the switch is back on.
    am->RestartBGM();
    EXPECT_TRUE(am->audioBackground->isPlaying());
    am->SetSwitchBGM(false);
    EXPECT_TRUE(am->audioBackground->isPlaying());
    am->PauseBGM();  // pausing works whatever the switch
    EXPECT_FALSE(am->audioBackground->isPlaying());
    am->RestartBGM();
    // With the switch off a restart is ignored, so the paused music stays silent.
    EXPECT_FALSE(am->audioBackground->isPlaying());
}

TEST_F(AudioManagerTest, ASecondManagerChangesNothing) {
    auto* first = Boot();
    // Differs from the default of 0.8, so a second manager that saved defaults would be noticed.
    first->SetVolumeBg(0.4f);
    auto* second = engine::GameObject::Create("AudioManager2")->AddComponent<AudioManager>();
    eng->Step(1);
    EXPECT_EQ(AudioManager::Instance(), first);
    // The extra manager gets no audio source and is not made persistent; the first stays the
    // instance in use.
    EXPECT_FALSE(second->audioBackground);
    EXPECT_FALSE(second->gameObject()->persistent());
    EXPECT_FLOAT_EQ(Settings::GetFloat("bgmVolumeKey"), 0.4f);
}

TEST_F(AudioManagerTest, AMissingBundleIsTriedOnce) {
    // Deleted before the manager exists and before any clip has been asked for.
    std::filesystem::remove(content.path() + "/AssetBundles/audio");
    auto* am = Boot();
    auto& log = eng->log();
    am->PlayOneShot(AudioConfig::btn);
    am->PlayOneShot(AudioConfig::secc);
    // Two play requests, but one bundle error: the failed load is remembered. The missing clip is
    // still reported for each request, hence 2 below.
    EXPECT_EQ(log.count("Load AssetBundle failed : ", LogLevel::Error), 1) << log.dump();
    EXPECT_EQ(log.count("未找到，请检测", LogLevel::Error), 2);
}
