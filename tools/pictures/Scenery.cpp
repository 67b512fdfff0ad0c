/*
 * Paints skies, land, plants and finishing effects straight into an Image, each call on top of
 * what earlier calls left, so a scene has to be built from back to front. Land is described by a
 * height line, one row number per column: skyline makes it, and fillBelow or patchwork turns it
 * into ground. The gradients and reflect replace pixels, while lightPatches, vignette, lightWash
 * and grain rescale or offset the colours already there and so only affect what was painted before
 * them. Variation comes from the seed or Rng handed in; no state is kept between calls.
 */
#include "Scenery.h"

#include <algorithm>
#include <cmath>

namespace gen::pic {

// Each row is sampled at its centre: with y0 = 0 and y1 = 100, row 0 gets t = 0.005 and row 99
// gets 0.995. Rows are clipped to the image, an empty range paints nothing, and the divisor is at
// least 1 so a band thinner than a pixel cannot divide by zero.
void vGradient(Image& img, float y0, float y1, RGB top, RGB bottom) {
    int a = std::max(0, int(y0)), b = std::min(img.height(), int(std::ceil(y1)));
    for (int y = a; y < b; ++y) {
        RGB c = mix(top, bottom, clamp01((float(y) + 0.5f - y0) / std::max(1.0f, y1 - y0)));
        for (int x = 0; x < img.width(); ++x) img.at(x, y) = {c.r, c.g, c.b, 1};
    }
}

void vGradient3(Image& img, float y0, float y1, RGB top, RGB mid, RGB bottom, float m) {
    int a = std::max(0, int(y0)), b = std::min(img.height(), int(std::ceil(y1)));
    for (int y = a; y < b; ++y) {
        float t = clamp01((float(y) + 0.5f - y0) / std::max(1.0f, y1 - y0));
        // Each half eases on its own, so the colour changes slowest at the stops and the middle
        // one shows no crease. With m = 0.6, t = 0.3 is halfway from top to mid. Keep m below 1,
        // since the lower half divides by 1 - m.
        RGB c = t < m ? mix(top, mid, smoothstep(0, 1, t / m)) : mix(mid, bottom, smoothstep(0, 1, (t - m) / (1 - m)));
        for (int x = 0; x < img.width(); ++x) img.at(x, y) = {c.r, c.g, c.b, 1};
    }
}

// The halo goes down first so that the disc covers its brightest part. The halo weighs
// glowStrength at the centre, 0.37 of that at half of glowRadius and 0.02 at the full radius, so
// hardly anything is left to cut off there.
void sunGlow(Image& img, V2 c, float r, RGB core, RGB glow, float glowRadius, float glowStrength) {
    paint(img, circleBox(c, glowRadius), [&](V2 p) {
        float d = len(p - c) / glowRadius;
        float a = glowStrength * std::exp(-d * d * 4.0f);
        return std::pair{glow, a};
    });
    fillSdf(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c, r); }, core, 1.0f, 1.2f);
}

void clouds(Image& img, float y0, float y1, RGB light, RGB shade, float cover, float scale, uint32_t seed,
            float opacity) {
    int a = std::max(0, int(y0)), b = std::min(img.height(), int(y1));
    if (b <= a) return;
    // The noise runs 2.2 times faster down than across, which makes the clouds wider than tall.
    // Both fields start at row 0, not at y0, so they can be read with plain image coordinates.
    NoiseField top(img.width(), b + 16, 3, [&](float x, float y) { return fbm(x * scale, y * scale * 2.2f, seed, 5); });
    NoiseField under(img.width(), b + 16, 4, [&](float x, float y) { return fbm(x * scale, (y - 14) * scale * 2.2f, seed, 4); });
    for (int y = a; y < b; ++y) {
        // Fade the layer in and out so it has no hard top or bottom.
        float band = smoothstep(y0, y0 + (y1 - y0) * 0.25f, float(y)) * (1 - smoothstep(y1 - (y1 - y0) * 0.35f, y1, float(y)));
        for (int x = 0; x < img.width(); ++x) {
            float n = top.at(float(x), float(y));
            // A higher cover lowers the threshold window: cover 0 needs a rescaled noise of 0.45
            // to 0.75 for cloud to appear, cover 0.6 only 0.15 to 0.45.
            float v = smoothstep(0.45f - cover * 0.5f, 0.75f - cover * 0.5f, n * 0.5f + 0.5f) * band;
            if (v <= 0.003f) continue;
            // The second field is the same noise read 14 rows higher. Where the cloud above is
            // denser than here the pixel is an underside and goes to shade; equal values give
            // 0.35, and a lead of 0.26 gives full shade.
            float sh = clamp01((under.at(float(x), float(y)) - n) * 2.5f + 0.35f);
            img.blend(x, y, mix(light, shade, sh), v * opacity);
        }
    }
}

