/*
 * Holds the vibration switch in memory, stores changes made through SetIsOn, and passes vibrations
 * to the device bridge while the switch is on. The instance reads the store when it is built and
 * is discarded at engine shutdown, so a reference from Instance() must not be kept across that.
 */
#include "services/Visrator.h"
#include "services/ServicesLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/vendor/DeviceBridge.h"

using engine::Settings;

namespace {
std::unique_ptr<Visrator>& Slot() {
    static std::unique_ptr<Visrator> s;
    return s;
}
}  // namespace

void InstallVisratorHooks() {
    // The store may be swapped under us (engine shutdown in tests, a restart): read it again then.
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { Slot().reset(); });
}

Visrator& Visrator::Instance() {
    if (!Slot()) Slot().reset(new Visrator());
    return *Slot();
}

Visrator::Visrator() {
    // Without the first-launch marker, the marker and the switch are both stored as 1. On later
    // launches a missing switch value reads as 0, which means off.
    if (Settings::GetInt(firstLaunchKey, 0) != 0) {
        Visrator_IsOn = Settings::GetInt(visratorIsOnKey, 0) == 1;
    } else {
        Settings::SetInt(firstLaunchKey, 1);
        Settings::SetInt(visratorIsOnKey, 1);
        Visrator_IsOn = true;
    }
}

void Visrator::SetIsOn(bool on) {
    Visrator_IsOn = on;
    Settings::SetInt(visratorIsOnKey, on ? 1 : 0);
}

void Visrator::PlatformVibrator() {
    if (!Visrator_IsOn) return;
    engine::vendor::DeviceBridge::Vibrate(kDefaultMilliseconds);
}

int64_t Visrator::PluginDuration(float Intensity) {
    // An intensity of 0.5 gives 30; 0.03 gives 1.8, which is cut to 1.
    const double v = static_cast<double>(Intensity) * 60.0;
    if (!std::isfinite(v)) return 0;
    // The int64_t maximum rounds up to 2^63 as a double, a value that no longer fits, so the test
    // must be >= and not >.
    if (v >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);  // truncates toward zero
}

void Visrator::SetVibrator(float Intensity) {
    if (!Visrator_IsOn) return;
    const int64_t duration = PluginDuration(Intensity);
    // No Android classes here: the plugin call is logged and shown as a vibration of that length.
    engine::Log::Info("Visrator: com.example.vibrate.VibratorTool.setVibrator(activity, " +
                      std::to_string(duration) + ")");
    // Zero and negative durations are logged but start no vibration; long ones are capped at what
    // an int holds.
    if (duration > 0)
        engine::vendor::DeviceBridge::Vibrate(
            static_cast<int>(std::min<int64_t>(duration, std::numeric_limits<int>::max())));
}
