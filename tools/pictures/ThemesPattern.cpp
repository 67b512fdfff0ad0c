// Patterns: stained glass, quilts, mosaics, mandalas, abstract art.
#include <algorithm>
#include <cmath>

#include "Scenery.h"
#include "Themes.h"

namespace gen::pic {

namespace {

// Paints pictures built from repeated shapes, with a random generator and a variant number v as
// the input. Some patterns work out every pixel in one pass from a distance, a cell number or an
// angle, while others lay shapes over a ground, so there the later shape wins. v indexes tables of
// six entries directly and must stay in 0 to 5. The numbers are drawn from rng in a fixed order,
// and the caller goes on drawing from the same generator afterwards, so an added, dropped or moved
// draw changes both the picture and its finish. Noise and hashes take a 32-bit seed, cut from one
// draw, and then leave the generator alone.
uint32_t seedOf(Rng& rng) { return uint32_t(rng.next()); }

// Code below wraps indices with a literal 6, so the array length and those remainders have to
// change together.
struct Palette {
    RGB c[6];
};

// Shared by the stained glass, which uses entry v, and the mosaic, which uses entry (v + 2) % 6,
// so the same variant gets different colours in the two.
const Palette kJewel[6] = {
    {{hex(0xC1121F), hex(0x003F88), hex(0xFFC300), hex(0x2D6A4F), hex(0x7B2CBF), hex(0xF77F00)}},
    {{hex(0x0077B6), hex(0x00B4D8), hex(0x90E0EF), hex(0xFFB703), hex(0xFB8500), hex(0x023E8A)}},
    {{hex(0x9D0208), hex(0xDC2F02), hex(0xF48C06), hex(0xFFBA08), hex(0x6A040F), hex(0x370617)}},
    {{hex(0x2B9348), hex(0x55A630), hex(0xAACC00), hex(0x007F5F), hex(0xFFDD00), hex(0x4361EE)}},
    {{hex(0x7209B7), hex(0xB5179E), hex(0xF72585), hex(0x4361EE), hex(0x4CC9F0), hex(0x3A0CA3)}},
    {{hex(0xE63946), hex(0xF1FAEE), hex(0xA8DADC), hex(0x457B9D), hex(0x1D3557), hex(0xFFB4A2)}}};

}  // namespace

void drawStainedGlass(Image& img, Rng& rng, int v) {
    const Palette& pal = kJewel[v];
    struct Seed { V2 p; RGB c; };
    std::vector<Seed> seeds;
    V2 centre{rng.uniform(0.3f, 0.7f) * W, rng.uniform(0.3f, 0.7f) * H};
    // Variants 0 and 3 get the grid; the others get a rose with one of two ring counts.
    int layout = v % 3;
    if (layout == 0) {  // jittered grid
        // The jitter stays within 0.15 to 0.85 of a grid step, so a seed never leaves its own grid
        // square and two seeds cannot coincide.
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 11; ++i)
                seeds.push_back({{(float(i) + rng.uniform(0.15f, 0.85f)) * W / 11, (float(j) + rng.uniform(0.15f, 0.85f)) * H / 9}, pal.c[rng.range(0, 5)]});
    } else {  // rose window: rings around an off-centre point, plus scattered outer cells
        int rings = 6;
        for (int r = 0; r < rings; ++r) {
            // Outer rings hold more seeds so that cells do not stretch as the radius grows: 5, 9,
            // 13, 17, 21, 25 for layout 1 and 7, 10, 13, 16, 19, 22 for layout 2.
            int n = layout == 1 ? 5 + r * 4 : 7 + r * 3;
            float rad = 30 + float(r) * 85;
            float off = rng.uniform(0, 6.28f);
            RGB ringCol = pal.c[r % 6];
            for (int k = 0; k < n; ++k) {
                float a = off + float(k) * 6.2831853f / float(n);
                V2 p = centre + V2{std::cos(a), std::sin(a)} * (rad + rng.uniform(-10, 10));
                // Alternate cells take the ring's colour and the one three places on, so ring 4
                // pairs colours 4 and 1.
                seeds.push_back({p, k % 2 ? ringCol : pal.c[(r + 3) % 6]});
            }
        }
        // These seeds land anywhere in the picture, so some also split cells inside the rings.
        for (int k = 0; k < 40; ++k) seeds.push_back({{rng.uniform(0, float(W)), rng.uniform(0, float(H))}, pal.c[rng.range(0, 5)]});
    }
    // Per-cell brightness variation and a light source behind the glass.
    std::vector<float> bright(seeds.size());
    for (auto& b : bright) b = rng.uniform(0.75f, 1.15f);
    V2 lightPos{rng.uniform(0, float(W)), rng.uniform(0, H * 0.4f)};
    uint32_t ns = seedOf(rng);
    float lead = 3.2f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            V2 p{float(x) + 0.5f, float(y) + 0.5f};
            // Squared distances are enough for ranking and avoid a square root per seed; the start
            // value exceeds any distance in the picture.
            float d1 = 1e18f, d2 = 1e18f;
            int i1 = 0;
            V2 s1{}, s2{};
            for (size_t i = 0; i < seeds.size(); ++i) {
                V2 d = p - seeds[i].p;
                float dd = dot(d, d);
                // The old nearest seed has to move down to second place before it is overwritten,
                // otherwise the second seed would be lost whenever a nearer one turns up.
                if (dd < d1) { d2 = d1; s2 = s1; d1 = dd; i1 = int(i); s1 = seeds[i].p; }
                else if (dd < d2) { d2 = dd; s2 = seeds[i].p; }
            }
            // Distance to the bisector between the two nearest seeds = distance to the cell edge.
            V2 m = (s1 + s2) * 0.5f, n = s2 - s1;
            // Projects the way to the midpoint onto the line between the seeds. With seeds at x =
            // 0 and x = 100 and the pixel at x = 30, that is 20 * 100 / 100 = 20 pixels. The lower
            // bound on the length prevents a division by zero if two seeds coincide.
            float edge = dot(m - p, n) / std::max(len(n), 1e-3f);
            const Seed& s = seeds[size_t(i1)];
            // Falls from 1.2 at the light to 0.75 far away, with a spread of 420 pixels.
            float glow = 0.75f + 0.45f * std::exp(-dot(p - lightPos, p - lightPos) / (2 * 420.0f * 420.0f));
            // Glass brightens over the first 40 pixels from the edge, from a factor of 0.8 up to
            // 1.1.
            float inner = clamp01(edge / 40);
            float tex = 0.92f + 0.08f * fbm(p.x * 0.03f, p.y * 0.03f, ns, 3);
            RGB c = s.c * (bright[size_t(i1)] * glow * tex * (0.8f + 0.3f * inner));
            // Both neighbouring cells draw their own side of the bisector, so a lead strip is
            // about 6.4 pixels wide in total.
            float leadCov = coverage(edge - lead);
            // The lead is brightest on the bisector, factor 1.2, and drops to 0.8 at its rim,
            // which makes it look rounded.
            c = mix(c, hex(0x23252B) * (0.8f + 0.4f * clamp01(1 - edge / lead)), leadCov);
            img.at(x, y) = {c.r, c.g, c.b, 1};
        }
}