void skyGlow(Image& img, V2 c, float radius, RGB colour, float strength, float y1) {
    paint(img, {0, 0, float(img.width()), y1}, [&](V2 p) {
        float d = len(p - c) / radius;
        // The glow still has 22% of its strength at one radius, so it is faded out over the last
        // 40 rows before y1; otherwise the end of the painted box would show as a line.
        return std::pair{colour, strength * std::exp(-d * d * 1.5f) * (1 - smoothstep(y1 - 40, y1, p.y))};
    });
}

// One field scales all channels together, the other pushes red and blue in opposite directions, so
// patches turn warmer or cooler as well as lighter or darker. With amount 0.1 and both noises at
// 0.5, red is scaled by 1.134, green by 1.08 and blue by 1.026. Results are not clamped here.
void lightPatches(Image& img, float amount, uint32_t seed) {
    NoiseField f(img.width(), img.height(), 8, [&](float x, float y) { return fbm(x * 0.0035f, y * 0.0035f, seed, 3); });
    NoiseField g(img.width(), img.height(), 8, [&](float x, float y) { return fbm(x * 0.004f, y * 0.004f, seed + 99, 2); });
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            float k = 1 + amount * f.at(float(x), float(y)) * 1.6f;
            float w = amount * g.at(float(x), float(y));
            Px& p = img.at(x, y);
            p.r *= k * (1 + w); p.g *= k; p.b *= k * (1 - w);
        }
}

// The line is a one-dimensional cut through 2D noise and has W entries whatever the image size.
// Rows grow downward, so the noise is subtracted: base 400, amp 60 and noise 0.5 give row 370, a
// hill. The ridged noise is rescaled by * 2 - 1 to swing around base as the other does.
std::vector<float> skyline(float base, float amp, float freq, uint32_t seed, int octaves, bool ridge) {
    std::vector<float> h(W);
    for (int x = 0; x < W; ++x) {
        float n = ridge ? (ridged(float(x) * freq, 3.7f, seed, octaves) * 2 - 1) : fbm(float(x) * freq, 1.3f, seed, octaves);
        h[size_t(x)] = base - amp * n;
    }
    return h;
}

// Needs a non-empty line with an entry for each image column. The gradient starts at the line
// itself and reaches the bottom colour depth rows lower, even where the line lies above the
// picture.
void fillBelow(Image& img, const std::vector<float>& h, RGB top, RGB bottom, float depth, float texture,
               uint32_t seed, float texScale) {
    float minH = *std::min_element(h.begin(), h.end());
    int y0all = std::max(0, int(minH));
    // The grid begins at the highest point of the line to save work above it. The offset is added
    // back inside, which ties the texture to image rows rather than to the line.
    NoiseField tex(img.width(), img.height() - y0all + 8, 4, [&](float x, float y) {
        return texture > 0 ? fbm(x * texScale, (y + float(y0all)) * texScale * 1.6f, seed, 4) : 0.0f;
    });
    for (int x = 0; x < img.width(); ++x) {
        const float hx = h[size_t(x)];
        int y0 = std::max(0, int(std::floor(hx)));
        for (int y = y0; y < img.height(); ++y) {
            // Share of the pixel lying under the line: for hx = 10.3, row 10 is covered by 0.7 and
            // row 11 fully.
            float cov = clamp01(float(y) + 1.0f - hx);
            if (cov <= 0) continue;
            float t = clamp01((float(y) - hx) / depth);
            RGB c = mix(top, bottom, t);
            if (texture > 0) c = c * (1 + texture * tex.at(float(x), float(y - y0all)));
            img.blend(x, y, c, cov);
        }
    }
}

