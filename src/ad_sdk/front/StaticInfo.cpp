/*
 * Takes a snapshot of device, app and session facts from the device bridge into plain string
 * fields. Three of the lookups go through a wrapper that turns an exception into a log line and an
 * empty string. The two session ids are built here from the clock and random values.
 */
#include "ad_sdk/front/StaticInfo.h"

#include <exception>
#include <random>

#include "ad_sdk/front/LumenSDKBase.h"
#include "platform/core/Time.h"
#include "platform/vendor/DeviceBridge.h"

namespace LumenSDKNS {

namespace {

using engine::vendor::DeviceBridge;

template <class F>
std::string Lookup(F f, const char* failLine) {
    try {
        return f();
    } catch (const std::exception&) {
        LumenSDKBase::Log(failLine);
        return "";
    }
}

// The low four bits of each draw index the 16 hex characters, so 16 digits carry 64 random bits.
std::string RandomHex(int digits) {
    static std::mt19937_64 gen{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < digits; ++i) out.push_back(hex[gen() & 15u]);
    return out;
}

// Both bounds are included: the result is 0 to 99.
int RandomTo99() {
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(gen);
}

}  // namespace

StaticInfo::StaticInfo(const std::string& gameName_, const std::string& attrid_) {
    gameName = gameName_;
    pn = DeviceBridge::PackageIdentifier();
    deviceid = DeviceBridge::DeviceUniqueId();
    appVersion = Lookup([] { return DeviceBridge::GetAppVersion(); }, "get appversion catch exception");
    platform = "android";
    idfa = Lookup([] { return DeviceBridge::GetAdvertisingId(); }, "get idfa catch exception");
    idfv = "";
    android_id = Lookup([] { return DeviceBridge::GetAndroidId(); }, "get android id catch exception");
    attrid = attrid_;
    uid = "";
    // For device id abc at second 1700000000 with a draw of 7 this gives abc_1700000000_7; the
    // last part is not zero-padded.
    sessionId = deviceid + "_" + std::to_string(engine::Clock::UnixSeconds()) + "_" + std::to_string(RandomTo99());
    anonymousSessionId = "s" + RandomHex(16) + "_" + std::to_string(engine::Clock::UnixSeconds());
    model = DeviceBridge::Model();
    deviceName = DeviceBridge::DeviceName();
    systemVersion = DeviceBridge::OperatingSystem();
    // There is no default case: a kind not listed here leaves network empty.
    switch (DeviceBridge::Network()) {
        case engine::vendor::NetworkKind::None: network = "none"; break;
        case engine::vendor::NetworkKind::LocalArea: network = "wifi"; break;
        case engine::vendor::NetworkKind::Carrier: network = "4g"; break;
    }
}

}  // namespace LumenSDKNS
