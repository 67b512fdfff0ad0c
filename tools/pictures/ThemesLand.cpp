// Landscapes: meadows, sunset lakes, mountains, seaside, desert, autumn forest, winter village,
// night sky, balloons.
#include <algorithm>
#include <cmath>

#include "Scenery.h"
#include "Themes.h"

namespace gen::pic {

namespace {

// Each call moves the generator on, so adding, removing or reordering one changes everything drawn
// later in that picture.
uint32_t seedOf(Rng& rng) { return uint32_t(rng.next()); }

// The three stops of a vGradient3 sky; the horizon tone is also reused as haze, so distant land
// fades into the sky behind it.
struct SkyColours {
    RGB top, mid, horizon;
};

}  // namespace

// Builds the picture from back to front: sky and sun, four hill layers with their trees, one
// landmark, then flowers. v selects the sky, the green and, through spreadOf and slopeOf, the
// layout; it must be 0 to 5.
void drawMeadow(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x3F8FE0), hex(0x8CC4F0), hex(0xE8F4FA)}, {hex(0x5AA0E8), hex(0xA8D4F2), hex(0xFFF1D6)},
        {hex(0x2E7BD6), hex(0x7DB8EE), hex(0xDDEFF8)}, {hex(0x6FA8DC), hex(0xC3DDF2), hex(0xFFE3C4)},
        {hex(0x4B95E3), hex(0x9ACDF2), hex(0xF2F8E8)}, {hex(0x3A86D8), hex(0x8FC1EE), hex(0xFFF6E0)}};
    static const RGB greens[6] = {hex(0x5DAA3C), hex(0x74B84A), hex(0x4E9E45), hex(0x88B04B), hex(0x62A85A), hex(0x7FB03A)};
    const SkyColours& sky = skies[v];
    // Ranges from row 196 for v = 0 to row 536 for v = 3. Hills, landmark and flower bed are all
    // placed relative to it.
    float horizon = H * spreadOf(v, 0.22f, 0.6f);
    // The sky runs on below the horizon: the tilted hills leave it showing lower on one side.
    vGradient3(img, 0, horizon + H * 0.2f, sky.top, sky.mid, sky.horizon, 0.6f);
    V2 sun{(rng.chance(0.5f) ? rng.uniform(0.08f, 0.3f) : rng.uniform(0.7f, 0.92f)) * W, rng.uniform(0.10f, 0.22f) * H};
    skyGlow(img, sun, 700, hex(0xFFF0C0), 0.45f, horizon + H * 0.2f);
    sunGlow(img, sun, 38, hex(0xFFF6D0), hex(0xFFE9A0), 260, 0.55f);
    clouds(img, 0, horizon * 0.95f, hex(0xFFFFFF), hex(0xB8C8DC), rng.uniform(0.45f, 0.7f), 0.004f, seedOf(rng));
    for (int i = 0; i < 4; ++i) bird(img, {rng.uniform(0.1f, 0.9f) * W, rng.uniform(0.08f, 0.3f) * H}, rng.uniform(7, 14), hex(0x34404F), rng.uniform(0, 0.2f));
    RGB g = greens[v];
    RGB haze = sky.horizon;
    const int layers = 4;
    bool lake = slopeOf(v) < 0;  // never on two neighbours in height
    // Layer 0 is the farthest. Each next one starts about 95 rows lower and is flatter, less
    // tilted and less hazy, and it covers the feet of the trees behind it.
    for (int l = 0; l < layers; ++l) {
        float t = float(l) / (layers - 1);
        float base = horizon + t * H * 0.32f + (l == 0 ? 0 : 10);
        auto h = skyline(base, 60 - 30 * t, 0.004f + 0.002f * t, seedOf(rng), 5);
        tilt(h, slopeOf(v) * H * (0.3f - 0.12f * t));
        // The farthest layer is pulled 45% toward blue and then 50% toward the haze; at t = 1 both
        // vanish and the plain green remains.
        RGB top = mix(mix(g * (1.15f - 0.2f * t), hex(0x2F6FA0), 0.45f * (1 - t)), haze, 0.5f * (1 - t));
        RGB bot = mix(top * 0.7f, haze, 0.3f * (1 - t));
        static const RGB farm[] = {hex(0x9CC45A), hex(0xD8C860), hex(0x7DB24A), hex(0xC8A850), hex(0xA8CC6A), hex(0x6F9E3E)};
        // Fields replace the plain fill on the third layer of pictures without a lake, v = 0 to 2.
        // Their colours are pulled 30% toward the picture's green to match the hills around them.
        if (l == 2 && !lake) {
            RGB f2[6];
            for (int i = 0; i < 6; ++i) f2[i] = mix(farm[i], g, 0.3f);
            patchwork(img, h, f2, 6, haze, seedOf(rng));
        } else {
            fillBelow(img, h, top, bot, H * 0.35f, 0.12f + 0.1f * t, seedOf(rng), 0.02f);
        }
        if (lake && l == 1) {
            float wy = base + 45;
            // Runs once the first two layers exist, so sky, sun and those hills are mirrored. The
            // two nearer layers come afterwards and cover the lower part of the water.
            reflect(img, wy, hex(0x5C9FD0), 0.35f, 5, seedOf(rng));
            for (int k = 0; k < 40; ++k) {
                float y = rng.uniform(wy + 4, float(H));
                float x = rng.uniform(0, float(W)), len2 = rng.uniform(10, 60);
                fillSdf(img, {x - len2, y - 2, x + len2, y + 2}, [&](V2 p) { return sdSegment(p, {x - len2, y}, {x + len2, y}) - 0.8f; }, hex(0xFFFFFF), 0.35f);
            }
        }
        // With turn 5, v = 1 has the fewest trees and v = 4 the most: int(16 * 0.3) = 4 against
        // int(16 * 1.7) = 27 on the second layer.
        int trees = l == 0 ? 0 : int(float(10 + 6 * l) * spreadOf(v, 0.3f, 1.7f, 5));  // sparse or wooded
        for (int k = 0; k < trees; ++k) {
            // The margin of 10 keeps x a valid index into h.
            int x = rng.range(10, W - 10);
            float y = h[size_t(x)] + rng.uniform(4, 20);
            // No trees on the layer that now holds the water. The skip comes after x and y were
            // drawn, so it saves the tree's own random values but not these two.
            if (lake && l == 1) continue;
            roundTree(img, rng, {float(x), y}, (30 + 40 * t) * rng.uniform(0.7f, 1.3f), hex(0x6B4A2E), mix(g * 0.75f, haze, 0.3f * (1 - t)));
        }
    }
    // Each meadow has its own landmark.
    float lx = spreadOf(v, 0.14f, 0.72f, 3) * W;
    // Halfway between horizon and bottom edge, 545 for v = 0. The landmark stands at this fixed
    // row and does not follow the hill line.
    float ly = horizon + (H - horizon) * 0.5f;
    if (v == 0 || v == 3) {  // windmill
        float s = v == 0 ? 1.5f : 0.8f;
        std::vector<V2> tower{{lx - 34 * s, ly}, {lx + 34 * s, ly}, {lx + 18 * s, ly - 150 * s}, {lx - 18 * s, ly - 150 * s}};
        fillSdfFn(img, boxOf(tower, 2), [&](V2 p) { return sdPolygon(tower, p); }, [&](V2 p) { return hex(0xF2E8DA) * (1.05f - 0.25f * clamp01((p.x - lx) / (34 * s) + 0.5f)); });
        std::vector<V2> cap{{lx - 26 * s, ly - 148 * s}, {lx + 26 * s, ly - 148 * s}, {lx, ly - 182 * s}};
        fillSdf(img, boxOf(cap, 2), [&](V2 p) { return sdPolygon(cap, p); }, hex(0xB5523B));
        fillSdf(img, {lx - 10 * s, ly - 40 * s, lx + 10 * s, ly}, [&](V2 p) { return sdBox(p, {lx, ly - 18 * s}, {9 * s, 18 * s}, 8 * s); }, hex(0x6B4A2E));
        V2 hub{lx, ly - 140 * s};
        // A quarter turn covers all positions, since four blades look the same every 90 degrees.
        float a0 = rng.uniform(0, 1.57f);
        for (int b = 0; b < 4; ++b) {
            float a = a0 + float(b) * 1.5708f;
            V2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
            // d runs along the blade and n across it, so the sail lies on one side of its spar.
            // The spar is painted over the sail, and the hub afterwards over the spars' inner
            // ends.
            std::vector<V2> blade{hub + d * (12 * s), hub + d * (110 * s), hub + d * (110 * s) + n * (22 * s), hub + d * (24 * s) + n * (22 * s)};
            fillSdf(img, boxOf(blade, 2), [&](V2 p) { return sdPolygon(blade, p); }, hex(0xFFFBF2), 0.95f);
            fillSdf(img, boxOf(blade, 2), [&](V2 p) { return sdSegment(p, hub, hub + d * (110 * s)) - 2.0f * s; }, hex(0x6B4A2E));
        }
        fillSdf(img, circleBox(hub, 8 * s), [&](V2 p) { return sdCircle(p, hub, 6 * s); }, hex(0x4A3424));
    } else if (v == 2 || v == 4) {  // red barn with a silo
        float w = 150, hgt = 90;
        fillSdf(img, {lx - w / 2, ly - hgt, lx + w / 2, ly}, [&](V2 p) { return sdBox(p, {lx, ly - hgt / 2}, {w / 2, hgt / 2}); }, hex(0xB83227));
        std::vector<V2> roof{{lx - w / 2 - 8, ly - hgt}, {lx + w / 2 + 8, ly - hgt}, {lx + w / 4, ly - hgt - 50}, {lx - w / 4, ly - hgt - 50}};
        fillSdf(img, boxOf(roof, 2), [&](V2 p) { return sdPolygon(roof, p); }, hex(0x5A3A32));
        // The absolute value minus 3 turns the filled box into an outline: everything within 3
        // pixels of its edge, which gives a frame 6 pixels wide.
        fillSdf(img, {lx - 30, ly - 60, lx + 30, ly}, [&](V2 p) { return std::fabs(sdBox(p, {lx, ly - 30}, {26, 30})) - 3; }, hex(0xFFFFFF));
        // The minimum of two distances joins the shapes, here two diagonals forming the cross on
        // the door.
        fillSdf(img, {lx - 30, ly - 60, lx + 30, ly}, [&](V2 p) { return std::min(sdSegment(p, {lx - 24, ly - 58}, {lx + 24, ly - 2}), sdSegment(p, {lx + 24, ly - 58}, {lx - 24, ly - 2})) - 2.5f; }, hex(0xFFFFFF));
        float sx = lx + w / 2 + 30;
        // The body and its round top are joined into one shape so that a single shading runs over
        // both. The fmod darkens 2 rows out of every 22 as seams.
        fillSdfFn(img, {sx - 26, ly - 170, sx + 26, ly}, [&](V2 p) { return std::min(sdBox(p, {sx, ly - 75}, {24, 75}), sdCircle(p, {sx, ly - 150}, 24)); },
                  [&](V2 p) { return hex(0xC8CDD4) * (1.1f - 0.35f * clamp01((p.x - sx) / 48 + 0.5f)) * (std::fmod(p.y, 22.0f) < 2 ? 0.85f : 1.0f); });
    } else {  // a cottage with a garden fence
        float w = 120, hgt = 70;
        fillSdf(img, {lx - w / 2, ly - hgt, lx + w / 2, ly}, [&](V2 p) { return sdBox(p, {lx, ly - hgt / 2}, {w / 2, hgt / 2}); }, hex(0xF4E1C1));
        std::vector<V2> roof{{lx - w / 2 - 14, ly - hgt}, {lx + w / 2 + 14, ly - hgt}, {lx, ly - hgt - 60}};
        fillSdf(img, boxOf(roof, 2), [&](V2 p) { return sdPolygon(roof, p); }, hex(0x3A6EA5));
        fillSdf(img, {lx - 12, ly - 44, lx + 12, ly}, [&](V2 p) { return sdBox(p, {lx, ly - 22}, {11, 22}, 3); }, hex(0x7A4A2A));
        for (int s2 = -1; s2 <= 1; s2 += 2) fillSdf(img, circleBox({lx + float(s2) * 36.0f, ly - 40}, 14), [&](V2 p) { return sdBox(p, {lx + float(s2) * 36.0f, ly - 40}, {11, 11}, 2); }, hex(0x8FC8F0));
        // Posts stand 26 pixels apart on a gentle sine. The rails below repeat the same formula at
        // 26 and 10 rows above the post's foot; change one and the other must follow, or they come
        // apart.
        for (float fx = 0; fx < W; fx += 26) {
            float fy = ly + 60 + 12 * std::sin(fx * 0.004f);
            fillSdf(img, {fx - 5, fy - 36, fx + 5, fy + 2}, [&](V2 p) { return sdBox(p, {fx, fy - 17}, {3.5f, 17}, 1.5f); }, hex(0xFFF8EE));
        }
        fillSdf(img, {0, ly + 20, float(W), ly + 80}, [&](V2 p) { float fy = ly + 60 + 12 * std::sin(p.x * 0.004f); return std::min(std::fabs(p.y - (fy - 26)), std::fabs(p.y - (fy - 10))) - 2.0f; }, hex(0xFFF8EE));
    }
    static const RGB petals[] = {hex(0xFFFFFF), hex(0xFFD23F), hex(0xFF6F91), hex(0xC77DFF), hex(0xFF9F1C)};
    // Starts flowers at least 40 rows below the landmark's foot, so they do not grow over it, and
    // no higher than row 661. For v = 3 the landmark decides: 714 + 40 = 754.
    const float bed = std::max(ly + 40, H * 0.74f);
    for (int k = 0; k < 520; ++k) {
        V2 c{rng.uniform(0, float(W)), rng.uniform(bed, float(H))};
        // Size grows from half at the top of the bed to 1.6 times at the bottom edge, which gives
        // the bed depth.
        float r = rng.uniform(3, 9) * (0.5f + (c.y - bed) / (H - bed) * 1.1f);
        smallFlower(img, c, r, petals[rng.range(0, 4)], hex(0xFFB703), 5, rng.uniform(0, 6.28f));
    }
}

