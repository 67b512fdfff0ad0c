#include "redeem_sdk/KovRandom.h"

#include <algorithm>
#include <random>

namespace KovNS {

namespace {
std::mt19937& Gen() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
}  // namespace

float KovRandom::Range(float a, float b) {
    float lo = std::min(a, b), hi = std::max(a, b);
    // Integer draw over the closed unit interval, so both ends can come out.
    double u = static_cast<double>(Gen()()) / static_cast<double>(std::mt19937::max());
    float v = static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * u);
    return std::clamp(v, lo, hi);
}

int KovRandom::RangeInt(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(Gen());
}

void KovRandom::Seed(uint32_t seed) { Gen().seed(seed); }

}  // namespace KovNS
