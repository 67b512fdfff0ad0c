/*
 * Keeps one shake as a start time and a length, and works out the frame's displacement from the
 * unscaled clock whenever it is asked, so nothing has to tick or clean up when a shake runs out.
 * The install function connects it to the device bridge, the display and engine shutdown.
 */
#include "services/ScreenShake.h"
#include "services/ServicesLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Display.h"
#include "platform/vendor/DeviceBridge.h"

namespace {
double g_start = 0;
double g_length = 0;  // seconds; 0 = not shaking


double Elapsed() { return engine::Time::unscaledTime() - g_start; }
}  // namespace

void InstallScreenShakeHooks() {
    engine::vendor::DeviceBridge::RegisterShakeHandler([](int ms) { ScreenShake::Start(ms); });
    engine::Display::RegisterFrameOffsetProvider([] { return ScreenShake::Offset(); });
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { ScreenShake::Stop(); });
}

void ScreenShake::Start(int milliseconds) {
    if (milliseconds <= 0) return;
    g_start = engine::Time::unscaledTime();
    g_length = milliseconds / 1000.0;
}

void ScreenShake::Stop() { g_length = 0; }

bool ScreenShake::active() { return g_length > 0 && Elapsed() < g_length; }

engine::Vec2 ScreenShake::Offset() {
    if (!active()) return {};
    // A clock reading earlier than the start would push fade above 1; the clamp holds the swing at
    // kAmplitude.
    const double t = std::max(0.0, Elapsed());
    // Falls linearly from 1 to 0: at t = 0.1 of a 200 ms shake it is 0.5, so x swings at most 6
    // pixels.
    const double fade = 1.0 - t / g_length;
    const double phase = 2.0 * 3.14159265358979323846 * kFrequency * t;
    // Starts at full swing so even a one-frame shake shows.
    return {static_cast<float>(kAmplitude * fade * std::cos(phase)),
            static_cast<float>(0.5 * kAmplitude * fade * std::sin(phase * 1.3))};
}
