#pragma once
// The SDK's random draws (reward amounts, rate gates). Seedable so tests are repeatable.
#include <cstdint>

namespace KovNS {

class KovRandom {
public:
    // Uniform in [a, b], both ends possible.
    static float Range(float a, float b);
    // Uniform integer in [lo, hi).
    static int RangeInt(int lo, int hi);
    static void Seed(uint32_t seed);
};

}  // namespace KovNS