void drawQuilt(Image& img, Rng& rng, int v) {
    static const Palette fabrics[6] = {
        {{hex(0xE76F51), hex(0xF4A261), hex(0xE9C46A), hex(0x2A9D8F), hex(0x264653), hex(0xF1FAEE)}},
        {{hex(0xD62828), hex(0xF77F00), hex(0xFCBF49), hex(0xEAE2B7), hex(0x003049), hex(0x5C8DBC)}},
        {{hex(0x6D597A), hex(0xB56576), hex(0xE56B6F), hex(0xEAAC8B), hex(0x355070), hex(0xFFF1E6)}},
        {{hex(0x588157), hex(0xA3B18A), hex(0x3A5A40), hex(0xDAD7CD), hex(0xBC6C25), hex(0xDDA15E)}},
        {{hex(0x0081A7), hex(0x00AFB9), hex(0xFDFCDC), hex(0xFED9B7), hex(0xF07167), hex(0x8338EC)}},
        {{hex(0x9B2226), hex(0xAE2012), hex(0xEE9B00), hex(0x94D2BD), hex(0x0A9396), hex(0x005F73)}}};
    const Palette& pal = fabrics[v];
    float block = spreadOf(v, 140, 260);
    float sash = 14;
    // The extra column and row make up for the shifted origin. With a block of 180 and a shift of
    // 108, pixel 1041 falls in column 6, which needs seven columns although ceil(1042 / 180) is 6.
    int cols = int(std::ceil(W / block)) + 1, rows = int(std::ceil(H / block)) + 1;
    float ox = -rng.uniform(0, block * 0.6f), oy = -rng.uniform(0, block * 0.6f);
    struct Blk { int pattern; int c0, c1, c2; float rot; };
    std::vector<Blk> blocks(size_t(cols * rows));
    for (auto& b : blocks) {
        b.pattern = rng.range(0, 4);
        b.c0 = rng.range(0, 5);
        // Adding 1 to 5 modulo 6 can never give the same colour back, so c1 differs from c0, and
        // c2 from c1. c2 may still equal c0.
        b.c1 = (b.c0 + rng.range(1, 5)) % 6;
        b.c2 = (b.c1 + rng.range(1, 5)) % 6;
        // Number of quarter turns, applied one at a time in the pixel loop.
        b.rot = float(rng.range(0, 3));
    }
    uint32_t ts = seedOf(rng);
    RGB sashCol = v % 2 ? hex(0xFFF8EC) : hex(0x3B3B48);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float fx = (float(x) - ox) / block, fy = (float(y) - oy) / block;
            int bx = int(std::floor(fx)), by = int(std::floor(fy));
            float u = fx - float(bx), w = fy - float(by);
            // The clamp protects the array index alone; u and w keep their values from the
            // unclamped block number.
            const Blk& b = blocks[size_t(std::clamp(by, 0, rows - 1) * cols + std::clamp(bx, 0, cols - 1))];
            float inset = sash / block;
            RGB c;
            int fabric = 0;
            // A block carries sashing on its low-x and low-y sides only. The next block supplies
            // the opposite sides, so strips are 14 pixels wide and not doubled.
            if (u < inset || w < inset) {
                c = sashCol;
                // Marks the sashing as plain, so the print step below skips it.
                fabric = -1;
            } else {
                // Stretches what is left after the sashing back to 0 to 1, so the patterns need
                // not know the inset.
                float s = (u - inset) / (1 - inset), t = (w - inset) / (1 - inset);
                // One pass maps (s, t) to (t, 1 - s), a quarter turn: (0.2, 0.3) becomes (0.3,
                // 0.8).
                for (int r = 0; r < int(b.rot); ++r) { float tmp = s; s = t; t = 1 - tmp; }
                int idx;
                switch (b.pattern) {
                    case 0: {  // pinwheel of half-square triangles
                        int qx = s < 0.5f, qy = t < 0.5f;
                        float ls = std::fmod(s * 2, 1.0f), lt = std::fmod(t * 2, 1.0f);
                        // The diagonal flips between neighbouring quarters, which makes the blades
                        // turn. For s = 0.1, t = 0.2 the local sum is 0.2 + 0.4 = 0.6, below 1, so
                        // c0 is used.
                        bool upper = (qx ^ qy) ? ls > lt : ls + lt < 1;
                        idx = upper ? b.c0 : b.c1;
                        break;
                    }
                    case 1: {  // nine-patch
                        int gx = int(s * 3), gy = int(t * 3);
                        // An odd sum is the middle of a side. Corners and centre are both even,
                        // hence the separate test for the centre.
                        idx = ((gx + gy) % 2) ? b.c0 : (gx == 1 && gy == 1 ? b.c2 : b.c1);
                        break;
                    }
                    case 2: {  // log cabin
                        float ring = std::max(std::fabs(s - 0.5f), std::fabs(t - 0.5f));
                        // Square rings an eighth of the patch wide around the centre; ring 0 is
                        // the hearth.
                        int k = int(ring * 8);
                        // Adding the side of the diagonal to the ring number swaps the two colours
                        // across it, giving light and dark halves that alternate from ring to
                        // ring.
                        idx = k == 0 ? b.c2 : ((k + (s > t)) % 2 ? b.c0 : b.c1);
                        break;
                    }
                    case 3: {  // eight-point star
                        float dx = std::fabs(s - 0.5f), dy = std::fabs(t - 0.5f);
                        // The union of an upright bar, a level bar and a diamond makes the star.
                        bool star = (dx < 0.17f && dy < 0.4f) || (dy < 0.17f && dx < 0.4f) || (dx + dy < 0.42f);
                        idx = star ? b.c0 : (dx + dy > 0.75f ? b.c2 : b.c1);
                        break;
                    }
                    default: {  // circle appliqué
                        float d = len({s - 0.5f, t - 0.5f});
                        idx = d < 0.3f ? b.c0 : (d < 0.36f ? b.c2 : b.c1);
                    }
                }
                c = pal.c[idx];
                fabric = idx;
            }
            // Fabric print: small dots, stripes or a weave depending on the fabric.
            float px = float(x), py = float(y);
            float print = 1;
            if (fabric >= 0) {
                // The palette index selects the print, so 0 and 3 are dotted, 1 and 4 striped, 2
                // and 5 finely checked. Prints use picture coordinates and therefore do not turn
                // with the block.
                switch (fabric % 3) {
                    case 0: print = (std::fmod(px + 200, 14.0f) < 3 && std::fmod(py + 200, 14.0f) < 3) ? 1.15f : 1.0f; break;
                    case 1: print = std::fmod(px + py + 400, 12.0f) < 4 ? 0.9f : 1.0f; break;
                    default: print = 0.95f + 0.05f * std::sin(px * 0.8f) * std::sin(py * 0.8f);
                }
            }
            float weave = 0.96f + 0.04f * fbm(px * 0.08f, py * 0.08f, ts, 2);
            c = c * (print * weave);
            // Quilting stitches along the sashing.
            float su = u * block, sw = w * block;
            // Stitches run 5 pixels inside the sashing edge, as dashes of 6 pixels in every 10.
            bool stitch = (std::fabs(su - sash - 5) < 0.9f && std::fmod(sw, 10.0f) < 6) || (std::fabs(sw - sash - 5) < 0.9f && std::fmod(su, 10.0f) < 6);
            if (stitch) c = mix(c, hex(0xFFFFFF), 0.55f);
            // Puffy shading between stitch lines.
            float puff = 0.93f + 0.07f * std::sin(3.14159f * clamp01((u - inset) / (1 - inset))) * std::sin(3.14159f * clamp01((w - inset) / (1 - inset)));
            c = c * puff;
            img.at(x, y) = {c.r, c.g, c.b, 1};
        }
}

