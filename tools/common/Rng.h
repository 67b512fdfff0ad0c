#pragma once
// Deterministic random numbers: the same seed gives the same content on every machine
// (std distributions are implementation-defined, so none are used).
#include <cstdint>

namespace gen {

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    float uniform(float a, float b) { return a + float(unit()) * (b - a); }
    // Uniform integer in [a, b] inclusive.
    int range(int a, int b) { return a + int(next() % uint64_t(b - a + 1)); }
    bool chance(float p) { return unit() < p; }
    float sign() { return (next() & 1) ? 1.0f : -1.0f; }
    Rng fork(uint64_t salt) { return Rng(next() ^ (salt * 0xD1B54A32D192ED03ull)); }

private:
    uint64_t s_;
};

// Stateless hash for lattice noise and per-item variation.
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352dU; x ^= x >> 15; x *= 0x846ca68bU; x ^= x >> 16;
    return x;
}
inline uint32_t hash3(int a, int b, uint32_t seed) {
    return hash32(uint32_t(a) * 0x8da6b343U ^ hash32(uint32_t(b) * 0xd8163841U ^ seed));
}
inline float hashUnit(int a, int b, uint32_t seed) { return float(hash3(a, b, seed) >> 8) * (1.0f / 16777216.0f); }

}  // namespace gen
