// Fractal art: Mandelbrot views and Julia sets with smooth (continuous) colouring.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Scenery.h"
#include "Themes.h"

namespace gen::pic {

namespace {

// Coefficients handed to cosPalette in this order, with one value for each colour channel.
struct PaletteCos {
    RGB a, b, c, d;
};
// drawMandelbrot picks entry v and drawJulia entry (v + 3) % 8, so for v = 0..5 they use 0 to 5
// and 3, 4, 5, 6, 7, 0. Reordering the table recolours both groups.
const PaletteCos kPalettes[8] = {
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0.0f, 0.10f, 0.20f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0.30f, 0.20f, 0.20f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 0.5f}, {0.80f, 0.90f, 0.30f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 0.7f, 0.4f}, {0.0f, 0.15f, 0.20f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {2, 1, 0}, {0.50f, 0.20f, 0.25f}},
    {{0.8f, 0.5f, 0.4f}, {0.2f, 0.4f, 0.2f}, {2, 1, 1}, {0.0f, 0.25f, 0.25f}},
    {{0.55f, 0.45f, 0.6f}, {0.45f, 0.4f, 0.4f}, {1, 1, 1}, {0.6f, 0.45f, 0.3f}},
    {{0.5f, 0.6f, 0.55f}, {0.5f, 0.4f, 0.45f}, {1, 1, 1}, {0.15f, 0.35f, 0.55f}}};

// Colour of one sample: smooth iteration count through a cosine palette; inside = deep tone.
RGB escapeColour(double zr, double zi, double cr, double ci, int maxIter, const PaletteCos& p, float freq, float phase, RGB inside) {
    // The same loop serves both sets: Mandelbrot starts z at 0 and passes the pixel as c, Julia
    // starts z at the pixel and keeps c fixed.
    int n = 0;
    double r2 = 0, pr = zr, pi = zi;
    for (; n < maxIter; ++n) {
        double zr2 = zr * zr, zi2 = zi * zi;
        r2 = zr2 + zi2;
        if (r2 > 256.0) break;
        zi = 2 * zr * zi + ci;
        zr = zr2 - zi2 + cr;
        // Orbits that return to an earlier point are inside: stop early instead of running to maxIter.
        if ((n & 31) == 31) {
            // The orbit is compared with its position 32 steps earlier, so cycles whose length
            // divides 32 are caught. Others simply run to maxIter and end in the same inside
            // colour.
            if (std::fabs(zr - pr) < 1e-11 && std::fabs(zi - pi) < 1e-11) { n = maxIter; break; }
            pr = zr;
            pi = zi;
        }
    }
    if (n >= maxIter) return inside;
    // Turns the step count into a continuous one, which removes colour bands. Leaving at step n
    // with r2 = 256 gives n - 1 and with r2 = 65536 gives n - 2, the value step n - 1 has at 256.
    // Views must stay close to the set: a start already past the limit leaves at n = 0 with mu
    // below -1, outside the logarithm's range.
    double mu = double(n) + 1 - std::log2(std::log2(r2) * 0.5);
    float t = float(std::log(mu + 1.0)) * freq + phase;
    RGB c = cosPalette(t, p.a, p.b, p.c, p.d);
    // Darken toward the slow-escaping edge for depth.
    float glow = clamp01(float(mu) / float(maxIter) * 6);
    return c * (0.55f + 0.45f * (1 - glow * 0.5f));
}

// Samples pixel corners, averages them, and adds extra samples where the corners disagree.
void renderAdaptive(Image& img, const std::function<RGB(double, double)>& sample, double cx, double cy, double width) {
    // One scale for both axes keeps shapes undistorted; width spans W pixels. The loops use W and
    // H rather than the image's own size, so img must be at least that large.
    double scale = width / W;
    auto at = [&](double px, double py) { return sample(cx + (px - W * 0.5) * scale, cy + (py - H * 0.5) * scale); };
    // Neighbouring pixels share corners, so the four-sample average costs little more than one
    // sample per pixel.
    std::vector<RGB> corners(size_t(W + 1) * (H + 1));
    for (int y = 0; y <= H; ++y)
        for (int x = 0; x <= W; ++x) corners[gridIndex(x, y, W + 1)] = at(x, y);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            RGB a = corners[gridIndex(x, y, W + 1)], b = corners[gridIndex(x + 1, y, W + 1)];
            RGB c = corners[gridIndex(x, y + 1, W + 1)], d = corners[gridIndex(x + 1, y + 1, W + 1)];
            RGB m = (a + b + c + d) * 0.25f;
            // Compares both diagonals, so a sharp edge in either direction triggers the extra
            // samples.
            float spread = std::fabs(luma(a) - luma(d)) + std::fabs(luma(b) - luma(c));
            RGB out = m;
            if (spread > 0.45f) {
                // m * 4 restores the sum of the corners. They count once and the four inner
                // samples twice, 4 + 8 = 12, hence the division by 12.
                RGB s = m * 4;
                static const float off[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
                for (auto& o : off) s = s + at(float(x) + o[0], float(y) + o[1]) * 2;
                out = s * (1.0f / 12);
            }
            img.at(x, y) = {out.r, out.g, out.b, 1};
        }
}

}  // namespace

