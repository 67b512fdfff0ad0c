#pragma once
// Stand-in for the phone's device bridge: identifiers, model and OS texts, network kind and
// vibration. Identifiers that a phone keeps for the device (engine device id, advertising id,
// the "android_id" stand-in) are generated once and kept in a small file of the data folder, so
// they are stable across runs. The network kind is that of the route to the remote services
// (NetConfig). Thread-safe.
#include <functional>
#include <optional>
#include <string>

namespace engine::vendor {

enum class NetworkKind { None = 0, LocalArea = 1, Carrier = 2 };

class DeviceBridge {
public:
    // Values tests (or a developer) force instead of the real ones; a `fail...` flag makes the
    // matching lookup throw, as the phone's bridge does when the call is refused.
    struct Overrides {
        std::optional<std::string> deviceUniqueId, model, deviceName, operatingSystem;
        std::optional<std::string> advertisingId, appVersion, androidId;
        std::optional<NetworkKind> network;
        bool failAdvertisingId = false, failAppVersion = false, failAndroidId = false;
    };

    static std::string PackageIdentifier();
    // The engine's unique id of this device (32 lowercase hex).
    static std::string DeviceUniqueId();
    static std::string Model();
    static std::string DeviceName();
    static std::string OperatingSystem();
    // The app's Android support operations; they throw std::runtime_error when refused.
    static std::string GetAdvertisingId();  // a UUID, generated once
    static std::string GetAppVersion();
    // The secure setting "android_id" (16 lowercase hex); throws when refused.
    static std::string GetAndroidId();
    static NetworkKind Network();

    // Logs the vibration and lets the window shake (see SetShakeHandler).
    static void Vibrate(int milliseconds);
    // The display registers how it shows a vibration (kept for the process); none in headless
    // tests. A handler set for one engine run (tests) goes ahead of it; an empty one gives it back.
    static void RegisterShakeHandler(std::function<void(int milliseconds)> handler);
    static void SetShakeHandler(std::function<void(int milliseconds)> handler);
    static int vibrationCount();

    // Overrides last until Engine::Shutdown.
    static void SetOverrides(Overrides o);
    static void ResetOverrides();
    // Forgets cached identifiers (the file stays); the next lookup reads the data folder again.
    static void ReloadIds();
};

}  // namespace engine::vendor
