/*
 * Checks the vibration switch, its stored state and the frame shake that goes with a vibration.
 * Tests seed or read the settings store, go through Restart to get a Visrator that has read it,
 * then compare DeviceBridge's counter or ScreenShake's offset. The counter is read before and
 * after a call, because only the difference matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/vendor/DeviceBridge.h"
#include "services/ScreenShake.h"
#include "services/Visrator.h"
#include "support/TestEngine.h"

using engine::Settings;
using engine::vendor::DeviceBridge;

namespace {
// A process restart: the store is reopened and the switch is read again.
Visrator& Restart(testsupport::TestEngine& eng) {
    engine::Engine::Shutdown();
    EXPECT_TRUE(Settings::Open(eng.dataDir()));
    return Visrator::Instance();
}
}  // namespace

TEST(Visrator, FirstLaunchWritesBothKeysAndIsOn) {
    testsupport::TestEngine eng;
    Visrator& v = Restart(eng);
    EXPECT_TRUE(v.IsOn());
    EXPECT_EQ(Settings::GetInt("VisratorFirstLauch", -1), 1);
    EXPECT_EQ(Settings::GetInt("visratorIsOnKey", -1), 1);
    const int before = DeviceBridge::vibrationCount();
    v.PlatformVibrator();
    EXPECT_EQ(DeviceBridge::vibrationCount(), before + 1);
}

TEST(Visrator, SwitchedOffStaysOffAfterARestart) {
    testsupport::TestEngine eng;
    Restart(eng).SetIsOn(false);
    EXPECT_EQ(Settings::GetInt("visratorIsOnKey", -1), 0);
    Visrator& v = Restart(eng);
    EXPECT_FALSE(v.IsOn());
    const int before = DeviceBridge::vibrationCount();
    v.PlatformVibrator();
    // Intensity 2 would give a duration of 120, so the unchanged count comes from the switch and
    // not from a zero length.
    v.SetVibrator(2.0f);
    EXPECT_EQ(DeviceBridge::vibrationCount(), before);
    v.SetIsOn(true);
    EXPECT_TRUE(Restart(eng).IsOn());
}

TEST(Visrator, OnlyAStoredOneCountsAsOn) {
    testsupport::TestEngine eng;
    struct Case {
        int stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto c : cases) {
        // With the first-launch key already at 1, the stored switch must be used; a first launch
        // would leave 1 there whatever the case had stored.
        Settings::SetInt("VisratorFirstLauch", 1);
        Settings::SetInt("visratorIsOnKey", c.stored);
        EXPECT_EQ(Restart(eng).IsOn(), c.on) << c.stored;
        EXPECT_EQ(Settings::GetInt("visratorIsOnKey"), c.stored) << "reading never rewrites the value";
    }
}

// The product is cut toward zero, so 0.99 gives 59.4 and then 59. NaN and infinity become 0, while
// a finite product too large for int64_t stops at its maximum.
TEST(Visrator, PluginDurationIsIntensityTimes60Truncated) {
    struct Case {
        float intensity;
        int64_t duration;
    } cases[] = {{1.0f, 60}, {1.5f, 90}, {0.99f, 59}, {0.0f, 0}, {-0.5f, -30},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 0},
                 {1e30f, std::numeric_limits<int64_t>::max()}};
    for (auto c : cases) EXPECT_EQ(Visrator::PluginDuration(c.intensity), c.duration) << c.intensity;

    testsupport::TestEngine eng;
    Visrator& v = Restart(eng);
    const int before = DeviceBridge::vibrationCount();
    v.SetVibrator(1.5f);
    EXPECT_EQ(DeviceBridge::vibrationCount(), before + 1);
    EXPECT_TRUE(eng.log().contains("setVibrator(activity, 90)"));
}

TEST(Visrator, AVibrationShakesTheFrameBriefly) {
    testsupport::TestEngine eng;
    Visrator& v = Restart(eng);
    eng.Step(1);
    EXPECT_FALSE(ScreenShake::active());
    EXPECT_EQ(ScreenShake::Offset(), (engine::Vec2{}));
    v.PlatformVibrator();  // 100 ms
    ASSERT_TRUE(ScreenShake::active());
    constexpr float kStartPixels = 12.0f;  // the shake starts this wide
    EXPECT_FLOAT_EQ(ScreenShake::Offset().x, kStartPixels);
    float biggestLate = 0;
    // Frames 3 and 4 are the fourth and fifth steps after the vibration. The larger absolute
    // offset of the two is kept, so both directions count, and it must be under 6 pixels.
    for (int frame = 0; frame < 5; ++frame) {
        eng.Step(1);
        if (frame >= 3) biggestLate = std::max(biggestLate, std::abs(ScreenShake::Offset().x));
    }
    EXPECT_LT(biggestLate, kStartPixels * 0.5f);  // it dies down
    eng.Step(2);
    EXPECT_FALSE(ScreenShake::active());
    EXPECT_EQ(ScreenShake::Offset(), (engine::Vec2{}));
    // The shake obeys the same switch: with it off, a vibration request starts none.
    v.SetIsOn(false);
    v.PlatformVibrator();
    EXPECT_FALSE(ScreenShake::active());
}
