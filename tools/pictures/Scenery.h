#pragma once
// Building blocks of the pictures: skies, hills, water, plants, small details. Image space:
// y grows downward, (0, 0) is the top-left pixel.
#include <cstdint>
#include <vector>

#include "common/Draw.h"
#include "common/Image.h"
#include "common/Noise.h"
#include "common/Rng.h"

namespace gen::pic {

constexpr int W = 1042, H = 893;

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
// A soft diagonal tint, so mirror-symmetric layouts never give two look-alike cells.
void lightWash(Image& img, RGB warm, RGB cool, float amount, float angle);
void grain(Image& img, float amount, uint32_t seed);
void stars(Image& img, Rng& rng, float y0, float y1, int count, float maxR, RGB col);

}  // namespace gen::pic