// Everything to be mirrored, from the sky to the near shore, is painted before reflect; glitter,
// birds, ripples, boat and reeds come after it and have no reflection. v must be 0 to 5.
void drawSunsetLake(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x2B1B5A), hex(0xE0567A), hex(0xFFC15E)}, {hex(0x14326E), hex(0xF07C4A), hex(0xFFE08A)},
        {hex(0x3A1C71), hex(0xD76D77), hex(0xFFAF7B)}, {hex(0x0F2A4A), hex(0x8E5EA2), hex(0xFF9E6D)},
        {hex(0x26245E), hex(0xFF6F61), hex(0xFFD6A5)}, {hex(0x1D3557), hex(0xE76F51), hex(0xF4A261)}};
    const SkyColours& sky = skies[v];
    float water = H * spreadOf(v, 0.36f, 0.68f);
    vGradient3(img, 0, water, sky.top, sky.mid, sky.horizon, 0.55f);
    // Column and height take different turns, so they vary independently. For v = 0 the sun is at
    // 0.436 W and 64 rows above the water.
    V2 sun{spreadOf(v, 0.18f, 0.82f, 2) * W, water - spreadOf(v, 30, 200, 4)};
    sunGlow(img, sun, rng.uniform(40, 60), hex(0xFFF3C4), sky.horizon, 420, 0.7f);
    clouds(img, H * 0.05f, water * 0.85f, mix(sky.mid, hex(0xFFFFFF), 0.35f), sky.top * 1.2f, rng.uniform(0.35f, 0.6f), 0.0035f, seedOf(rng), 0.75f);
    // Distance above the water and ridge height share turn 1: higher ridges also start higher,
    // which keeps their valleys from sinking far below the water line.
    auto far = skyline(water - spreadOf(v, 30, 150, 1), spreadOf(v, 40, 130, 1), 0.0035f, seedOf(rng), 6, true);
    tilt(far, slopeOf(v) * 160);
    fillBelow(img, far, mix(sky.top, sky.mid, 0.5f) * 0.8f, sky.mid * 0.6f, 200, 0.05f, seedOf(rng));
    // Its noise can dip below the water line. That is harmless, because reflect repaints all rows
    // from there down and leaves a level shore.
    auto near = skyline(water - 10, 45, 0.006f, seedOf(rng), 5);
    fillBelow(img, near, sky.top * 0.55f, sky.top * 0.4f, 120, 0.04f, seedOf(rng));
    reflect(img, water, sky.top * 0.9f, 0.25f, 7, seedOf(rng));
    // Glitter path under the sun.
    for (int k = 0; k < 340; ++k) {
        float y = rng.uniform(water + 3, float(H));
        // The path widens toward the viewer: 20 pixels to each side at the water line, 130 at 200
        // rows below it.
        float spread = 20 + (y - water) * 0.55f;
        float x = sun.x + rng.uniform(-1, 1) * spread;
        float l = rng.uniform(4, 18) * (0.6f + (y - water) / H);
        fillSdf(img, {x - l, y - 2, x + l, y + 2}, [&](V2 p) { return sdSegment(p, {x - l, y}, {x + l, y}) - 0.7f; }, hex(0xFFF0C0), rng.uniform(0.3f, 0.8f));
    }
    for (int i = 0; i < 7; ++i) bird(img, {rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.1f, 0.4f) * H}, rng.uniform(6, 13), hex(0x221833), rng.uniform(0, 0.2f));
    // Ripples catch the sky's light over the whole water.
    for (int k = 0; k < 180; ++k) {
        // Lengths grow from half to their full range toward the viewer, so short ripples lie far
        // out and long ones close by.
        float y = rng.uniform(water + 6, float(H)), x = rng.uniform(0, float(W)), l = rng.uniform(12, 70) * (0.5f + (y - water) / H);
        fillSdf(img, {x - l, y - 2, x + l, y + 2}, [&](V2 p) { return sdSegment(p, {x - l, y}, {x + l, y}) - 0.8f; }, mix(sky.mid, hex(0xFFFFFF), 0.5f), rng.uniform(0.3f, 0.7f));
    }
    // A small boat and reeds in the front.
    V2 boat{spreadOf(v, 0.15f, 0.85f, 5) * W, water + (H - water) * rng.uniform(0.3f, 0.6f)};
    std::vector<V2> hull{{boat.x - 42, boat.y}, {boat.x + 42, boat.y}, {boat.x + 30, boat.y + 14}, {boat.x - 30, boat.y + 14}};
    fillSdf(img, boxOf(hull, 2), [&](V2 p) { return sdPolygon(hull, p); }, hex(0x1E1428));
    fillSdf(img, {boat.x - 4, boat.y - 40, boat.x + 8, boat.y}, [&](V2 p) { return sdSegment(p, {boat.x + 2, boat.y - 38}, {boat.x + 2, boat.y}) - 1.2f; }, hex(0x1E1428));
    bool left = v % 2 == 0;
    // Even variants have reeds on the left, odd ones on the right, 40, 60 or 80 stalks by v % 3.
    for (int k = 0; k < 40 + 20 * (v % 3); ++k) {
        const float bed = spreadOf(v, 0.2f, 0.42f, 3) * W;
        float x = left ? rng.uniform(0, bed) : rng.uniform(W - bed, float(W));
        float hgt = rng.uniform(60, 190), bend = rng.uniform(-20, 20);
        // The root lies 5 rows below the picture so that no stalk ends visibly at the edge.
        V2 a{x, float(H) + 5}, b{x + bend, float(H) - hgt};
        // The stalk may bend either way, so the box has to be built from the smaller and the
        // larger x.
        fillSdf(img, {std::min(a.x, b.x) - 3, b.y - 3, std::max(a.x, b.x) + 3, a.y}, [&](V2 p) { return sdSegment(p, a, b) - 1.6f; }, hex(0x140E1C));
        if (rng.chance(0.3f)) fillSdf(img, circleBox(b, 8), [&](V2 p) { return sdEllipse(p, b, {3.5f, 10}, 0); }, hex(0x2A1A14));
    }
}