// v indexes both tables and must be 0 to 5. freq and phase are drawn once per picture, so all its
// pixels share one colouring.
void drawMandelbrot(Image& img, Rng& rng, int v) {
    struct View { double x, y, w; int iter; };
    static const View views[6] = {{-1.211054, 0.173854, 0.00302, 350}, {-0.058883, 0.827872, 0.00535, 350}, {-1.188629, 0.18945, 0.02, 300},
                                  {0.185362, 0.584302, 0.01546, 300}, {-1.058792, 0.263312, 0.00373, 350}, {0.052348, 0.67116, 0.006, 350}};
    const View& vw = views[v];
    const PaletteCos& p = kPalettes[v];
    float freq = rng.uniform(1.2f, 2.2f), phase = rng.uniform(0, 1);
    // Takes the inside tone from the picture's own palette, half a unit further on, and darkens it
    // to 12%.
    RGB inside = cosPalette(phase + 0.5f, p.a, p.b, p.c, p.d) * 0.12f;
    renderAdaptive(img, [&](double x, double y) { return escapeColour(0, 0, x, y, vw.iter, p, freq, phase, inside); }, vw.x, vw.y, vw.w);
    // Flipping comes before the wash, so the tint's direction stays as drawn from rng.
    if (v % 2) mirrorX(img);  // spirals of the other hand
    lightWash(img, hex(0xFFE8D0), hex(0xC8D0FF), 0.1f, rng.uniform(0, 6.28f));
}

// Here the pixel is the starting z and the table's cr and ci stay fixed, with 220 steps for all
// views. v must be 0 to 5.
void drawJulia(Image& img, Rng& rng, int v) {
    struct View { double cr, ci, x, y, w; };
    static const View views[6] = {{-0.8, 0.156, 0.35, 0.18, 1.6},     {-0.7269, 0.1889, -0.42, 0.12, 1.3}, {0.285, 0.01, 0.22, -0.35, 1.1},
                                  {-0.4, 0.6, -0.25, 0.28, 1.4},      {-0.835, -0.2321, 0.5, -0.1, 1.5},   {0.355, 0.355, -0.15, -0.2, 1.2}};
    const View& vw = views[v];
    const PaletteCos& p = kPalettes[(v + 3) % 8];
    float freq = rng.uniform(1.4f, 2.4f), phase = rng.uniform(0, 1);
    RGB inside = cosPalette(phase + 0.3f, p.a, p.b, p.c, p.d) * 0.25f;
    renderAdaptive(img, [&](double x, double y) { return escapeColour(x, y, vw.cr, vw.ci, 220, p, freq, phase, inside); }, vw.x, vw.y, vw.w);
    // A hue sweep so the set's point symmetry never repeats a cell.
    lightWash(img, hex(0xFFD8A8), hex(0xA8C8FF), 0.18f, rng.uniform(0, 6.28f));
}

}  // namespace gen::pic