void drawMosaic(Image& img, Rng& rng, int v) {
    const Palette& pal = kJewel[(v + 2) % 6];
    float tile = rng.uniform(24, 32);
    float grout = 3;
    V2 c0{spreadOf(v, 0.12f, 0.88f) * W, spreadOf(v, 0.15f, 0.85f, 3) * H};
    const float band = spreadOf(v, 0.6f, 1.6f, 4);  // how wide the motif's bands run
    int motif = v % 3;
    uint32_t ts = seedOf(rng);
    // Turns a position into a band number f whose whole part picks the colour. It is asked once
    // per tile, at the tile's centre, so the motif appears in steps of whole tiles.
    auto colourAt = [&](V2 p) {
        V2 q = p - c0;
        float r = len(q), a = std::atan2(q.y, q.x);
        float f;
        // The angle jumps by a full turn on one side of the centre. The sine repeats five times
        // per turn and the spiral gains 12 bands, two rounds of the palette, so neither motif
        // shows a seam there.
        if (motif == 0) f = r / (70 * band) + 0.6f * std::sin(a * 5);                     // sun rays
        else if (motif == 1) f = p.y / (60 * band) + 1.5f * std::sin(p.x / (90 * band) + std::sin(p.y / 140) * 2);  // waves
        else f = r / (55 * band) + a * 6 / 6.2831853f * 2;                                  // spiral
        int k = int(std::floor(f));
        // The remainder of a negative number is negative in C++, so 6 is added first: band -2
        // gives colour 4.
        RGB c = pal.c[((k % 6) + 6) % 6];
        return mix(c, pal.c[((k + 1) % 6 + 6) % 6], smoothstep(0.8f, 1.0f, f - float(k)) * 0.3f);
    };
    RGB groutCol = v % 2 ? hex(0xE8E2D6) : hex(0x4A4A52);
    img.fill({groutCol.r, groutCol.g, groutCol.b, 1});
    // Together with the start at -1 this lays tiles past the borders, so shifted rows leave no gap
    // at the sides.
    int cols = int(W / tile) + 2, rows = int(H / tile) + 2;
    for (int j = -1; j < rows; ++j)
        for (int i = -1; i < cols; ++i) {
            // Row -1 counts as odd here too, since -1 % 2 is not zero.
            float off = (motif == 1 && (j % 2)) ? tile * 0.5f : 0;
            V2 c{(float(i) + 0.5f) * tile + off, (float(j) + 0.5f) * tile};
            // Hashing the tile's position with ts, ts + 1 and ts + 2 gives separate values for
            // turn, size and shade without drawing from rng.
            float jitter = (hashUnit(i, j, ts) - 0.5f) * 0.25f;
            float half = tile * 0.5f - grout * 0.5f - hashUnit(i, j, ts + 1) * 1.5f;
            RGB col = colourAt(c) * (0.9f + 0.14f * hashUnit(i, j, ts + 2));
            // A turned tile reaches at most about 0.71 of the tile size from its centre, so a box
            // of radius tile holds it.
            fillSdfFn(img, circleBox(c, tile), [&](V2 p) { return sdBox(rot(p - c, jitter), {0, 0}, {half, half}, 3); }, [&](V2 p) {
                V2 q = rot(p - c, jitter);
                // Runs from 1.08 at the tile's low corner through 1 in the middle to 0.92 at the
                // opposite one, in the tile's own turned frame.
                float sh = 1.08f - 0.16f * clamp01((q.x + q.y) / (2 * half) * 0.5f + 0.5f);
                return col * sh;
            });
        }
    // A few gold tiles scattered as accents.
    for (int k = 0; k < 40; ++k) {
        // Repeated positions just paint the same place again, so fewer than 40 gold tiles may
        // show.
        V2 c{(float(rng.range(0, cols)) + 0.5f) * tile, (float(rng.range(0, rows)) + 0.5f) * tile};
        float half = tile * 0.5f - grout * 0.5f;
        fillSdf(img, circleBox(c, tile), [&](V2 p) { return sdBox(p, c, {half, half}, 3); }, hex(0xFFD166));
    }
}