// Paints three ranges from far to near, each with its own mist, then the meadow, flowers, boulders
// and pines. The lake comes last so that the pines on its shore appear in it. v must be 0 to 5.
void drawMountains(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x1E5AA8), hex(0x7DB4E6), hex(0xDCEBF7)}, {hex(0x274B8A), hex(0xE39A8C), hex(0xFFD9B0)},
        {hex(0x3A7BC8), hex(0xA9D0F0), hex(0xF5F9FC)}, {hex(0x19305C), hex(0x5D7DB3), hex(0xC6B8E0)},
        {hex(0x2F6DB5), hex(0x95C3EA), hex(0xFCEBD0)}, {hex(0x4B3A78), hex(0xC77D9E), hex(0xFFCE9E)}};
    const SkyColours& sky = skies[v];
    vGradient3(img, 0, H * 0.7f, sky.top, sky.mid, sky.horizon, 0.55f);
    V2 sun{(rng.chance(0.5f) ? 0.15f : 0.85f) * W, rng.uniform(0.08f, 0.2f) * H};
    skyGlow(img, sun, 650, sky.horizon, 0.5f, H * 0.7f);
    sunGlow(img, sun, 30, hex(0xFFFBEA), sky.horizon, 300, 0.5f);
    clouds(img, 0, H * 0.35f, hex(0xFFFFFF), mix(sky.mid, sky.top, 0.4f), rng.uniform(0.2f, 0.45f), 0.004f, seedOf(rng), 0.8f);
    const float ridge = spreadOf(v, 0.26f, 0.56f);
    for (int l = 0; l < 3; ++l) {
        float t = float(l) / 2;
        float base = H * (ridge + 0.12f * t);
        // One seed serves the whole range; fixed offsets such as s + 3 and s + 11 separate its
        // noises without further draws from rng.
        uint32_t s = seedOf(rng);
        auto raw = skyline(base, 230 - 90 * t, 0.0011f + 0.0007f * t, s, 4, true);
        // Base 0 and amp 1 make this a bare, slow wave, which is scaled to 60 pixels where it is
        // added to the crest.
        auto soft = skyline(0, 1, 0.0008f, s + 3, 3);
        std::vector<float> h(W);
        for (int x = 0; x < W; ++x) {  // soften the crest so faces are broad, not needles
            float acc = 0;
            // Clamping repeats the border column, so there are nine terms at the edges too and the
            // division by 9 holds.
            for (int k = -4; k <= 4; ++k) acc += raw[size_t(std::clamp(x + k, 0, W - 1))];
            h[size_t(x)] = acc / 9 + 60 * soft[size_t(x)];
        }
        // Only the crest is tilted. Snow line, dark foot and mist stay level because they are
        // computed from base, so the higher flank carries more snow.
        tilt(h, slopeOf(v) * H * (0.36f - 0.1f * t));
        RGB rock = mix(hex(0x5A6478) * (1 + 0.15f * t), sky.horizon, 0.55f * (1 - t));
        RGB snow = mix(hex(0xF6FAFF), sky.horizon, 0.3f * (1 - t));
        float snowLine = base - (120 - 40 * t);
        // Both fields use a coarse grid of 3 pixels, since they are read for each pixel of the
        // range, face alone six times.
        NoiseField rockTex(W, H, 3, [&](float x, float y) { return fbm(x * 0.02f, y * 0.03f, s + 5, 4); });
        // Faces and gullies from a 2D ridge field, lit from the upper left.
        NoiseField face(W, H, 3, [&](float x, float y) { return ridged(x * 0.0035f, y * 0.006f, s + 11, 3); });
        for (int x = 0; x < W; ++x) {
            for (int y = std::max(0, int(h[size_t(x)])); y < H; ++y) {
                float cov = clamp01(float(y) + 1 - h[size_t(x)]);
                float n = rockTex.at(float(x), float(y));
                float gx = face.at(float(x) + 3, float(y)) - face.at(float(x) - 3, float(y));
                float gy = face.at(float(x), float(y) + 3) - face.at(float(x), float(y) - 3);
                // Light comes from the slope of the face field over 6 pixels. Flat ground has
                // 0.55; a summed slope of 0.1 drops it to 0.15 and one of -0.1 raises it to 0.95.
                float lit = clamp01(0.55f - (gx + gy) * 4.0f + 0.15f * n);
                RGB c = rock * (0.6f + 0.6f * lit);
                // The edges are given in reverse, so the result is 1 above the snow line and 0
                // below it. Noise roughens the border, and a face value of 0.5 lets snow reach 40
                // rows lower.
                float sn = smoothstep(snowLine + 25, snowLine - 15, float(y) + n * 60 - face.at(float(x), float(y)) * 80);
                c = mix(c, snow * (0.75f + 0.35f * lit), sn);
                // Fades to plain dark rock between 40 and 260 rows below base, so the foot of the
                // range is calm where nearer layers cross it.
                c = mix(c, rock * 0.6f, smoothstep(base + 40, base + 260, float(y)));
                img.blend(x, y, c, cov);
            }
        }
        // Mist between the ranges.
        paint(img, {0, base - 40, float(W), base + 120}, [&](V2 p) {
            // The first factor fades the mist out downward, the second fades it in from above, so
            // it is densest just below base and has no edge at either end of the box.
            float m = smoothstep(base + 120, base, p.y) * smoothstep(base - 40, base + 30, p.y) * (0.5f + 0.5f * fbm(p.x * 0.006f, p.y * 0.02f, s + 9, 3));
            return std::pair{sky.horizon, m * 0.45f};
        });
    }
    bool lake = slopeOf(v) > 0;  // never on two neighbours in height, so the shore sets them apart too
    // Turn 3 counteracts the ridge: v = 0 has the highest ranges at 0.26 and the widest gap to the
    // meadow, 0.40; v = 3 has 0.56 and 0.26.
    float ground = H * std::min(0.86f, ridge + spreadOf(v, 0.26f, 0.40f, 3));
    auto fh = skyline(ground, 25, 0.01f, seedOf(rng), 4);
    tilt(fh, slopeOf(v) * H * 0.08f);
    fillBelow(img, fh, hex(0x5E8A3A), hex(0x3A6A2A), 200, 0.3f, seedOf(rng), 0.02f);
    // The limits keep the lake between 10% and 16% of the picture height, whatever the ground row.
    const float shore = std::clamp(ground + H * 0.1f, H * 0.84f, H * 0.9f);
    static const RGB alpine[] = {hex(0xFFFFFF), hex(0xFFD23F), hex(0xC77DFF), hex(0xFF8FAB), hex(0x74C0FC)};
    for (int k = 0; k < 260; ++k) {
        V2 c{rng.uniform(0, float(W)), rng.uniform(ground + H * 0.04f, float(H))};
        // From here down reflect will overwrite the picture, so flowers would be lost or cut at
        // the shore. The same test follows for the boulders.
        if (lake && c.y > shore - 4) continue;
        smallFlower(img, c, rng.uniform(3, 8), alpine[rng.range(0, 4)], hex(0xFFB703), 5, rng.uniform(0, 6.28f));
    }
    for (int k = 0; k < 12; ++k) {  // boulders
        V2 c{rng.uniform(0, float(W)), rng.uniform(ground + H * 0.04f, float(H))};
        if (lake && c.y > shore - 4) continue;
        float r = rng.uniform(12, 30);
        // The maximum intersects the ellipse with the half-plane above c.y + 0.3 r. For r = 20 the
        // stone is cut flat 6 rows below its centre and looks settled in the ground.
        fillSdfFn(img, circleBox(c, r + 2), [&](V2 p) { return std::max(sdEllipse(p, c, {r, r * 0.7f}, 0), p.y - c.y - r * 0.3f); },
                  [&](V2 p) { return hex(0x8A8A90) * (1.15f - 0.5f * clamp01((p.x - c.x + p.y - c.y) / (2 * r) + 0.5f)); });
    }
    for (int k = 0; k < 130; ++k) {
        float x = rng.uniform(-20, W + 20.0f);
        // x runs 20 pixels past both sides so that trees are also cut by the picture's edge; the
        // index has to be clamped for those.
        const float f = fh[size_t(std::clamp(int(x), 0, W - 1))];
        // By a lake the pines line its shore, where the water shows them again.
        float y = lake ? rng.uniform(std::max(f, shore - 120), shore - 8) : f + rng.uniform(0, 200);
        // Where the ground already lies lower than shore - 8 the range for y is reversed and lands
        // on the water side, so such a pine is dropped.
        if (lake && y > shore - 8) continue;
        // Only v = 3 has snow on its pines.
        pine(img, {x, y}, rng.uniform(40, 110), hex(0x1F4A32) * rng.uniform(0.8f, 1.2f), hex(0xF0F6FF), v == 3 ? 0.6f : 0.0f);
    }
    if (lake) reflect(img, shore, hex(0x3E6E8E), 0.3f, 5, seedOf(rng));
}

