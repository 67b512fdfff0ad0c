// The device bridge stand-in: identifiers kept across runs, overrides and refusals, the network
// kind, vibration.
#include <gtest/gtest.h>

#include <regex>

#include "platform/core/Application.h"
#include "platform/net/NetConfig.h"
#include "platform/vendor/DeviceBridge.h"
#include "support/TestEngine.h"

using namespace engine;
using engine::vendor::DeviceBridge;
using engine::vendor::NetworkKind;

namespace {

// Tests DeviceBridge, whose identifiers, overrides and shake handler are shared by the whole
// process and reached through static calls. Identifiers are made on first use, written to the
// engine's data folder and held in memory, so ReloadIds stands for a new process: the next read
// goes back to the file. The network kind is worked out from the service addresses in NetConfig
// unless an override sets it. The last test does without the fixture, because it needs two engine
// runs, one after the other.
class DeviceBridgeTest : public ::testing::Test {
protected:
    testsupport::TestEngine eng;
    void SetUp() override { DeviceBridge::ReloadIds(); }
    // The service addresses outlive the engine, so a log address set in one test would decide the
    // network kind in the next.
    void TearDown() override { NetConfig::Reset(); }
};

TEST_F(DeviceBridgeTest, IdentifiersAreGeneratedOnceAndReadBackInTheNextRun) {
    std::string device = DeviceBridge::DeviceUniqueId();
    std::string gaid = DeviceBridge::GetAdvertisingId();
    std::string android = DeviceBridge::GetAndroidId();
    // regex_match must cover the whole string, so these patterns fix the length as well as the
    // lower-case hex digits: 32 here, 8-4-4-4-12 for the advertising id and 16 for the Android id.
    EXPECT_TRUE(std::regex_match(device, std::regex("[0-9a-f]{32}"))) << device;
    EXPECT_TRUE(std::regex_match(gaid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << gaid;
    EXPECT_TRUE(std::regex_match(android, std::regex("[0-9a-f]{16}"))) << android;
    // The Android id is half as long as the device id; comparing it with the first 16 digits shows
    // that it is not just cut from it.
    EXPECT_NE(device.substr(0, 16), android);

    DeviceBridge::ReloadIds();  // as a new process would
    EXPECT_EQ(DeviceBridge::DeviceUniqueId(), device);
    EXPECT_EQ(DeviceBridge::GetAdvertisingId(), gaid);
    EXPECT_EQ(DeviceBridge::GetAndroidId(), android);
    EXPECT_TRUE(FileExists(eng.dataDir() + "/vendor_device_ids"));
}

TEST_F(DeviceBridgeTest, AMalformedIdFileIsSkippedLineByLine) {
    // The first line has no equals sign, the second has no name before it, and the third is good
    // and must survive its neighbours. The file has to be in place before ReloadIds.
    eng.dir().Write("vendor_device_ids", "garbage\n=x\ndeviceUniqueId=abc\n");
    DeviceBridge::ReloadIds();
    EXPECT_EQ(DeviceBridge::DeviceUniqueId(), "abc");
    EXPECT_TRUE(eng.log().contains("malformed line"));
}

TEST_F(DeviceBridgeTest, OverridesWinAndRefusalsThrow) {
    DeviceBridge::Overrides o;
    o.deviceName = "Zoë's phone";
    o.model = "Model X";
    o.network = NetworkKind::Carrier;
    o.failAdvertisingId = true;
    o.failAndroidId = true;
    DeviceBridge::SetOverrides(o);
    EXPECT_EQ(DeviceBridge::DeviceName(), "Zoë's phone");
    EXPECT_EQ(DeviceBridge::Model(), "Model X");
    EXPECT_EQ(DeviceBridge::Network(), NetworkKind::Carrier);
    // A refused identifier is an exception and not an empty result, so callers have to catch it.
    EXPECT_THROW(DeviceBridge::GetAdvertisingId(), std::runtime_error);
    EXPECT_THROW(DeviceBridge::GetAndroidId(), std::runtime_error);
    // These have no override here and must agree with what Application reports.
    EXPECT_EQ(DeviceBridge::GetAppVersion(), Application::version());
    EXPECT_EQ(DeviceBridge::PackageIdentifier(), Application::identifier());
    EXPECT_FALSE(DeviceBridge::OperatingSystem().empty());
}

TEST_F(DeviceBridgeTest, NetworkKindFollowsTheRouteToTheServices) {
    // A numeric loopback address needs no name lookup. The test starts no server on that port, so
    // the kind must not depend on a connection being accepted.
    NetConfig::ApplyOption("log-url", "http://127.0.0.1:9");
    EXPECT_EQ(DeviceBridge::Network(), NetworkKind::LocalArea);
    // Replaces the address above. Names under .invalid are reserved and do not resolve, which
    // leaves no route.
    NetConfig::ApplyOption("log-url", "http://no-such-host.invalid:9");
    EXPECT_EQ(DeviceBridge::Network(), NetworkKind::None);
}

TEST_F(DeviceBridgeTest, VibrationIsLoggedAndShownByTheHandler) {
    int shaken = 0;
    DeviceBridge::SetShakeHandler([&](int ms) { shaken = ms; });
    // The counter may already hold vibrations from earlier tests, so the check is on the
    // difference.
    int before = DeviceBridge::vibrationCount();
    DeviceBridge::Vibrate(40);
    // The handler refers to a local variable and must be gone before the test returns.
    DeviceBridge::SetShakeHandler(nullptr);
    EXPECT_EQ(shaken, 40);
    EXPECT_EQ(DeviceBridge::vibrationCount(), before + 1);
    EXPECT_TRUE(eng.log().contains("vibrate 40 ms"));
}

// Overrides belong to the engine run that set them; the next run reads the real values.
TEST(DeviceBridgeOverrides, EndWithTheEngineRun) {
    {
        // The end of this block destroys the engine, and that alone must clear the overrides:
        // nothing here resets them by hand.
        testsupport::TestEngine eng;
        DeviceBridge::Overrides o;
        o.deviceUniqueId = "fixed-device";
        o.network = NetworkKind::None;
        DeviceBridge::SetOverrides(o);
        EXPECT_EQ(DeviceBridge::DeviceUniqueId(), "fixed-device");
        EXPECT_EQ(DeviceBridge::Network(), NetworkKind::None);
    }
    testsupport::TestEngine eng;
    EXPECT_NE(DeviceBridge::DeviceUniqueId(), "fixed-device");
    EXPECT_NE(DeviceBridge::Network(), NetworkKind::None);
}

}  // namespace
