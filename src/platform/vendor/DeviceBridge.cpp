/*
 * Answers questions about the device: stored random identifiers, texts from the operating system
 * and the kind of network route. Most lookups first ask for a forced value in the shared overrides
 * and only then work out the real one; three of them can also be made to throw. The overrides and
 * the shake handler are guarded by one mutex, which is held only to copy or replace them, never
 * while a handler runs.
 */
#include "platform/vendor/DeviceBridge.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "platform/net/NetConfig.h"
#include "platform/vendor/VendorLayer.h"
#include "platform/vendor/VendorStore.h"

namespace engine::vendor {

namespace {

struct BridgeData {
    std::mutex mutex;
    DeviceBridge::Overrides overrides;
    // Atomic because Vibrate counts before it takes the mutex and vibrationCount reads without it.
    std::atomic<int> vibrations{0};
};

// Kept outside BridgeData but guarded by its mutex: registering, setting and reading the handler
// all lock it first.
engine::GlobalSlot<std::function<void(int)>> shakeSlot("device: shake handler");

BridgeData& BridgeState() {
    static BridgeData s;
    return s;
}

// Takes a pointer to the wanted member, so one function serves string and network overrides alike.
// It returns a copy made under the lock, which stays valid when SetOverrides replaces the values
// on another thread.
template <class T>
std::optional<T> Override(std::optional<T> DeviceBridge::Overrides::*field) {
    BridgeData& s = BridgeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.overrides.*field;
}

bool Fails(bool DeviceBridge::Overrides::*field) {
    BridgeData& s = BridgeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.overrides.*field;
}

}  // namespace

void InstallDeviceBridgeReset() {
    // Overrides are for one engine run (tests); the registered shake handler stays.
    Engine::AddShutdownHook(engine::Owner::Process(), [] {
        // Only the overrides are cleared here; the vibration count runs on across engine runs.
        BridgeData& s = BridgeState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.overrides = DeviceBridge::Overrides{};
    });
}

std::string DeviceBridge::PackageIdentifier() { return Application::identifier(); }

std::string DeviceBridge::DeviceUniqueId() {
    if (auto o = Override(&Overrides::deviceUniqueId)) return *o;
    return VendorStoredId("deviceUniqueId", [] { return VendorRandomHex(32); });
}

std::string DeviceBridge::Model() {
    if (auto o = Override(&Overrides::model)) return *o;
    utsname u{};
    if (uname(&u) != 0) return "Desktop";
    // The machine field names the hardware type, which gives a text such as "Desktop x86_64".
    return std::string("Desktop ") + u.machine;
}

std::string DeviceBridge::DeviceName() {
    if (auto o = Override(&Overrides::deviceName)) return *o;
    char host[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the text even if a
    // long name is cut without a terminator.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "desktop";
    return host;
}

std::string DeviceBridge::OperatingSystem() {
    if (auto o = Override(&Overrides::operatingSystem)) return *o;
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

std::string DeviceBridge::GetAdvertisingId() {
    // The refusal is tested before the override, so with both set the call throws.
    if (Fails(&Overrides::failAdvertisingId)) throw std::runtime_error("advertising id refused");
    if (auto o = Override(&Overrides::advertisingId)) return *o;
    return VendorStoredId("advertisingId", [] {
        std::string h = VendorRandomHex(32);
        // Cuts the 32 digits into groups of 8, 4, 4, 4 and 12, the usual UUID layout.
        return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
               h.substr(20);
    });
}

std::string DeviceBridge::GetAppVersion() {
    if (Fails(&Overrides::failAppVersion)) throw std::runtime_error("app version refused");
    if (auto o = Override(&Overrides::appVersion)) return *o;
    return Application::version();
}

std::string DeviceBridge::GetAndroidId() {
    if (Fails(&Overrides::failAndroidId)) throw std::runtime_error("android id refused");
    if (auto o = Override(&Overrides::androidId)) return *o;
    return VendorStoredId("androidId", [] { return VendorRandomHex(16); });
}

NetworkKind DeviceBridge::Network() {
    if (auto o = Override(&Overrides::network)) return *o;
    // A desktop has no carrier: it is on the local network when the services it talks to are routable.
    std::string url = NetConfig::LogUrl();
    // The second address is asked for only when the first is empty, so one route decides the
    // answer.
    if (url.empty()) url = NetConfig::RedeemUrl();
    switch (engine::Network::Reachability(url)) {
        case NetworkReachability::NotReachable: return NetworkKind::None;
        case NetworkReachability::ReachableViaCarrierDataNetwork: return NetworkKind::Carrier;
        case NetworkReachability::ReachableViaLocalAreaNetwork: return NetworkKind::LocalArea;
    }
    return NetworkKind::None;
}

void DeviceBridge::Vibrate(int milliseconds) {
    BridgeData& s = BridgeState();
    s.vibrations.fetch_add(1);
    Log::Info("device: vibrate " + std::to_string(milliseconds) + " ms");
    // The handler is copied under the lock and called after it is released. A handler that calls
    // back into this class, for example to vibrate again, would otherwise block on the mutex its
    // own thread holds.
    std::function<void(int)> shake;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (const auto* handler = shakeSlot.get()) shake = *handler;
    }
    if (shake) shake(milliseconds);
}

void DeviceBridge::RegisterShakeHandler(std::function<void(int)> handler) {
    BridgeData& s = BridgeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    shakeSlot.SetFallback(std::move(handler));
}

void DeviceBridge::SetShakeHandler(std::function<void(int)> handler) {
    BridgeData& s = BridgeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    shakeSlot.Install(std::move(handler));
}

int DeviceBridge::vibrationCount() { return BridgeState().vibrations.load(); }

void DeviceBridge::SetOverrides(Overrides o) {
    BridgeData& s = BridgeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overrides = std::move(o);
}

void DeviceBridge::ResetOverrides() { SetOverrides(Overrides{}); }

void DeviceBridge::ReloadIds() { VendorStoreReload(); }

}  // namespace engine::vendor