// Works downward from the horizon row sea to the row beach: sky, water, island and waves first,
// then sand over the water's lower edge, then boats, umbrellas and small things on top. v must be
// 0 to 5.
void drawSeaside(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x2D8CE0), hex(0x8FD0F5), hex(0xF0FAFF)}, {hex(0x4A90D9), hex(0xB5DDF5), hex(0xFFF0D8)},
        {hex(0x1F7AD1), hex(0x6FBEEB), hex(0xE6F6FF)}, {hex(0x5B8FD8), hex(0xF2B8A8), hex(0xFFE4C2)},
        {hex(0x3399E6), hex(0x99D6F7), hex(0xF6FCFF)}, {hex(0x2A6FC0), hex(0x87C3EE), hex(0xFCEFE0)}};
    const SkyColours& sky = skies[v];
    float sea = H * spreadOf(v, 0.26f, 0.54f);
    float beach = std::min(sea + H * spreadOf(v, 0.18f, 0.36f, 3), H * 0.86f);
    vGradient3(img, 0, sea, sky.top, sky.mid, sky.horizon, 0.6f);
    V2 sun{(rng.chance(0.5f) ? rng.uniform(0.08f, 0.25f) : rng.uniform(0.75f, 0.92f)) * W, rng.uniform(0.08f, 0.2f) * H};
    skyGlow(img, sun, 650, sky.horizon, 0.5f, sea);
    sunGlow(img, sun, 34, hex(0xFFFBE0), hex(0xFFF2C0), 240, 0.5f);
    clouds(img, 0, sea * 0.9f, hex(0xFFFFFF), hex(0xB9CCE2), rng.uniform(0.45f, 0.7f), 0.0045f, seedOf(rng));
    RGB seaTop = mix(hex(0x1E88B8), sky.mid, 0.25f), seaBottom = hex(0x28B8C8);
    // The water continues 134 rows below beach. The tilt lowers the shore by at most 89 rows and
    // its noise adds about 18, so no gap opens between sea and sand.
    vGradient(img, sea, beach + H * 0.15f, seaTop, seaBottom);  // under the tilted shore too
    skyGlow(img, {sun.x, sea}, 500, hex(0x9FE8F0), 0.35f, beach + 30);
    // An island with palms on the horizon.
    float ix = spreadOf(v, 0.15f, 0.85f, 2) * W, iw = spreadOf(v, 80, 260, 4);
    // Intersecting with the half-plane above sea leaves the upper half of the ellipse, so the
    // island sits on the horizon.
    fillSdf(img, {ix - iw, sea - 60, ix + iw, sea + 2}, [&](V2 p) { return std::max(sdEllipse(p, {ix, sea}, {iw, 34}, 0), p.y - sea); }, hex(0x3F7D5A));
    for (int k = 0; k < 3; ++k) {
        V2 b{ix + rng.uniform(-0.5f, 0.5f) * iw, sea - 20};
        V2 t = b + V2{rng.uniform(-14, 14), -rng.uniform(50, 80)};
        fillSdf(img, boxOf({b, t}, 4), [&](V2 p) { return sdSegment(p, b, t) - 2.5f; }, hex(0x5A4030));
        for (int f = 0; f < 6; ++f) {
            float a = float(f) * 1.047f + 0.3f;
            // Six fronds, 60 degrees apart, with tips on a flat ellipse moved 8 rows down, which
            // makes them droop.
            V2 e = t + V2{std::cos(a) * 34, std::sin(a) * 16 + 8};
            fillSdf(img, boxOf({t, e}, 6), [&](V2 p) { return sdSegment(p, t, e) - 3.5f; }, hex(0x2F6B3A));
        }
    }
    for (int k = 0; k < 320; ++k) {
        float y = rng.uniform(sea + 3, beach);
        float t = (y - sea) / (beach - sea);
        // t is 0 at the horizon and 1 at the beach; waves become longer, higher and thicker with
        // it.
        float x = rng.uniform(0, float(W)), l = rng.uniform(8, 40) * (0.4f + t);
        std::vector<V2> wave;
        for (int i = 0; i <= 10; ++i) {
            float u = float(i) / 10;
            // Half a sine arch in ten segments, 2 rows high far out and 6 at the beach.
            wave.push_back({x - l + 2 * l * u, y - std::sin(u * 3.14159f) * (2 + 4 * t)});
        }
        fillSdf(img, {x - l - 2, y - 10, x + l + 2, y + 2}, [&](V2 p) { return sdPolyline(wave, p) - (0.6f + t); }, hex(0xFFFFFF), 0.5f);
    }
    auto shore = skyline(beach, 18, 0.006f, seedOf(rng), 3);
    tilt(shore, slopeOf(v) * H * 0.2f);
    // The sand is opaque below the line and hides any waves that were scattered past the tilted
    // shore.
    fillBelow(img, shore, hex(0xF2E2B8), hex(0xE2C48E), 220, 0.12f, seedOf(rng), 0.05f);
    // Wet sand and foam line.
    for (int x = 0; x < W; ++x)
        for (int y = int(shore[size_t(x)]) - 3; y < int(shore[size_t(x)]) + 14 && y < H; ++y) {
            // The strip starts 3 rows above the shore line, which can lie outside the picture.
            if (y < 0) continue;
            float d = float(y) - shore[size_t(x)];
            // White foam peaks half a row below the line and fades to both sides; from 3 to 14
            // rows below it, wet sand fades from 0.275 to nothing.
            img.blend(x, y, d < 3 ? hex(0xFFFFFF) : hex(0xC8A878), d < 3 ? 0.7f * clamp01(1 - std::fabs(d - 0.5f) / 3) : 0.35f * (1 - d / 14));
        }
    int boats = 4 + v % 3;
    for (int b = 0; b < boats; ++b) {
        float y = rng.uniform(sea + 20, beach - 40);
        // Boats grow from half size near the horizon to 1.5 times near the beach; hull and sails
        // are all scaled by it.
        float s = 0.5f + (y - sea) / (beach - sea);
        float x = rng.uniform(0.08f, 0.92f) * W;
        std::vector<V2> hull{{x - 40 * s, y}, {x + 44 * s, y}, {x + 30 * s, y + 14 * s}, {x - 30 * s, y + 14 * s}};
        fillSdf(img, boxOf(hull, 2), [&](V2 p) { return sdPolygon(hull, p); }, b % 2 ? hex(0xC0392B) : hex(0x34495E));
        std::vector<V2> sail{{x + 2 * s, y - 4 * s}, {x + 2 * s, y - 90 * s}, {x + 40 * s, y - 8 * s}};
        fillSdf(img, boxOf(sail, 2), [&](V2 p) { return sdPolygon(sail, p); }, hex(0xFFFDF5));
        std::vector<V2> jib{{x - 2 * s, y - 8 * s}, {x - 2 * s, y - 70 * s}, {x - 30 * s, y - 8 * s}};
        fillSdf(img, boxOf(jib, 2), [&](V2 p) { return sdPolygon(jib, p); }, b % 2 ? hex(0xF4D35E) : hex(0xE9F1F7));
    }
    static const RGB stripes[][2] = {{hex(0xE63946), hex(0xFFFFFF)}, {hex(0x2A9D8F), hex(0xF4E285)}, {hex(0xF77F00), hex(0xFCBF49)}, {hex(0x457B9D), hex(0xF1FAEE)}};
    int umbrellas = 2 + v % 2;
    for (int u = 0; u < umbrellas; ++u) {
        float x = rng.uniform(0.1f, 0.9f) * W;
        // The min keeps the lower bound 10 rows above the upper one even when the beach lies very
        // low.
        float y = rng.uniform(std::min(beach + 60, H - 40.0f), H - 30.0f);
        float r = rng.uniform(55, 80);
        const RGB* st = stripes[rng.range(0, 3)];
        // The shadow is painted before pole and canopy and set 20 pixels to the right.
        fillSoft(img, {x - r, y - 10, x + r, y + 20}, [&](V2 p) { return sdEllipse(p, {x + 20, y + 6}, {r * 0.9f, 10}, 0); }, hex(0x8A6A3E), 0.35f, 6);
        fillSdf(img, {x - 3, y - r - 40, x + 3, y + 4}, [&](V2 p) { return sdSegment(p, {x, y - r * 0.95f}, {x, y}) - 2.2f; }, hex(0x6E5035));
        V2 c{x, y - r * 0.95f};
        // The canopy is the upper half of an ellipse. The colour splits the angle around c into
        // steps of an eighth of pi, so the half circle shows eight stripes in two alternating
        // colours.
        fillSdfFn(img, {x - r, c.y - r * 0.6f, x + r, c.y + 2},
                  [&](V2 p) { return std::max(sdEllipse(p, c, {r, r * 0.55f}, 0), p.y - c.y); },
                  [&](V2 p) { int k = int(std::floor((std::atan2(p.y - c.y, p.x - c.x) + 3.14159f) / 0.3927f)); return st[k % 2]; });
    }
    for (int i = 0; i < 6; ++i) bird(img, {rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.1f, 0.35f) * H}, rng.uniform(7, 13), hex(0x3A4654), rng.uniform(0, 0.25f));
    for (int k = 0; k < 50; ++k) {  // shells and pebbles
        // The min stops the range from starting below H - 10, so at least ten rows are left for
        // the pebbles.
        V2 c{rng.uniform(0, float(W)), rng.uniform(std::min(beach + 30, H - 10.0f), float(H))};
        float r = rng.uniform(2, 6);
        fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return sdEllipse(p, c, {r, r * 0.7f}, rng.uniform(0, 3)); }, mix(hex(0xFFFFFF), hex(0xD9A679), rng.uniform(0, 1)));
    }
}

