#pragma once
// Building blocks of the pictures: skies, hills, water, plants, small details. Image space:
// y grows downward, (0, 0) is the top-left pixel.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/Draw.h"
#include "common/Image.h"
#include "common/Noise.h"
#include "common/Rng.h"

namespace gen::pic {

constexpr int W = 1042, H = 893;

// A noise function sampled on a coarse grid and interpolated: smooth noise at a fraction of the cost.
class NoiseField {
public:
    template <class Fn>
    NoiseField(int w, int h, int step, Fn&& fn) : step_(step), gw_(w / step + 2), gh_(h / step + 2), v_(gridSize(gw_, gh_)) {
        for (int j = 0; j < gh_; ++j)
            for (int i = 0; i < gw_; ++i) v_[gridIndex(i, j, gw_)] = fn(float(i * step), float(j * step));
    }
    float at(float x, float y) const {
        float fx = std::clamp(x / float(step_), 0.0f, float(gw_) - 1.001f), fy = std::clamp(y / float(step_), 0.0f, float(gh_) - 1.001f);
        int i = int(fx), j = int(fy);
        float u = fx - float(i), t = fy - float(j);
        const float* r0 = &v_[gridIndex(i, j, gw_)];
        const float* r1 = r0 + gw_;
        float a = r0[0] + (r0[1] - r0[0]) * u, b = r1[0] + (r1[1] - r1[0]) * u;
        return a + (b - a) * t;
    }

private:
    int step_, gw_, gh_;
    std::vector<float> v_;
};

// A wide glow of the sky around a point (usually low and to one side), so sky cells differ.
void skyGlow(Image& img, V2 c, float radius, RGB colour, float strength, float y1);
// Low-frequency light and shade over the whole picture.
void lightPatches(Image& img, float amount, uint32_t seed);

// Opaque vertical gradient over rows [y0, y1).
void vGradient(Image& img, float y0, float y1, RGB top, RGB bottom);
// Three-stop vertical gradient (mid at fraction m).
void vGradient3(Image& img, float y0, float y1, RGB top, RGB mid, RGB bottom, float m = 0.5f);
void sunGlow(Image& img, V2 c, float r, RGB core, RGB glow, float glowRadius, float glowStrength);
// Noise clouds between two rows; cover in 0..1 (more = cloudier).
void clouds(Image& img, float y0, float y1, RGB light, RGB shade, float cover, float scale, uint32_t seed,
            float opacity = 0.9f);
// Height line (row per column) from noise.
std::vector<float> skyline(float base, float amp, float freq, uint32_t seed, int octaves = 5, bool ridge = false);
// Fills everything below a height line with a gradient plus noise texture; the line is anti-aliased.
void fillBelow(Image& img, const std::vector<float>& h, RGB top, RGB bottom, float depth, float texture,
               uint32_t seed, float texScale = 0.03f);
// Mirrors rows above waterY into the water below with ripples and a tint.
void reflect(Image& img, float waterY, RGB tint, float tintAmount, float ripple, uint32_t seed);
void roundTree(Image& img, Rng& rng, V2 base, float height, RGB trunk, RGB leaf);
void pine(Image& img, V2 base, float height, RGB col, RGB snow = {}, float snowAmount = 0);
void bird(Image& img, V2 c, float size, RGB col, float flap = 0);
void smallFlower(Image& img, V2 c, float r, RGB petal, RGB centre, int petals, float ang);
void vignette(Image& img, float strength);
// Fields in perspective below a height line, coloured per field from a list.
void patchwork(Image& img, const std::vector<float>& h, const RGB* colours, int count, RGB haze, uint32_t seed);
// A soft diagonal tint, so mirror-symmetric layouts never give two look-alike cells.
void lightWash(Image& img, RGB warm, RGB cool, float amount, float angle);
void grain(Image& img, float amount, uint32_t seed);
// Where variant v (0..5) of a level sits within [lo, hi]: the six are spread over the range in an
// order that keeps neighbours in the list apart, so each picture of a level gets its own layout.
// `turn` picks another order, so two spread quantities of one picture do not move together.
inline float spreadOf(int v, float lo, float hi, int turn = 0) {
    static constexpr float order[6] = {0.0f, 0.8f, 0.4f, 1.0f, 0.2f, 0.6f};
    return lo + (hi - lo) * order[size_t((v + turn) % 6)];
}
// Which way variant v's land slopes: +1 rising to the left, -1 to the right. Variants next to each
// other in spreadOf's order slope opposite ways, so a small step in height still moves the layout.
inline float slopeOf(int v) { return v % 6 < 3 ? 1.0f : -1.0f; }
// Tilts a height line by `drop` pixels from one side to the other (positive: lower on the right).
inline void tilt(std::vector<float>& h, float drop) {
    for (size_t x = 0; x < h.size(); ++x) h[x] += drop * (float(x) / float(h.size()) - 0.5f);
}
// Mirrors the picture left to right.
void mirrorX(Image& img);
void stars(Image& img, Rng& rng, float y0, float y1, int count, float maxR, RGB col);

}  // namespace gen::pic