// Mirrors what has been painted so far, so the shore and its trees must come before this call and
// anything floating on the water after it. Each row from waterY to the bottom edge is overwritten,
// whatever stood there.
void reflect(Image& img, float waterY, RGB tint, float tintAmount, float ripple, uint32_t seed) {
    Image src = img;
    int y0 = std::max(0, int(waterY));
    int rows = img.height() - y0 + 4;
    NoiseField ripples(img.width(), rows, 2, [&](float x, float y) { return gradNoise(x * 0.01f, y * 0.12f, seed); });
    NoiseField streaks(img.width(), rows, 2, [&](float x, float y) { return gradNoise(x * 0.004f, y * 0.35f, seed + 7); });
    for (int y = y0; y < img.height(); ++y) {
        float dy = float(y) - waterY;
        for (int x = 0; x < img.width(); ++x) {
            // The sideways shift grows with distance from the shore. At dy = 100, ripple 5 and
            // noise 0.5 it is 5 * 0.5 * 1.3 = 3.25 pixels.
            float wob = ripples.at(float(x), dy) * ripple * (0.3f + dy * 0.01f);
            int sx = std::clamp(int(float(x) + wob), 0, img.width() - 1);
            // With waterY = 500, row 600 reads row 409: the factor 0.9 stretches the reflection a
            // little. Rows that would reach above the picture repeat row 0.
            int sy = std::clamp(int(waterY - dy * 0.9f - 1), 0, img.height() - 1);
            RGB c = src.rgb(sx, sy);
            float streak = streaks.at(float(x), dy);
            c = mix(c, tint, clamp01(tintAmount + dy * 0.0006f)) * (0.92f + 0.1f * streak);
            img.at(x, y) = {c.r, c.g, c.b, 1};
        }
    }
}

// The trunk narrows to 60% of its foot width and ends at 55% of the height, inside the crown
// centred at 68%. The crown is seven overlapping discs scattered from rng, each lighter at the top
// and slightly darker to the right, so every tree moves the generator on.
void roundTree(Image& img, Rng& rng, V2 base, float height, RGB trunk, RGB leaf) {
    float tw = height * 0.07f;
    V2 top{base.x, base.y - height * 0.55f};
    fillSdf(img, {base.x - tw, top.y, base.x + tw, base.y},
            [&](V2 p) { return sdBox(p, {base.x, (base.y + top.y) / 2}, {tw * (0.6f + 0.4f * (p.y - top.y) / (base.y - top.y)), (base.y - top.y) / 2}); },
            trunk);
    float cr = height * 0.32f;
    V2 cc{base.x, base.y - height * 0.68f};
    int blobs = 7;
    for (int i = 0; i < blobs; ++i) {
        float a = rng.uniform(0, 6.283f), d = rng.uniform(0, cr * 0.55f);
        V2 c{cc.x + std::cos(a) * d, cc.y + std::sin(a) * d * 0.8f};
        float r = cr * rng.uniform(0.5f, 0.75f);
        RGB col = leaf * rng.uniform(0.85f, 1.1f);
        fillSdfFn(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c, r); },
                  [&](V2 p) { return col * (1.12f - 0.35f * clamp01((p.y - c.y + r) / (2 * r)) - 0.1f * clamp01((p.x - c.x) / r)); });
    }
}