// Sky, mesas on the horizon, then four dunes from far to near, each followed by its own cacti so
// that the next dune can hide their feet. v = 3 is the night picture; v must be 0 to 5.
void drawDesert(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x2F80D0), hex(0x9FD0F0), hex(0xFFF1D6)}, {hex(0x5B3A8C), hex(0xF08A5D), hex(0xFFD98E)},
        {hex(0x3A8AD8), hex(0xB3DBF2), hex(0xFBF1E0)}, {hex(0x0E1E40), hex(0x34507E), hex(0x8E8CB8)},
        {hex(0x7A4FA0), hex(0xFF8C69), hex(0xFFE0A3)}, {hex(0x2B74C6), hex(0x8FC8EE), hex(0xFFE9C9)}};
    const SkyColours& sky = skies[v];
    bool night = v == 3;
    vGradient3(img, 0, H * 0.65f, sky.top, sky.mid, sky.horizon, 0.55f);
    if (night) stars(img, rng, 0, H * 0.66f, 1100, 2.2f, hex(0xFFFFFF));
    V2 sun{rng.uniform(0.15f, 0.85f) * W, rng.uniform(0.12f, 0.3f) * H};
    skyGlow(img, {W - sun.x, H * 0.5f}, 700, sky.horizon, night ? 0.25f : 0.4f, H * 0.6f);
    sunGlow(img, sun, night ? 34 : 55, night ? hex(0xF4F1E4) : hex(0xFFF4D0), sky.horizon, 380, night ? 0.3f : 0.6f);
    if (!night) clouds(img, 0, H * 0.4f, hex(0xFFFFFF), mix(sky.mid, sky.top, 0.4f), rng.uniform(0.3f, 0.5f), 0.004f, seedOf(rng), 0.7f);
    for (int i = 0; i < 5; ++i) bird(img, {rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.1f, 0.4f) * H}, rng.uniform(7, 12), night ? hex(0xA0A8C8) : hex(0x4A3A3A), rng.uniform(0, 0.2f));
    // Mesas on the horizon.
    // The night picture takes a low place in the order, so its dark sky stays small.
    const int lay = v + 1;
    // Uses lay, not v: the night picture has lay = 4 and its horizon at row 343, while v = 2 has
    // the lowest horizon at row 571. spreadOf wraps, so lay = 6 is valid.
    float hz = H * spreadOf(lay, 0.32f, 0.64f);
    // Starts as a level line at hz; each mesa can only raise it, because the smallest row wins.
    std::vector<float> mesa(W, hz);
    for (int m = 0; m < 3; ++m) {
        float c = (spreadOf(lay, 0.1f, 0.5f, 1) + 0.4f * float(m) * 0.8f) * W, hw = rng.uniform(50, 140), top = hz - rng.uniform(50, 120) * spreadOf(lay, 0.6f, 1.8f, 4);
        for (int x = 0; x < W; ++x) {
            float d = std::fabs(float(x) - c);
            // Flat within hw of the centre, then falling 2.2 rows per column: with top = 400 and
            // hw = 100, a column 150 away is at row 510. The min with hz ends the slope at the
            // horizon.
            float hgt = d < hw ? top : top + (d - hw) * 2.2f;
            mesa[size_t(x)] = std::min(mesa[size_t(x)], std::min(hz, hgt + 3 * gradNoise(float(x) * 0.05f, float(m), 3)));
        }
    }
    fillBelow(img, mesa, mix(hex(0xB86B4B), sky.horizon, night ? 0.1f : 0.35f) * (night ? 0.45f : 1), hex(0x9A5A3C) * (night ? 0.4f : 1), 150, 0.08f, seedOf(rng));
    static const RGB sands[6] = {hex(0xE8B878), hex(0xE89A5E), hex(0xEFC58A), hex(0x6E6488), hex(0xF0A868), hex(0xE2B27A)};
    RGB sand = sands[v];
    for (int l = 0; l < 4; ++l) {
        float t = float(l) / 3;
        float base = hz + 20 + t * (H - hz) * 0.75f;
        float ph = rng.uniform(0, 6.28f), fr = rng.uniform(0.006f, 0.012f) * (1 - 0.4f * t), amp = 25 + 25 * t;
        uint32_t s = seedOf(rng);
        std::vector<float> h(W);
        // A sine gives the regular dune and noise breaks it up. Amplitude grows and frequency
        // falls with t, so near dunes are larger and wider.
        for (int x = 0; x < W; ++x) h[size_t(x)] = base - amp * std::sin(float(x) * fr + ph) - 18 * fbm(float(x) * 0.004f, t * 3, s, 3);
        const std::vector<float> faces = h;  // lit or shaded faces follow the dunes, not the slope of the land
        tilt(h, slopeOf(lay) * H * 0.34f * (1 - 0.5f * t));
        for (int x = 0; x < W; ++x) {
            // Positive means the surface falls to the right, and that side is lit. The two levels,
            // 1 and 0.7, have no transition, which draws a hard edge along each crest.
            float slope = faces[size_t(std::min(x + 1, W - 1))] - faces[size_t(std::max(x - 1, 0))];
            float lit = slope > 0 ? 1.0f : 0.7f;
            for (int y = std::max(0, int(h[size_t(x)])); y < H; ++y) {
                float cov = clamp01(float(y) + 1 - h[size_t(x)]);
                // Wind ripples: a sine over the rows, bent by noise. It changes the brightness by
                // at most 3% to either side of 0.97.
                float rip = std::sin(float(y) * 0.5f + float(x) * 0.05f + 6 * fbm(float(x) * 0.01f, float(y) * 0.02f, s, 3));
                RGB c = sand * ((0.8f + 0.25f * t) * lit * (0.97f + 0.03f * rip)) * (1 - 0.25f * clamp01((float(y) - h[size_t(x)]) / 200));
                if (!night) c = mix(c, sky.horizon, 0.3f * (1 - t));
                img.blend(x, y, c, cov);
            }
        }
        // Cacti stand in a group of their own size and place in each picture.
        int cacti = l == 0 ? 0 : l + int(spreadOf(lay, 0, 2.99f, 2));
        const float grove = spreadOf(lay, 0.22f, 0.78f, 3);
        for (int k = 0; k < cacti; ++k) {
            // The cacti scatter around one grove position; clamping keeps them within the middle
            // 90% of the width and so off the edges.
            float x = std::clamp(grove + rng.uniform(-0.22f, 0.22f), 0.05f, 0.95f) * W;
            float y = h[size_t(std::clamp(int(x), 0, W - 1))] + rng.uniform(8, 30);
            float s2 = (0.5f + t) * rng.uniform(0.7f, 1.2f);
            RGB cc = night ? hex(0x2A3A3A) : hex(0x3E7D4A);
            float hh = 120 * s2, w = 12 * s2;
            // Paints a capsule of radius r between two points. The points may come in any order,
            // so the box is built from their smaller and larger coordinates; shading runs from
            // left to right relative to a.
            auto cap = [&](V2 a, V2 b, float r) { fillSdfFn(img, {std::min(a.x, b.x) - r - 1, std::min(a.y, b.y) - r - 1, std::max(a.x, b.x) + r + 1, std::max(a.y, b.y) + r + 1}, [&](V2 p) { return sdSegment(p, a, b) - r; }, [&](V2 p) { return cc * (1.1f - 0.4f * clamp01((p.x - a.x + r) / (2 * r))); }); };
            cap({x, y}, {x, y - hh}, w);
            // Each arm is an upright piece and a level one that joins it to the trunk, sharing
            // their corner point. The right arm sits a tenth of the height above the left one.
            cap({x - 30 * s2, y - hh * 0.45f}, {x - 30 * s2, y - hh * 0.75f}, w * 0.7f);
            cap({x - 30 * s2, y - hh * 0.45f}, {x, y - hh * 0.45f}, w * 0.7f);
            cap({x + 26 * s2, y - hh * 0.55f}, {x + 26 * s2, y - hh * 0.85f}, w * 0.7f);
            cap({x + 26 * s2, y - hh * 0.55f}, {x, y - hh * 0.55f}, w * 0.7f);
        }
    }
    for (int k = 0; k < 90; ++k) {
        V2 c{rng.uniform(0, float(W)), rng.uniform(H * 0.78f, float(H))};
        float r = rng.uniform(3, 9);
        fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return sdEllipse(p, c, {r, r * 0.6f}, 0); }, sand * 0.55f);
    }
}