void drawMandala(Image& img, Rng& rng, int v) {
    static const int folds[6] = {5, 7, 9, 5, 7, 11};
    int n = folds[v];
    RGB pa{0.5f, 0.5f, 0.5f}, pb{0.5f, 0.5f, 0.5f}, pc{1, 1, 1};
    RGB pd{rng.uniform(0, 1), rng.uniform(0, 1), rng.uniform(0, 1)};
    // Off-centre by a different amount each time, with its own ring width, so the rings fall elsewhere.
    V2 c{spreadOf(v, 0.26f, 0.74f) * W, spreadOf(v, 0.3f, 0.7f, 3) * H};
    float twist = rng.uniform(0.002f, 0.006f) * rng.sign();
    float ringW = spreadOf(v, 50, 90, 2);
    // The rose ends at its own radius on a plain ground, so its size and place shape the picture.
    const float outer = spreadOf(v, 300, 620, 1);
    uint32_t ns = seedOf(rng);
    RGB bg0 = cosPalette(0.1f, pa, pb, pc, pd) * 0.35f, bg1 = cosPalette(0.6f, pa, pb, pc, pd) * 0.2f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            V2 q{float(x) + 0.5f - c.x, float(y) + 0.5f - c.y};
            float r = len(q);
            // The turn grows with the radius and bends the petals into a swirl: at 0.004, a radius
            // of 500 adds 2 radians.
            float a = std::atan2(q.y, q.x) + r * twist;
            int ring = int(r / ringW);
            float rr = std::fmod(r, ringW) / ringW;
            // The petal count rises every second ring to keep petals from widening: with 7 folds,
            // rings 0 and 1 have 7, rings 2 and 3 have 14. It must stay a whole number, or a seam
            // appears where the angle wraps.
            int nk = n * (1 + ring / 2);
            // The 100 keeps the argument positive, as fmod would return negative values otherwise.
            // At radius 620, ring width 50 and 11 folds, the angle term reaches about -84, so
            // larger radii, twists or fold counts need a larger offset. The half step per ring
            // staggers the petals.
            float sector = std::fmod(a * float(nk) / 6.2831853f + 100.0f + float(ring) * 0.5f, 1.0f);
            // Petal: an arch in each sector of each ring.
            float petal = std::fabs(sector - 0.5f) * 2;
            // Negative below the arch, which reaches 0.85 of the ring in mid-sector and 0.15 at
            // the sector borders.
            float shape = rr - (0.15f + 0.7f * (1 - petal * petal));
            float t = float(ring) * 0.13f + sector * 0.08f;
            RGB col = cosPalette(t, pa, pb, pc, pd);
            // The ground outside the rose: a diagonal sweep and soft clouds of both its tones, so
            // no two cells of it match.
            RGB bg = mix(bg0, bg1, clamp01(r / 700)) * 1.6f;
            bg = mix(bg, cosPalette(0.25f + 0.5f * float(x + y) / float(W + H), pa, pb, pc, pd) * 0.6f,
                     clamp01(0.5f + 0.6f * fbm(float(x) * 0.006f, float(y) * 0.006f, ns + 7, 4)));
            const float inside = coverage(r - outer);
            // shape is a fraction of a ring, so it is scaled to pixels before the edge is
            // softened.
            float cov = coverage(shape * ringW) * inside;
            RGB out = mix(bg, col * (0.75f + 0.35f * (1 - rr)), cov);
            // Dots at the petal tips.
            float dot = len({(sector - 0.5f) * ringW * 6.2831853f * r / (ringW * float(nk)) * 0.2f, (rr - 0.9f) * ringW});
            out = mix(out, hex(0xFFF3C4), coverage(dot - 4) * (ring > 0 ? inside : 0.0f));
            // A plain rim from 5 to 15 pixels beyond the rose, so it must not be multiplied by
            // inside.
            out = mix(out, cosPalette(0.45f, pa, pb, pc, pd), coverage(std::fabs(r - outer - 10) - 5));
            out = out * (0.94f + 0.06f * fbm(float(x) * 0.02f, float(y) * 0.02f, ns, 3));
            img.at(x, y) = {out.r, out.g, out.b, 1};
        }
    lightWash(img, hex(0xFFE0B0), hex(0xA0C0FF), 0.15f, rng.uniform(0, 6.28f));
}