void pine(Image& img, V2 base, float height, RGB col, RGB snow, float snowAmount) {
    float w = height * 0.36f;
    fillSdf(img, {base.x - w * 0.1f, base.y - height * 0.2f, base.x + w * 0.1f, base.y},
            [&](V2 p) { return sdBox(p, {base.x, base.y - height * 0.1f}, {w * 0.08f, height * 0.1f}); }, col * 0.6f);
    for (int k = 0; k < 3; ++k) {
        // The tiers span 12 to 62%, 39 to 89% and 66 to 100% of the height, each narrower than the
        // one below. Painting upward lets each tier overlap the tip of the last.
        float t0 = 0.12f + 0.27f * float(k), t1 = t0 + 0.5f;
        float yb = base.y - height * t0, yt = base.y - height * std::min(t1, 1.0f);
        float hw = w * (1.0f - 0.25f * float(k));
        std::vector<V2> tri{{base.x - hw, yb}, {base.x + hw, yb}, {base.x, yt}};
        fillSdfFn(img, boxOf(tri, 1), [&](V2 p) { return sdPolygon(tri, p); },
                  [&](V2 p) {
                      RGB c = col * (1.0f - 0.25f * clamp01((p.x - base.x) / hw));
                      if (snowAmount > 0) {
                          // Snow settles toward the tip of each tier and reaches lower as
                          // snowAmount grows: at 0.7 it begins 40% of the way up and is complete
                          // at 65%. The last four rows of a tier get an extra rim.
                          float s = smoothstep(0.75f, 1.0f, (yb - p.y) / (yb - yt) + 0.5f * snowAmount) * snowAmount;
                          c = mix(c, snow, clamp01(s + (p.y > yb - 4 ? snowAmount * 0.7f : 0)));
                      }
                      return c;
                  });
    }
}

void bird(Image& img, V2 c, float s, RGB col, float flap) {
    std::vector<V2> l, r;
    for (int i = 0; i <= 8; ++i) {
        float t = float(i) / 8;
        // Negative is up: the wing arches from the body and its tip ends 0.25 s below it. The same
        // height serves both sides, so the wings stay symmetric.
        float y = -std::sin(t * 3.14159f) * s * (0.35f + flap) + t * t * s * 0.25f;
        l.push_back({c.x - t * s, c.y + y});
        r.push_back({c.x + t * s, c.y + y});
    }
    float th = std::max(0.9f, s * 0.09f);
    Box b{c.x - s - 2, c.y - s, c.x + s + 2, c.y + s};
    fillSdf(img, b, [&](V2 p) { return std::min(sdPolyline(l, p), sdPolyline(r, p)) - th; }, col);
}

// Petals reach from 0.05 r to 1.05 r, evenly turned from ang; the centre is painted last to hide
// where they meet. With no petals only the centre remains.
void smallFlower(Image& img, V2 c, float r, RGB petal, RGB centre, int petals, float ang) {
    for (int i = 0; i < petals; ++i) {
        float a = ang + float(i) * 6.2831853f / float(petals);
        V2 pc{c.x + std::cos(a) * r * 0.55f, c.y + std::sin(a) * r * 0.55f};
        fillSdf(img, circleBox(pc, r * 0.6f), [&](V2 p) { return sdEllipse(p, pc, {r * 0.5f, r * 0.28f}, a); }, petal);
    }
    fillSdf(img, circleBox(c, r * 0.3f), [&](V2 p) { return sdCircle(p, c, r * 0.25f); }, centre);
}