// Hills, ground and a path are laid first, then the trees, sorted by depth, and finally loose
// leaves over the whole picture. v must be 0 to 5.
void drawAutumn(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x7FB2E5), hex(0xD6E6F2), hex(0xFFF1D8)}, {hex(0x9BB7D4), hex(0xE8D8C8), hex(0xFFE2B8)},
        {hex(0x6C9FD8), hex(0xC8DDEF), hex(0xF8ECD8)}, {hex(0xA8B8C8), hex(0xE0D4C8), hex(0xF2E0C8)},
        {hex(0x5E97D6), hex(0xBFD8EE), hex(0xFFEBD0)}, {hex(0x8DAFD8), hex(0xF0D0B0), hex(0xFFD8A0)}};
    const SkyColours& sky = skies[v];
    vGradient3(img, 0, H * 0.8f, sky.top, sky.mid, sky.horizon, 0.5f);
    skyGlow(img, {(rng.chance(0.5f) ? 0.1f : 0.9f) * W, H * 0.3f}, 650, hex(0xFFD8A0), 0.5f, H * 0.8f);
    clouds(img, 0, H * 0.35f, hex(0xFFFFFF), hex(0xC8C0C0), 0.5f, 0.004f, seedOf(rng), 0.7f);
    for (int i = 0; i < 6; ++i) bird(img, {rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.05f, 0.3f) * H}, rng.uniform(7, 12), hex(0x4A3A3A), rng.uniform(0, 0.2f));
    const float hz = H * spreadOf(v, 0.26f, 0.62f);
    auto hills = skyline(hz, 50, 0.004f, seedOf(rng), 4);
    tilt(hills, slopeOf(v) * H * 0.3f);
    fillBelow(img, hills, mix(hex(0xC08850), sky.horizon, 0.5f), hex(0xA06A3A), 300, 0.1f, seedOf(rng));
    // Lies 0.14 H below the hills and is tilted less, so the ground covers the lower part of the
    // hills.
    auto ground = skyline(hz + H * 0.14f, 20, 0.006f, seedOf(rng), 3);
    tilt(ground, slopeOf(v) * H * 0.2f);
    fillBelow(img, ground, hex(0xB8702E), hex(0x7A4420), 300, 0.25f, seedOf(rng), 0.04f);
    // A winding path toward the horizon.
    const float pathTop = hz + H * 0.12f;
    float pc = spreadOf(v, 0.2f, 0.8f, 1) * W, sway = rng.uniform(-150, 150);
    paint(img, {0, pathTop - 2, float(W), float(H)}, [&](V2 p) {
        float t = (p.y - pathTop) / (H - pathTop);
        // The box starts two rows above the path's top, and there nothing is painted. Both returns
        // must have the same pair type, hence the spelled-out RGB{} and 0.0f.
        if (t < 0) return std::pair{RGB{}, 0.0f};
        float cx = pc + sway * std::sin(t * 2.4f) * t;
        // The half width grows from 8 at the top to 55.5 halfway and 178 at the bottom, faster
        // than linearly, which gives the perspective.
        float hw = 8 + 150 * t * t + 20 * t;
        float d = std::fabs(p.x - cx) - hw;
        return std::pair{hex(0xD8B888) * (0.9f + 0.1f * gradNoise(p.x * 0.05f, p.y * 0.05f, 11)), coverage(d)};
    });
    static const RGB leafs[] = {hex(0xE85D04), hex(0xF48C06), hex(0xFAA307), hex(0xD00000), hex(0xDC2F02), hex(0xFFBA08), hex(0x9D0208)};
    // Between 8 and 28: v = 4 has the fewest trees, v = 1 the most.
    int trees = int(spreadOf(v, 8, 28, 2));
    std::vector<V2> bases;
    for (int k = 0; k < trees; ++k) bases.push_back({rng.uniform(-40, W + 40.0f), rng.uniform(hz + H * 0.08f, H * 0.95f)});
    // Trees lower in the picture are nearer and must be painted later, so all positions are drawn
    // first and then sorted.
    std::sort(bases.begin(), bases.end(), [](V2 a, V2 b) { return a.y < b.y; });
    for (V2 b : bases) {
        // Scale 0.5 at the top of the allowed rows and 1.7 at 0.95 H. The constants repeat the
        // limits used for bases, since 0.95 - 0.08 = 0.87; change them together.
        float s = 0.5f + (b.y - hz - H * 0.08f) / (H * 0.87f - hz) * 1.2f;
        float hgt = 200 * s;
        // The trunk reaches 70% of the height and narrows upward from 6 s to 4.25 s; the leaf
        // discs start at 55% and cover its end.
        fillSdf(img, {b.x - 12 * s, b.y - hgt, b.x + 12 * s, b.y}, [&](V2 p) { return sdBox(p, {b.x, b.y - hgt * 0.35f}, {5 * s * (1.2f - 0.5f * (b.y - p.y) / hgt), hgt * 0.35f}); }, hex(0x4A2C1A));
        RGB base = leafs[rng.range(0, 6)];
        for (int i = 0; i < 18; ++i) {
            V2 c{b.x + rng.uniform(-60, 60) * s, b.y - hgt * rng.uniform(0.55f, 1.0f)};
            float r = rng.uniform(18, 34) * s;
            // All discs of a tree share 70% of one base colour, so trees differ from each other
            // more than the discs within one.
            RGB col = mix(base, leafs[rng.range(0, 6)], 0.3f) * rng.uniform(0.85f, 1.15f);
            fillSdfFn(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c, r); },
                      [&](V2 p) { return col * (1.15f - 0.4f * clamp01((p.y - c.y + r) / (2 * r))) * (0.92f + 0.1f * gradNoise(p.x * 0.1f, p.y * 0.1f, 5)); });
        }
    }
    for (int k = 0; k < 240; ++k) {  // falling and fallen leaves
        V2 c{rng.uniform(0, float(W)), rng.uniform(0, float(H))};
        float r = rng.uniform(3, 8);
        float a = rng.uniform(0, 3.14f);
        fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return sdEllipse(p, c, {r, r * 0.45f}, a); }, leafs[rng.range(0, 6)]);
    }
}

// Odd variants are night scenes, which switch star field, light, snow and window colours. Land
// goes down from far to near with its pines and houses, and the falling snow covers everything at
// the end. v must be 0 to 5.
void drawWinter(Image& img, Rng& rng, int v) {
    bool night = v % 2 == 1;
    static const SkyColours skies[6] = {
        {hex(0x7EB6E8), hex(0xC9E2F5), hex(0xF4F9FF)}, {hex(0x0B1A3A), hex(0x253E6E), hex(0x5A6FA0)},
        {hex(0x9CC0E6), hex(0xE2D2E8), hex(0xFFE8D6)}, {hex(0x14163A), hex(0x3A2E6A), hex(0x7A5E9A)},
        {hex(0x8AB8E0), hex(0xD8E8F5), hex(0xFFF6EC)}, {hex(0x0E2240), hex(0x2E4A7A), hex(0x6A84B0)}};
    const SkyColours& sky = skies[v];
    vGradient3(img, 0, H * 0.8f, sky.top, sky.mid, sky.horizon, 0.55f);
    if (night) stars(img, rng, 0, H * 0.45f, 350, 2.0f, hex(0xFFFFFF));
    V2 moon{rng.uniform(0.1f, 0.9f) * W, rng.uniform(0.1f, 0.22f) * H};
    skyGlow(img, moon, 600, night ? hex(0x5060A0) : hex(0xFFE0C8), 0.5f, H * 0.6f);
    sunGlow(img, moon, night ? 36 : 30, night ? hex(0xF6F2DA) : hex(0xFFF8E8), night ? hex(0x8090C0) : hex(0xFFF0D8), 260, 0.45f);
    clouds(img, 0, H * 0.45f, night ? hex(0x7080B0) : hex(0xFFFFFF), night ? hex(0x303A60) : hex(0xB8C4DC), 0.4f, 0.004f, seedOf(rng), night ? 0.5f : 0.8f);
    RGB snowLit = night ? hex(0xB8C8E8) : hex(0xFAFCFF), snowShade = night ? hex(0x5A6A98) : hex(0xB8CCE6);
    const float hz = H * spreadOf(v, 0.34f, 0.58f);
    auto far = skyline(hz, 60, 0.004f, seedOf(rng), 5);
    tilt(far, slopeOf(v) * H * 0.18f);
    fillBelow(img, far, mix(snowShade, sky.horizon, 0.3f), snowShade, 300, 0.05f, seedOf(rng));
    // Planted before the near hill is filled, so that hill can cover their feet.
    for (int k = 0; k < 60; ++k) {
        float x = rng.uniform(0, float(W));
        pine(img, {x, far[size_t(std::clamp(int(x), 0, W - 1))] + rng.uniform(5, 25)}, rng.uniform(30, 60), night ? hex(0x1A2E3A) : hex(0x2C5A48), snowLit, 0.5f);
    }
    auto near = skyline(hz + H * 0.16f, 35, 0.005f, seedOf(rng), 4);
    tilt(near, slopeOf(v) * H * 0.12f);
    fillBelow(img, near, snowLit, snowShade, 350, 0.18f, seedOf(rng), 0.012f);
    // A second glow after the hills, so the snow takes up the light of the sky as well. It ends at
    // 0.62 H.
    skyGlow(img, moon, 700, night ? hex(0x6878B0) : hex(0xFFE8D0), 0.35f, H * 0.62f);
    static const RGB walls[] = {hex(0xC0392B), hex(0xE9C46A), hex(0x6D9DC5), hex(0x8E5A3C), hex(0x2A9D8F), hex(0xF4A261)};
    int houses = int(spreadOf(v, 4, 11, 2));
    std::vector<float> hx;
    for (int k = 0; k < houses; ++k) hx.push_back(rng.uniform(0.04f, 0.96f) * W);
    // Sorted by column, so where houses overlap the right one stands in front.
    std::sort(hx.begin(), hx.end());
    for (int k = 0; k < houses; ++k) {
        float x = hx[size_t(k)];
        float gy = near[size_t(std::clamp(int(x), 0, W - 1))] + rng.uniform(30, 140);
        // Depth scale from the house's row: 0.7 at the near hill's untilted height and 1.2 at 150
        // rows below it.
        float s = 0.7f + (gy - hz - H * 0.16f) / 300;
        float w = rng.uniform(70, 110) * s, hgt = rng.uniform(55, 80) * s;
        RGB wall = walls[rng.range(0, 5)] * (night ? 0.6f : 1);
        fillSoft(img, {x - w, gy - 8, x + w * 1.4f, gy + 18}, [&](V2 p) { return sdEllipse(p, {x + w * 0.3f, gy + 4}, {w * 1.1f, 10}, 0); }, snowShade * 0.8f, 0.5f, 8);
        fillSdf(img, {x - w / 2, gy - hgt, x + w / 2, gy}, [&](V2 p) { return sdBox(p, {x, gy - hgt / 2}, {w / 2, hgt / 2}); }, wall);
        std::vector<V2> roof{{x - w * 0.62f, gy - hgt}, {x + w * 0.62f, gy - hgt}, {x, gy - hgt - w * 0.55f}};
        // The chimney is painted before the roof, which then hides its lower end.
        fillSdf(img, {x + w * 0.18f, gy - hgt - w * 0.6f, x + w * 0.32f, gy - hgt}, [&](V2 p) { return sdBox(p, {x + w * 0.25f, gy - hgt - w * 0.35f}, {w * 0.06f, w * 0.2f}); }, hex(0x5A3A2A));
        fillSdf(img, boxOf(roof, 2), [&](V2 p) { return sdPolygon(roof, p); }, snowLit);
        // Intersects the roof with the rows below its eaves line, which leaves a shaded strip 6 s
        // high along the lower edge.
        fillSdf(img, boxOf(roof, 2), [&](V2 p) { return std::max(sdPolygon(roof, p), -(p.y - (gy - hgt - 6 * s))); }, snowShade, 0.6f);
        // w already contains s, so this compares the unscaled width with 90: houses from the upper
        // half of the range 70 to 110 have two windows.
        int wins = w > 90 * s ? 2 : 1;
        for (int i = 0; i < wins; ++i) {
            float wx = x + (wins == 1 ? 0 : (i ? w * 0.22f : -w * 0.22f));
            RGB lit = night ? hex(0xFFD27A) : hex(0xFFF0B8);
            // At night the glow comes before the pane and bars, so it lights the wall but does not
            // wash them out.
            if (night) paint(img, circleBox({wx, gy - hgt * 0.55f}, 40), [&](V2 p) { float d = len(p - V2{wx, gy - hgt * 0.55f}); return std::pair{hex(0xFFC860), 0.35f * std::exp(-d * d / 500)}; });
            fillSdf(img, {wx - 12 * s, gy - hgt * 0.75f, wx + 12 * s, gy - hgt * 0.3f}, [&](V2 p) { return sdBox(p, {wx, gy - hgt * 0.55f}, {9 * s, 11 * s}, 2); }, lit);
            fillSdf(img, {wx - 12 * s, gy - hgt * 0.75f, wx + 12 * s, gy - hgt * 0.3f}, [&](V2 p) { return std::min(sdBox(p, {wx, gy - hgt * 0.55f}, {9 * s, 1.2f}), sdBox(p, {wx, gy - hgt * 0.55f}, {1.2f, 11 * s})); }, wall * 0.6f);
        }
        // Smoke from the chimney.
        for (int i = 0; i < 6; ++i) {
            // Each puff is 16 rows higher and 6 pixels further right than the last, with a slight
            // sway, and its radius grows from 6 to 16.
            V2 c{x + w * 0.25f + float(i) * 6 + 8 * std::sin(float(i)), gy - hgt - w * 0.6f - float(i) * 16};
            fillSoft(img, circleBox(c, 14 + float(i) * 2), [&](V2 p) { return sdCircle(p, c, 6 + float(i) * 2); }, night ? hex(0x8A94B0) : hex(0xE6ECF2), 0.3f, 6);
        }
    }
    for (int k = 0; k < 22; ++k) {
        float x = rng.uniform(0, float(W)), y = rng.uniform(hz + H * 0.22f, float(H));
        pine(img, {x, y}, rng.uniform(80, 150), night ? hex(0x18302A) : hex(0x245C44), snowLit, 0.7f);
    }
    for (int k = 0; k < 700; ++k) {  // falling snow
        V2 c{rng.uniform(0, float(W)), rng.uniform(0, float(H))};
        float r = rng.uniform(0.8f, 3.2f);
        fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return sdCircle(p, c, r); }, hex(0xFFFFFF), rng.uniform(0.5f, 0.95f));
    }
}

