#pragma once
// How a vibration shows on a screen without a motor: a short, decaying shake of the drawn frame.
// The device bridge's shake handler starts it (installed here as the default; a host may install
// its own); whoever draws the frame reads Offset() each frame and moves the picture by it.
#include "platform/core/Math.h"

class ScreenShake {
public:
    static constexpr float kAmplitude = 12.0f;  // screen pixels at the start
    static constexpr float kFrequency = 14.0f;  // Hz

    // Shakes for `milliseconds` of unscaled time from now (a new shake replaces a running one).
    static void Start(int milliseconds);
    static bool active();
    // Current displacement of the frame in screen pixels (zero when not shaking).
    static engine::Vec2 Offset();
    static void Stop();
};
