/*
 * Builds smooth random fields from hashed lattice gradients. gradNoise gives one layer, and fbm
 * and ridged add layers of rising frequency and falling weight, then divide by the total weight so
 * the range does not grow with the octave count.
 */
#pragma once
// Gradient noise on an integer-hashed lattice (deterministic, seedable) and fractal sums.
#include <cmath>
#include <cstdint>

#include "Rng.h"

namespace gen {

inline float gradNoise(float x, float y, uint32_t seed) {
    // floor, unlike a plain cast, rounds down below zero too, so cells stay even across the axes:
    // -0.25 lies in cell -1 at fraction 0.75.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    // 16 fixed gradient directions: exact and identical on every machine.
    static constexpr float kDir[16][2] = {
        {1, 0}, {0.92388f, 0.38268f}, {0.70711f, 0.70711f}, {0.38268f, 0.92388f},
        {0, 1}, {-0.38268f, 0.92388f}, {-0.70711f, 0.70711f}, {-0.92388f, 0.38268f},
        {-1, 0}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
        {0, -1}, {0.38268f, -0.92388f}, {0.70711f, -0.70711f}, {0.92388f, -0.38268f}};
    auto g = [seed](int i, int j, float dx, float dy) {
        const float* d = kDir[hash3(i, j, seed) & 15];
        return d[0] * dx + d[1] * dy;
    };
    // This fade has zero first and second derivatives at 0 and 1, so cell borders leave no visible
    // creases.
    float u = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    float v = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    float n00 = g(xi, yi, fx, fy), n10 = g(xi + 1, yi, fx - 1, fy);
    float n01 = g(xi, yi + 1, fx, fy - 1), n11 = g(xi + 1, yi + 1, fx - 1, fy - 1);
    float nx0 = n00 + (n10 - n00) * u, nx1 = n01 + (n11 - n01) * u;
    // At a cell centre with all four gradients pointing to it, each term is 0.7071, and the factor
    // scales that to 1.
    return (nx0 + (nx1 - nx0) * v) * 1.4142f;  // about [-1, 1]
}

// Fractal sum, roughly in [-1, 1].
inline float fbm(float x, float y, uint32_t seed, int octaves = 5, float gain = 0.5f) {
    float s = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        s += amp * gradNoise(x, y, seed + uint32_t(o) * 1013u);
        norm += amp;
        amp *= gain;
        // The noise is zero at lattice points; the shift and uneven factor keep those zeros from
        // lining up across octaves.
        x = x * 2.03f + 17.1f;
        y = y * 2.03f - 9.7f;
    }
    return s / norm;
}

// Ridged fractal in [0, 1] (mountain crests).
inline float ridged(float x, float y, uint32_t seed, int octaves = 5) {
    float s = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Zero crossings of the noise become crests of height 1, and squaring narrows them: noise
        // 0.5 gives 0.25.
        float n = 1 - std::fabs(gradNoise(x, y, seed + uint32_t(o) * 7919u));
        s += amp * n * n;
        norm += amp;
        amp *= 0.5f;
        x *= 2.07f;
        y *= 2.07f;
    }
    return s / norm;
}

}  // namespace gen