// Night sky, star band and ribbons first, then the hills with their pines. Even variants mirror
// these into a lake, and cabins, close pines and sparkle are added afterwards without a
// reflection. v must be 0 to 5.
void drawAurora(Image& img, Rng& rng, int v) {
    static const RGB tops[6] = {hex(0x050B1E), hex(0x140A30), hex(0x061428), hex(0x1A0820), hex(0x04101C), hex(0x0A1030)};
    static const RGB lows[6] = {hex(0x1A3A5A), hex(0x5A3070), hex(0x125A58), hex(0x6A2E4A), hex(0x205878), hex(0x304A8A)};
    static const RGB ribbons[6][2] = {{hex(0x3DFFA0), hex(0xB06CFF)}, {hex(0x7CFFCB), hex(0xFF6FB5)}, {hex(0x42F5C8), hex(0x4D8CFF)},
                                      {hex(0xB4FF6A), hex(0xFF5E8A)}, {hex(0x4CFFB0), hex(0x9DFFF0)}, {hex(0x8AFF80), hex(0xD08CFF)}};
    vGradient(img, 0, H, tops[v], lows[v]);
    stars(img, rng, 0, H * 0.8f, 900, 2.4f, hex(0xFFFFFF));
    // Milky-way band.
    uint32_t ms = seedOf(rng);
    float ang = rng.uniform(-0.6f, 0.6f);
    paint(img, {0, 0, float(W), float(H)}, [&](V2 p) {
        // Turns coordinates around a point in the upper middle, so the band can be described by
        // q.y alone: it is 0.61 as strong 90 pixels off its axis.
        V2 q = rot(p - V2{W * 0.5f, H * 0.35f}, ang);
        float band = std::exp(-q.y * q.y / (2 * 90.0f * 90.0f));
        float n = fbm(p.x * 0.006f, p.y * 0.006f, ms, 5) * 0.5f + 0.5f;
        return std::pair{hex(0xC8D0FF), band * n * 0.35f};
    });
    int count = 3 + v % 2;
    for (int r = 0; r < count; ++r) {
        uint32_t s = seedOf(rng);
        // Each ribbon hangs about 0.12 H below the previous one, so they spread over the sky
        // instead of piling up.
        float base = H * (spreadOf(v, 0.12f, 0.3f, 3) + 0.12f * float(r) + rng.uniform(0, 0.05f));
        float amp = rng.uniform(80, 180);
        // Foot and top colour advance at different speeds through the table: for v = 4 the second
        // ribbon takes its foot from row 5 and its top from row 0.
        RGB c0 = ribbons[(v + r) % 6][0], c1 = ribbons[(v + 2 * r) % 6][1];
        float hgt = rng.uniform(260, 420);
        for (int x = 0; x < W; ++x) {
            float cy = base + amp * fbm(float(x) * 0.002f, float(r) * 5, s, 3);
            // Narrow vertical rays: a sine across the columns with a noisy phase, so their spacing
            // is uneven. Its strength varies between 0.1 and 1.
            float streak = 0.55f + 0.45f * std::sin(float(x) * 0.11f + 4 * fbm(float(x) * 0.01f, 1, s + 1, 2));
            float bright = 0.5f + 0.5f * fbm(float(x) * 0.003f, 7, s + 2, 3);
            for (int y = std::max(0, int(cy - hgt)); y < std::min(H, int(cy + 30)); ++y) {
                float dy = cy - float(y);
                // Below the foot the light is gone within a few rows, 0.37 after 11; above it
                // fades slowly and still has 0.06 at full height. That gives the ribbon a sharp
                // lower edge.
                float a = dy >= 0 ? std::exp(-dy / (hgt * 0.35f)) : std::exp(-(dy * dy) / 120);
                RGB col = mix(c0, c1, clamp01(dy / hgt));
                img.blend(x, y, col, clamp01(a * streak * bright * 0.75f));
            }
        }
    }
    V2 moon{rng.uniform(0.1f, 0.9f) * W, rng.uniform(0.08f, 0.2f) * H};
    sunGlow(img, moon, 26, hex(0xFFF8E0), hex(0x9AB0E0), 160, 0.35f);
    // Variants 1 and 4 get high ridged mountains, the others low rounded hills.
    auto hills = skyline(H * spreadOf(v, 0.52f, 0.8f), v % 3 == 1 ? 120 : 50, v % 3 == 1 ? 0.0025f : 0.004f, seedOf(rng), 5, v % 3 == 1);
    tilt(hills, slopeOf(v) * H * 0.22f);
    bool lake = v % 2 == 0;
    fillBelow(img, hills, hex(0x6A80B0), hex(0x34466A), 200, 0.3f, seedOf(rng), 0.008f);
    for (int k = 0; k < 70; ++k) {
        float x = rng.uniform(-10, W + 10.0f);
        float y = hills[size_t(std::clamp(int(x), 0, W - 1))] + rng.uniform(2, 30);
        pine(img, {x, y}, rng.uniform(40, 120), hex(0x0A1420), hex(0x9AB0D0), 0.35f);
    }
    // The water line is fixed at 0.86 H, so how much of the hills shows above it depends on their
    // own height.
    if (lake) reflect(img, H * 0.86f, hex(0x0A1830), 0.2f, 4, seedOf(rng));
    // Cabins with lit windows.
    for (int cabin = 0; cabin < 3; ++cabin) {
    // Each cabin has its own section of the width. The largest factor is 0.95, so the index into
    // hills stays in range.
    float cx = (0.15f + 0.35f * float(cabin) + rng.uniform(0, 0.1f)) * W, cy = hills[size_t(int(cx))] + rng.uniform(20, 60);
    fillSdf(img, {cx - 40, cy - 40, cx + 40, cy}, [&](V2 p) { return sdBox(p, {cx, cy - 18}, {30, 18}); }, hex(0x0C0C14));
    std::vector<V2> roof{{cx - 38, cy - 36}, {cx + 38, cy - 36}, {cx, cy - 62}};
    fillSdf(img, boxOf(roof, 2), [&](V2 p) { return sdPolygon(roof, p); }, hex(0x0C0C14));
    paint(img, circleBox({cx, cy - 18}, 50), [&](V2 p) { float d = len(p - V2{cx, cy - 18}); return std::pair{hex(0xFFC060), 0.4f * std::exp(-d * d / 300)}; });
    fillSdf(img, {cx - 10, cy - 28, cx + 10, cy - 8}, [&](V2 p) { return sdBox(p, {cx, cy - 18}, {7, 7}); }, hex(0xFFD27A));
    }
    for (int k = 0; k < 5; ++k) {  // tall pines close by
        // One pine in each fifth of the width, at a random place inside it, so they neither bunch
        // together nor leave a side empty.
        float x = (float(k) + rng.uniform(0.1f, 0.9f)) * W / 5;
        pine(img, {x, rng.uniform(H * 0.93f, H + 30.0f)}, rng.uniform(120, 260), hex(0x0E1A28), hex(0xB8C8E8), 0.45f);
    }
    for (int k = 0; k < 300; ++k) {  // moonlit snow sparkle
        V2 c{rng.uniform(0, float(W)), rng.uniform(H * 0.7f, float(H))};
        fillSdf(img, circleBox(c, 3), [&](V2 p) { return sdCircle(p, c, rng.uniform(0.6f, 1.6f)); }, hex(0xE0ECFF), 0.7f);
    }
}

