#pragma once
// Small helpers shared by the effect components.
#include <cstdint>

namespace engine::fx {

constexpr float kTau = 6.28318531f;

// Deterministic value in [0, 1) per (seed, index, channel): effects look the same every run.
inline float Jitter(int seed, int index, int channel) {
    uint32_t x = uint32_t(seed) * 0x9E3779B9u ^ uint32_t(index) * 0x85EBCA6Bu ^ uint32_t(channel) * 0xC2B2AE35u;
    x ^= x >> 16; x *= 0x7feb352dU; x ^= x >> 15; x *= 0x846ca68bU; x ^= x >> 16;
    return float(x >> 8) * (1.0f / 16777216.0f);
}

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smooth(float a, float b, float x) {
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

}  // namespace engine::fx