void drawAbstract(Image& img, Rng& rng, int v) {
    int style = v % 3;
    static const Palette pals[6] = {
        {{hex(0x264653), hex(0x2A9D8F), hex(0xE9C46A), hex(0xF4A261), hex(0xE76F51), hex(0xFFF3E0)}},
        {{hex(0x22223B), hex(0x4A4E69), hex(0x9A8C98), hex(0xC9ADA7), hex(0xF2E9E4), hex(0xE07A5F)}},
        {{hex(0x003049), hex(0xD62828), hex(0xF77F00), hex(0xFCBF49), hex(0xEAE2B7), hex(0x5FA8D3)}},
        {{hex(0x10002B), hex(0x3C096C), hex(0x7B2CBF), hex(0xC77DFF), hex(0xE0AAFF), hex(0xFFD166)}},
        {{hex(0x081C15), hex(0x1B4332), hex(0x40916C), hex(0x95D5B2), hex(0xD8F3DC), hex(0xFF8FAB)}},
        {{hex(0xFFBE0B), hex(0xFB5607), hex(0xFF006E), hex(0x8338EC), hex(0x3A86FF), hex(0xFFFFFF)}}};
    const Palette& pal = pals[v];
    if (style == 0) {  // flowing ribbons
        vGradient(img, 0, H, pal.c[0], pal.c[1] * 0.8f);
        for (int b = 0; b < 14; ++b) {
            // Base lines run from 0.1 H above the picture to 0.1 H below it, so the ribbons also
            // cover the borders.
            float base = (float(b) / 13.0f * 1.2f - 0.1f) * H + rng.uniform(-30, 30), amp = rng.uniform(40, 140), fr = rng.uniform(0.003f, 0.008f), ph = rng.uniform(0, 6.28f);
            float thick = rng.uniform(40, 110);
            // Skips colour 0, which the ground starts with.
            RGB col = pal.c[1 + b % 5];
            paint(img, {0, 0, float(W), float(H)}, [&](V2 p) {
                float cy = base + amp * std::sin(p.x * fr + ph) + amp * 0.3f * std::sin(p.x * fr * 2.3f + ph * 1.7f);
                float d = std::fabs(p.y - cy) - thick * 0.5f;
                float shade = 0.75f + 0.35f * clamp01((p.y - cy) / thick + 0.5f);
                float sh = softCoverage(d - 8, 14) * 0.25f;  // soft shadow below the ribbon
                // Both returns must have the same pair type, because the lambda's return type is
                // deduced from them.
                if (coverage(d) <= 0) return std::pair{RGB{0.05f, 0.05f, 0.08f}, sh};
                return std::pair{col * shade, coverage(d)};
            });
        }
    } else if (style == 1) {  // Truchet arcs with a colour sweep
        float cell = rng.uniform(70, 100);
        uint32_t ts = seedOf(rng);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float fx = float(x) / cell, fy = float(y) / cell;
                int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                float u = fx - float(ix), w = fy - float(iy);
                // One hash bit mirrors the cell, giving the two tile orientations.
                if (hash3(ix, iy, ts) & 1) u = 1 - u;
                // Arcs of radius 0.5 around two opposite corners meet the cell sides at their
                // midpoints, mirrored or not, so the lines continue from cell to cell.
                float d1 = std::fabs(len({u, w}) - 0.5f), d2 = std::fabs(len({u - 1, w - 1}) - 0.5f);
                float d = std::min(d1, d2) * cell;
                float t = (float(x) / W * 0.7f + float(y) / H * 0.3f);
                RGB band = mix(pal.c[2], pal.c[4], t);
                RGB bg = mix(pal.c[0], pal.c[1], float(y) / H);
                float inner = coverage(d - cell * 0.16f);
                // The rim is wider than the band and is mixed in first, so 0.04 of a cell stays
                // visible on either side.
                float rim = coverage(d - cell * 0.2f);
                RGB c = mix(bg, pal.c[5] * 0.9f, rim);
                c = mix(c, band * (1.1f - 0.4f * d / (cell * 0.16f)), inner);
                img.at(x, y) = {c.r, c.g, c.b, 1};
            }
    } else {  // overlapping translucent circles and bars
        vGradient(img, 0, H, pal.c[5] * 0.95f, pal.c[4] * 0.9f);
        for (int k = 0; k < 10; ++k) {
            float x = rng.uniform(0, float(W)), w = rng.uniform(10, 60);
            // Leaves out colour 5, which the ground starts with.
            RGB col = pal.c[rng.range(0, 4)];
            float ang = rng.uniform(-0.3f, 0.3f);
            // ang is the sideways shift per pixel of height, measured from mid-height, and w is
            // half the bar's width.
            paint(img, {0, 0, float(W), float(H)}, [&](V2 p) { return std::pair{col, coverage(std::fabs(p.x - x - (p.y - H / 2.0f) * ang) - w) * 0.35f}; });
        }
        for (int k = 0; k < 22; ++k) {
            V2 c{rng.uniform(0, float(W)), rng.uniform(0, float(H))};
            float r = rng.uniform(30, 200);
            RGB col = pal.c[rng.range(0, 4)];
            bool ring = rng.chance(0.35f);
            fillSdf(img, circleBox(c, r + 2), [&](V2 p) { return ring ? std::fabs(sdCircle(p, c, r)) - r * 0.12f : sdCircle(p, c, r); }, col, rng.uniform(0.5f, 0.85f));
        }
        // Speckles come last so that they lie on top of the bars and circles.
        for (int k = 0; k < 120; ++k) {
            V2 c{rng.uniform(0, float(W)), rng.uniform(0, float(H))};
            float r = rng.uniform(2, 6);
            fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return sdCircle(p, c, r); }, pal.c[0], 0.8f);
        }
    }
}

}  // namespace gen::pic