// Sky, fields and trees come first, then the balloons from small to large, and birds last. v must
// be 0 to 5.
void drawBalloons(Image& img, Rng& rng, int v) {
    static const SkyColours skies[6] = {
        {hex(0x3C8DDE), hex(0x9ED0F2), hex(0xF4FAFF)}, {hex(0x5A7FCF), hex(0xF3B6A0), hex(0xFFE5C0)},
        {hex(0x2C7FD6), hex(0x8BC8F0), hex(0xEAF6FF)}, {hex(0x6A6FC8), hex(0xE8A8C0), hex(0xFFDCC8)},
        {hex(0x4496E2), hex(0xB2DCF5), hex(0xFFF6E6)}, {hex(0x3571C4), hex(0xA0C8EC), hex(0xFCE8D2)}};
    const SkyColours& sky = skies[v];
    vGradient3(img, 0, H, sky.top, sky.mid, sky.horizon, 0.6f);
    clouds(img, 0, H * 0.7f, hex(0xFFFFFF), mix(sky.mid, sky.top, 0.3f), rng.uniform(0.25f, 0.5f), 0.004f, seedOf(rng), 0.85f);
    // Patchwork fields below.
    const float hz = H * spreadOf(v, 0.6f, 0.86f);
    auto h = skyline(hz, 30, 0.004f, seedOf(rng), 4);
    tilt(h, slopeOf(v) * H * 0.16f);
    static const RGB fields[] = {hex(0x8CBF5A), hex(0xC9D66B), hex(0x6FA84B), hex(0xE0C060), hex(0x9CC46A), hex(0xB6D07A)};
    uint32_t fs = seedOf(rng);
    for (int x = 0; x < W; ++x)
        for (int y = std::max(0, int(h[size_t(x)])); y < H; ++y) {
            float cov = clamp01(float(y) + 1 - h[size_t(x)]);
            float d = float(y) - h[size_t(x)];
            // Fields widen with distance below the line, from 90 pixels to 180 at 50 rows, as in
            // patchwork but without its bent borders and furrows.
            float u = (float(x) - W * 0.5f) / (1 + d * 0.02f);
            int fx = int(std::floor(u / 90)), fy = int(std::floor(std::sqrt(d) * 1.6f));
            RGB c = fields[hash3(fx, fy, fs) % 6];
            c = mix(c, sky.horizon, 0.45f * std::exp(-d / 40));
            img.blend(x, y, c * (0.92f + 0.08f * gradNoise(float(x) * 0.05f, float(y) * 0.05f, fs)), cov);
        }
    for (int k = 0; k < 60; ++k) {
        float x = rng.uniform(0, float(W));
        float y = h[size_t(std::clamp(int(x), 0, W - 1))] + rng.uniform(5, float(H) - h[size_t(std::clamp(int(x), 0, W - 1))]);
        // 0.4 at the horizon row and 1.4 at the bottom. The tilt lifts one side above hz, where
        // the formula can turn negative: with 71 rows of lift over 125 rows of land it gives
        // -0.17, so 0.2 is the floor.
        float s2 = std::max(0.2f, 0.4f + (y - hz) / (H - hz));
        roundTree(img, rng, {x, y}, 26 * s2 + 8, hex(0x5A4030), hex(0x3F7A3A));
    }
    static const RGB gores[][3] = {{hex(0xE63946), hex(0xFFD166), hex(0xF1FAEE)}, {hex(0x118AB2), hex(0x06D6A0), hex(0xFFFFFF)},
                                   {hex(0xFF7F11), hex(0xFFE066), hex(0xD62828)}, {hex(0x8338EC), hex(0xFF006E), hex(0xFFBE0B)},
                                   {hex(0x2A9D8F), hex(0xE9C46A), hex(0xE76F51)}, {hex(0x3A86FF), hex(0xFFFFFF), hex(0xFB5607)}};
    int n = 9 + v % 3;
    struct B { V2 c; float r; int pal; };
    std::vector<B> bs;
    // Each picture gathers its balloons in its own part of the sky, at its own size.
    const V2 flock{spreadOf(v, 0.22f, 0.78f, 1) * W, spreadOf(v, 0.25f, 0.5f, 4) * H};
    const float big = spreadOf(v, 60, 130, 2);
    // Positions scatter around flock and are clamped to the sky. Centres stay at least 120 rows
    // above hz, so the balloons fly clear of most of the land.
    for (int i = 0; i < n; ++i)
        bs.push_back({{std::clamp(flock.x + rng.uniform(-0.3f, 0.3f) * W, 0.06f * W, 0.94f * W), std::clamp(flock.y + rng.uniform(-0.22f, 0.22f) * H, 0.1f * H, hz - 120)},
                      rng.uniform(22, big), rng.range(0, 5)});
    // Small balloons count as distant, so they are painted first and larger ones overlap them.
    std::sort(bs.begin(), bs.end(), [](const B& a, const B& b) { return a.r < b.r; });
    for (const B& b : bs) {
        V2 c = b.c;
        float r = b.r;
        const RGB* pal = gores[b.pal];
        // The envelope joins a disc with a tapering lower part. The half width shrinks from r at
        // the centre to 0.28 r at the mouth, 1.35 r further down.
        auto sdf = [&](V2 p) {
            float top = sdCircle(p, c, r);
            // Taper toward the mouth of the envelope.
            float t = clamp01((p.y - c.y) / (r * 1.35f));
            float hw = r * (1 - t * 0.72f);
            float bottom = std::max(std::fabs(p.x - c.x) - hw, std::max(c.y - p.y, p.y - (c.y + r * 1.35f)));
            return std::min(top, bottom);
        };
        fillSdfFn(img, {c.x - r - 2, c.y - r - 2, c.x + r + 2, c.y + r * 1.4f}, sdf, [&](V2 p) {
            // Divides by the same taper as the outline, so u is -1 to 1 from edge to edge on each
            // row and the stripes narrow toward the mouth. The constants 0.72 and 1.35 must match
            // those in sdf.
            float u = (p.x - c.x) / (r * (1 - 0.72f * clamp01((p.y - c.y) / (r * 1.35f))) + 1e-3f);
            float a = std::asin(std::clamp(u, -1.0f, 1.0f));
            // The arcsine turns the flat offset into an angle around the balloon, so eight gores
            // look narrower toward the sides: u = 0.5 gives 30 degrees and gore 5. At u = 1 the
            // result is 8, which the modulo still maps to a valid colour.
            int k = int(std::floor((a + 1.5708f) / 3.14159f * 8));
            RGB col = pal[k % 3];
            // Brightest at an angle of 0.5, to the right of the middle, which makes the envelope
            // look round.
            float shade = 0.75f + 0.35f * std::cos(a - 0.5f) - 0.15f * clamp01((p.y - c.y) / r);
            return col * shade;
        });
        float by = c.y + r * 1.35f + r * 0.35f;
        fillSdf(img, {c.x - r, c.y + r, c.x + r, by + 2}, [&](V2 p) {
            // The ropes start at the mouth's corners, 0.28 r from the middle, and draw in to 0.12
            // r at the basket. The minimum thickness of 0.5 keeps them visible on small balloons.
            return std::min(sdSegment(p, {c.x - r * 0.28f, c.y + r * 1.35f}, {c.x - r * 0.12f, by - r * 0.1f}),
                            sdSegment(p, {c.x + r * 0.28f, c.y + r * 1.35f}, {c.x + r * 0.12f, by - r * 0.1f})) - std::max(0.5f, r * 0.012f);
        }, hex(0x4A3A2A));
        fillSdf(img, {c.x - r * 0.2f, by - r * 0.15f, c.x + r * 0.2f, by + r * 0.1f}, [&](V2 p) { return sdBox(p, {c.x, by}, {r * 0.14f, r * 0.11f}, r * 0.02f); }, hex(0x8A5A32));
    }
    for (int i = 0; i < 5; ++i) bird(img, {rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.1f, 0.6f) * H}, rng.uniform(6, 11), hex(0x3A4654), rng.uniform(0, 0.2f));
}

}  // namespace gen::pic