void patchwork(Image& img, const std::vector<float>& h, const RGB* colours, int count, RGB haze, uint32_t seed) {
    for (int x = 0; x < img.width(); ++x)
        for (int y = std::max(0, int(h[size_t(x)])); y < img.height(); ++y) {
            float cov = clamp01(float(y) + 1 - h[size_t(x)]);
            float d = float(y) - h[size_t(x)];
            // Perspective by division: a field is 90 pixels wide at the height line and 180 at 50
            // rows below it. The noise bends the borders so that they are not ruled lines.
            float u = (float(x) - float(img.width()) * 0.5f) / (1 + d * 0.02f) + 40 * gradNoise(float(x) * 0.003f, d * 0.01f, seed);
            // The square root makes the rows of fields deeper toward the viewer, with borders at
            // about 0.4, 1.6, 3.5 and 6.3 rows below the line.
            int fx = int(std::floor(u / 90)), fy = int(std::floor(std::sqrt(d) * 1.6f));
            float fu = u / 90 - float(fx);
            // The hash depends only on the field's cell, so all its pixels agree on one colour.
            // count must not be 0.
            RGB c = colours[hash3(fx, fy, seed) % uint32_t(count)];
            // Furrows in some fields.
            if (hash3(fx, fy, seed + 1) & 1) c = c * (0.93f + 0.07f * std::sin(fu * 40));
            c = mix(c, haze, 0.45f * std::exp(-d / 40));
            img.blend(x, y, c, cov);
        }
}

void vignette(Image& img, float strength) {
    float cx = float(img.width()) * 0.5f, cy = float(img.height()) * 0.5f;
    // Scales the squared distance to 1 in the corner. Darkening begins at 0.25, which is half the
    // way out; on a 1042 x 893 picture the middle of the left edge gets about 0.4 of the strength.
    float norm = 1.0f / (cx * cx + cy * cy);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            float dx = float(x) - cx, dy = float(y) - cy;
            float k = 1 - strength * smoothstep(0.25f, 1.0f, (dx * dx + dy * dy) * norm);
            Px& p = img.at(x, y);
            p.r *= k; p.g *= k; p.b *= k;
        }
}

// ext is the picture's extent along the angle, so t runs from 0 in one corner to 1 in the opposite
// one. Tints are doubled, which makes 0.5 neutral: a tint channel of 0.8 at amount 0.1 scales that
// channel by 1.06.
void lightWash(Image& img, RGB warm, RGB cool, float amount, float angle) {
    V2 d{std::cos(angle), std::sin(angle)};
    float ext = std::fabs(d.x) * float(img.width()) + std::fabs(d.y) * float(img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            float t = clamp01(0.5f + dot({float(x) - float(img.width()) * 0.5f, float(y) - float(img.height()) * 0.5f}, d) / ext);
            RGB tint = mix(warm, cool, t);
            Px& p = img.at(x, y);
            p.r = lerp(p.r, p.r * tint.r * 2, amount);
            p.g = lerp(p.g, p.g * tint.g * 2, amount);
            p.b = lerp(p.b, p.b * tint.b * 2, amount);
        }
}

void grain(Image& img, float amount, uint32_t seed) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // One offset for all three channels changes brightness without adding coloured specks.
            float n = (hashUnit(x, y, seed) - 0.5f) * amount;
            Px& p = img.at(x, y);
            p.r += n; p.g += n; p.b += n;
        }
}

void stars(Image& img, Rng& rng, float y0, float y1, int count, float maxR, RGB col) {
    for (int i = 0; i < count; ++i) {
        V2 c{rng.uniform(0, float(img.width())), rng.uniform(y0, y1)};
        // Squaring the random value makes small stars common and large ones rare: 0.5 gives only a
        // quarter of maxR. Stars also dim toward y1, down to 40% of their strength, so y1 must
        // differ from y0.
        float r = maxR * std::pow(rng.uniform(0.05f, 1.0f), 2.0f) + 0.4f;
        float a = rng.uniform(0.35f, 1.0f) * (1 - 0.6f * clamp01((c.y - y0) / (y1 - y0)));
        paint(img, circleBox(c, r * 4), [&](V2 p) {
            float d = len(p - c);
            return std::pair{col, a * (std::exp(-d * d / (r * r)) + 0.25f * std::exp(-d / (r * 2.5f)))};
        });
    }
}

void mirrorX(Image& img) {
    const int w = img.width();
    // Stops at half the width, because going further would swap the pairs back. The middle column
    // of an odd width stays put.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < w / 2; ++x) std::swap(img.at(x, y), img.at(w - 1 - x, y));
}

}  // namespace gen::pic
