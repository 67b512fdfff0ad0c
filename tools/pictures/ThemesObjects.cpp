// Things: flowers, city skylines, still lifes, underwater scenes, sweets.
#include <algorithm>
#include <cmath>

#include "Scenery.h"
#include "Themes.h"

namespace gen::pic {

namespace {

// Paints five kinds of picture into an image the caller supplies. Each draw function takes a
// variant v that indexes tables of six entries, so v must lie in 0 to 5. Work runs from back to
// front: a backdrop goes down first and later shapes cover earlier ones, so the order of the fills
// decides what looks near. A shape is a bounding box plus a distance function that is negative
// inside, with one colour or a colour function. The picture draws its random values from one Rng,
// so adding, removing or moving a draw changes everything painted after it.
uint32_t seedOf(Rng& rng) { return uint32_t(rng.next()); }

// Each disc is drawn at 0.8 of r and given a softness of 0.2 of r, so the blurred rim has exactly
// the room left between the disc's edge and its box.
void bokeh(Image& img, Rng& rng, int count, RGB a, RGB b, float rmin, float rmax) {
    for (int i = 0; i < count; ++i) {
        V2 c{rng.uniform(0, float(W)), rng.uniform(0, float(H))};
        float r = rng.uniform(rmin, rmax);
        fillSoft(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c, r * 0.8f); }, mix(a, b, rng.uniform(0, 1)), rng.uniform(0.15f, 0.4f), r * 0.2f);
    }
}

// A shaded sphere with a highlight and a soft contact shadow.
void sphere(Image& img, V2 c, float r, RGB col, V2 light, float shadowY) {
    // shadowY is also a switch: zero or less leaves the shadow out. The shadow is painted before
    // the ball, which then covers its near part.
    if (shadowY > 0)
        fillSoft(img, {c.x - r * 1.6f, shadowY - r, c.x + r * 2.2f, shadowY + r}, [&](V2 p) { return sdEllipse(p, {c.x + r * 0.4f, shadowY}, {r * 1.05f, r * 0.22f}, 0); }, hex(0x201810), 0.45f, r * 0.3f);
    fillSdfFn(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c, r); }, [&](V2 p) {
        // q is the position in units of the radius, and with z it forms the surface normal. The
        // max matters for rim pixels a little outside the circle, where 1 - dot(q, q) is negative
        // and the root would give NaN.
        V2 q = (p - c) / r;
        float z = std::sqrt(std::max(0.0f, 1 - dot(q, q)));
        // The light has only x and y; its depth part is fixed at 0.6. For the light (-0.55, -0.55)
        // the vector is about 0.98 long, so ndl peaks near 0.98. Raised to the power 30 that is
        // about 0.59, while 0.8 gives only about 0.001, which keeps the highlight small.
        float ndl = clamp01(q.x * light.x + q.y * light.y + z * 0.6f);
        float specular = std::pow(clamp01(ndl), 30.0f);
        return col * (0.35f + 0.75f * ndl) + RGB{1, 1, 1} * (0.55f * specular);
    });
}

}  // namespace

void drawFlowers(Image& img, Rng& rng, int v) {
    // len and width are fractions of a petal layer's radius, and layers is the number of petal
    // rings. The entries share their index with bgTop and bgBottom, so a new kind needs an entry
    // in all three tables.
    struct Kind { int petals; float len, width; RGB petal, tip, centre; int layers; };
    static const Kind kinds[6] = {
        {21, 0.95f, 0.16f, hex(0xFFFFFF), hex(0xF2F0FF), hex(0xFFC300), 2},   // daisy
        {8, 0.9f, 0.42f, hex(0xFF7EB6), hex(0xFFD6E8), hex(0xF9C80E), 1},     // cosmos
        {26, 0.75f, 0.2f, hex(0xFFC300), hex(0xFFE066), hex(0x5C3B1E), 2},    // sunflower
        {5, 0.85f, 0.7f, hex(0xE63946), hex(0xFF8C8C), hex(0x1D1D1D), 1},     // poppy
        {5, 0.9f, 0.55f, hex(0x5E8BFF), hex(0xB8CCFF), hex(0xFFF3B0), 1},     // flax
        {14, 0.8f, 0.32f, hex(0xB5179E), hex(0xF72585), hex(0xFFB3C6), 3}};   // dahlia
    const Kind& k = kinds[v];
    static const RGB bgTop[6] = {hex(0x7FB77E), hex(0x9AD0C2), hex(0x6A994E), hex(0xA7C957), hex(0x84A98C), hex(0x52796F)};
    static const RGB bgBottom[6] = {hex(0x2D6A4F), hex(0x2F6F62), hex(0x386641), hex(0x4F772D), hex(0x354F52), hex(0x1F3B35)};
    vGradient(img, 0, H, bgTop[v], bgBottom[v]);
    lightWash(img, hex(0xFFF0C0), hex(0xB0C8FF), 0.12f, rng.uniform(0, 6.28f));
    bokeh(img, rng, 60, hex(0xFFFFE0), k.petal, 20, 70);
    // Leaves.
    for (int i = 0; i < 45; ++i) {
        V2 c{rng.uniform(0, float(W)), rng.uniform(0, float(H))};
        float l = rng.uniform(40, 110), a = rng.uniform(0, 6.28f);
        RGB col = mix(hex(0x2D6A4F), hex(0x95D5B2), rng.uniform(0, 1));
        // Rotating by -a moves the pixel into the leaf's own axes, where q.x runs along the leaf
        // and the vein follows q.y = 0. The vein fades fast: 2 pixels off the axis it has 37
        // percent of its strength, at 4 pixels about 2 percent. The box has the leaf's half length
        // as radius, so it fits at every angle.
        fillSdfFn(img, circleBox(c, l), [&](V2 p) { return sdEllipse(p, c, {l, l * 0.3f}, a); }, [&](V2 p) {
            V2 q = rot(p - c, -a);
            float vein = std::exp(-q.y * q.y / 4);
            return col * (0.85f + 0.2f * (q.x / l)) + RGB{0.1f, 0.12f, 0.08f} * vein;
        });
    }
    int n = 7 + rng.range(0, 3);
    struct F { V2 c; float r; float ang; };
    std::vector<F> fl;
    for (int i = 0; i < n; ++i) fl.push_back({{rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.06f, 0.94f) * H}, rng.uniform(55, 150), rng.uniform(0, 6.28f)});
    // Small blooms come first so that larger ones overlap them and seem nearer. The sort must
    // precede the loop, which draws a random hue per flower in this order.
    std::sort(fl.begin(), fl.end(), [](const F& a, const F& b) { return a.r < b.r; });
    for (const F& f : fl) {
        // Variant 0 gets a weight of zero and so keeps its white petals, yet the random hue is
        // still drawn. Other kinds move a quarter of the way toward that hue.
        RGB hue = mix(k.petal, hsv(rng.uniform(0, 1), 0.5f, 1), v == 0 ? 0.0f : 0.25f);
        fillSoft(img, circleBox(f.c + V2{8, 12}, f.r * 1.1f), [&](V2 p) { return sdCircle(p, f.c + V2{8, 12}, f.r * 0.8f); }, hex(0x102010), 0.3f, f.r * 0.2f);
        for (int layer = k.layers - 1; layer >= 0; --layer) {
            // Each further layer loses 22 percent of the bloom's radius and three petals. With 14
            // petals and three layers that gives 14, 11 and 8 petals at radii of 1, 0.78 and 0.56.
            // A new kind needs more than three petals for each extra layer.
            float lr = f.r * (1 - 0.22f * float(layer));
            int pn = k.petals - layer * 3;
            for (int i = 0; i < pn; ++i) {
                // Petals are spread evenly over the full circle, and each layer is turned a
                // further 0.3 radians so that its petals do not line up with those of the next.
                float a = f.ang + float(i) * 6.2831853f / float(pn) + float(layer) * 0.3f;
                float pl = lr * k.len * 0.5f;
                // pl is half a petal's length. The petal starts 0.2 lr from the middle and ends at
                // 0.2 lr plus lr times len, so with len 0.95 it reaches 1.15 lr, past the nominal
                // radius.
                V2 pc{f.c.x + std::cos(a) * (lr * 0.2f + pl), f.c.y + std::sin(a) * (lr * 0.2f + pl)};
                // Keeps the half width below the half length, which the box of radius pl + 2
                // relies on. With len 0.85, width 0.7 and lr 100, pl is 42.5, the cap 40.4 and the
                // wanted value 37, so 37 is used.
                float pw = std::min(pl * 0.95f, lr * k.width * 0.5f + 2);
                fillSdfFn(img, circleBox(pc, pl + 2), [&](V2 p) { return sdEllipse(p, pc, {pl, pw}, a); }, [&](V2 p) {
                    float t = clamp01(len(p - f.c) / lr);
                    V2 q = rot(p - pc, -a);
                    float crease = 1 - 0.15f * std::exp(-q.y * q.y / (pw * pw * 0.05f + 1));
                    return mix(hue * (0.7f + 0.1f * float(layer)), k.tip, t * 0.8f) * crease;
                });
            }
        }
        // A dark centre, judged by its red channel alone, gets the larger disc; in this table that
        // picks the sunflower and the poppy. The disc is painted after the petals and hides their
        // inner ends.
        float cr = f.r * (k.centre.r < 0.5f ? 0.32f : 0.2f);
        fillSdfFn(img, circleBox(f.c, cr), [&](V2 p) { return sdCircle(p, f.c, cr); }, [&](V2 p) {
            V2 q = p - f.c;
            // Radius and angle together bend the rings into spiral arms. The factor on the angle
            // must stay a whole number, or a visible seam appears where atan2 jumps from pi to
            // -pi.
            float ring = 0.85f + 0.15f * std::sin(len(q) * 0.9f + std::atan2(q.y, q.x) * 13);
            return k.centre * ring * (1.1f - 0.4f * clamp01((q.x + q.y) / (2 * cr) + 0.5f));
        });
    }
}

void drawSkyline(Image& img, Rng& rng, int v) {
    static const RGB tops[6] = {hex(0x0D1B3E), hex(0x1A1040), hex(0x101A48), hex(0x231942), hex(0x0B2447), hex(0x1B1B3A)};
    static const RGB mids[6] = {hex(0x5E3A8C), hex(0xB24A82), hex(0x3F5AA8), hex(0xE0607E), hex(0x576CBC), hex(0x8A4F7D)};
    static const RGB lows[6] = {hex(0xFF9E5E), hex(0xFFC07A), hex(0xF7A072), hex(0xFFD29D), hex(0xF9A03F), hex(0xFF8A5B)};
    // The ground line also picks the foreground: above 0.72 of the height the city gets a river,
    // otherwise a street with lamps and cars.
    float ground = H * spreadOf(v, 0.58f, 0.86f);
    // Towers climb toward one side of the picture, and how tall the city stands varies.
    const float stature = spreadOf(v, 0.7f, 1.25f, 3);
    vGradient3(img, 0, ground, tops[v], mids[v], lows[v], 0.55f);
    stars(img, rng, 0, H * 0.4f, 250, 1.8f, hex(0xFFFFFF));
    skyGlow(img, {(rng.chance(0.5f) ? 0.05f : 0.95f) * W, ground}, 750, lows[v], 0.55f, ground);
    V2 moon{rng.uniform(0.1f, 0.9f) * W, rng.uniform(0.08f, 0.22f) * H};
    sunGlow(img, moon, 28, hex(0xFFF5D8), mids[v], 200, 0.4f);
    clouds(img, 0, H * 0.5f, mix(lows[v], mids[v], 0.5f), mids[v] * 0.6f, 0.45f, 0.003f, seedOf(rng), 0.6f);
    static const RGB winLit[] = {hex(0xFFD97A), hex(0xFFF1B8), hex(0xFFB85C), hex(0xCFE8FF)};
    for (int layer = 0; layer < 3; ++layer) {
        float t = float(layer) / 2;
        // Layers run from far to near with t at 0, 0.5 and 1, so the share of near-black rises
        // from 0.3 through 0.575 to 0.85 and the nearest towers are the darkest.
        RGB body = mix(mix(mids[v], tops[v], 0.6f), hex(0x0A0A14), 0.3f + 0.55f * t);
        float x = -rng.uniform(0, 40);
        while (x < W) {
            float w = rng.uniform(45, 110) * (0.8f + 0.4f * t);
            // The slope term leans the city to one side: with a slope of 1 the factor falls from
            // 1.35 at the left edge to 0.65 at the right. A negative slope turns this round.
            float hgt = rng.uniform(0.18f, 0.5f) * H * (1.1f - 0.25f * t) * stature * (1 + 0.7f * slopeOf(v) * (0.5f - x / W));
            if (rng.chance(0.12f)) hgt *= 1.4f;
            // Nearer layers start up to 30 pixels lower so that the towers behind show over them.
            // The max stops a tall tower at 6 percent of the picture's height.
            float top = std::max(ground - hgt + t * 30, H * 0.06f);
            float x0 = x, x1 = x + w;
            int style = rng.range(0, 2);
            fillSdf(img, {x0, top - 40, x1, ground}, [&](V2 p) {
                float d = sdBox(p, {(x0 + x1) / 2, (top + ground) / 2}, {w / 2, (ground - top) / 2});
                // Taking the smaller of two distances joins the shapes. Style 1 adds a roof block
                // 24 high and style 2 a mast. The mast ends 39.5 above the roof with its rounding,
                // just inside the 40 pixels the box allows, so a taller one needs a larger box.
                if (style == 1) d = std::min(d, sdBox(p, {(x0 + x1) / 2, top - 12}, {w * 0.3f, 12}));
                if (style == 2) d = std::min(d, sdSegment(p, {(x0 + x1) / 2, top}, {(x0 + x1) / 2, top - 38}) - 1.5f);
                return d;
            }, body);
            if (layer > 0) {
                // gx and gy are the steps from one window to the next: the window's size plus a
                // gap of at least 4 across and 5 down, so windows never touch.
                float cw = rng.uniform(7, 10), ch = rng.uniform(9, 13), gx = cw + rng.uniform(4, 8), gy = ch + rng.uniform(5, 9);
                uint32_t ws = seedOf(rng);
                float litRate = rng.uniform(0.3f, 0.7f);
                RGB lit = winLit[rng.range(0, 3)];
                for (float wy = top + 10; wy + ch < ground - 6; wy += gy)
                    for (float wx = x0 + 6; wx + cw < x1 - 4; wx += gx) {
                        // Lit windows come from a hash of position and tower seed instead of the
                        // Rng, so the number of windows does not disturb later random draws. The
                        // low ten bits decide on or off: 512 gives about 0.5 and lights up only if
                        // litRate is higher. The next eight bits set the brightness between 0.8
                        // and 1.
                        uint32_t hsh = hash3(int(wx), int(wy), ws);
                        bool on = float(hsh & 1023) / 1023.0f < litRate;
                        RGB c = on ? lit * (0.8f + 0.2f * float((hsh >> 10) & 255) / 255.0f) : body * 1.35f;
                        fillSdf(img, {wx, wy, wx + cw, wy + ch}, [&](V2 p) { return sdBox(p, {wx + cw / 2, wy + ch / 2}, {cw / 2, ch / 2}); }, c, on ? 1.0f : 0.7f);
                    }
            }
            // Neighbours overlap by up to 10 pixels or leave a gap of up to 14. A tower is at
            // least 36 wide, so x still advances by 26 or more and the loop ends.
            x += w + rng.uniform(-10, 14);
        }
    }
    if (ground < H * 0.72f) {  // a river in front of a city that stands high
        // This call gets only the image, not the towers, so whatever it is to mirror has to be
        // painted by now.
        reflect(img, ground, tops[v], 0.35f, 8, seedOf(rng));
    } else {
        vGradient(img, ground, H, hex(0x202030), hex(0x101018));
        for (int i = 0; i < 14; ++i) {  // street lights
            // Each lamp stays between 0.3 and 0.7 of its own fourteenth of the width, so two
            // neighbours are never closer than 0.6 of a slot.
            float x = (float(i) + 0.3f + rng.uniform(0, 0.4f)) * W / 14;
            fillSdf(img, {x - 2, ground + 10, x + 2, ground + 70}, [&](V2 p) { return sdSegment(p, {x, ground + 20}, {x, ground + 70}) - 1.5f; }, hex(0x404050));
            // The glow has dropped to about a millionth of its strength 40 pixels out, so the edge
            // of the box does not show as a square.
            paint(img, circleBox({x, ground + 18}, 40), [&](V2 p) { float d = len(p - V2{x, ground + 18}); return std::pair{hex(0xFFD27A), 0.7f * std::exp(-d * d / 120)}; });
        }
        for (int k = 0; k < 60; ++k) {  // car lights
            float y = rng.uniform(ground + 80, float(H) - 10), x = rng.uniform(0, float(W));
            RGB c = k % 2 ? hex(0xFF4040) : hex(0xFFF0C0);
            fillSdf(img, {x - 30, y - 3, x + 30, y + 3}, [&](V2 p) { return sdSegment(p, {x - 25, y}, {x + 25, y}) - 1.5f; }, c, 0.6f);
        }
    }
}

void drawStillLife(Image& img, Rng& rng, int v) {
    static const RGB walls[6] = {hex(0xE9DCC9), hex(0xCFE0E8), hex(0xF2D7D9), hex(0xDCE8D2), hex(0xE8E0F0), hex(0xF5E6C8)};
    static const RGB tables[6] = {hex(0x9C6B43), hex(0x4F6D7A), hex(0xB56576), hex(0x6B8F71), hex(0x7D6B91), hex(0xA0522D)};
    float tableY = H * spreadOf(v, 0.46f, 0.72f);
    vGradient(img, 0, tableY, walls[v] * 1.05f, walls[v] * 0.8f);
    // Striped wallpaper with small diamonds; its period does not divide the cut, so no two cells match.
    float period = rng.uniform(34, 44);
    RGB stripe = walls[v] * 0.9f, motif = mix(walls[v], tables[v], 0.5f);
    paint(img, {0, 0, float(W), tableY}, [&](V2 p) {
        float u = std::fmod(p.x, period) / period;
        int col = int(p.x / period);
        // Diamonds repeat every two periods down a column, and odd columns are shifted by one
        // period. With a period of 40, even columns have them at y 40 and 120, odd ones at 0 and
        // 80. Adding the two absolute distances gives the diamond outline, 6 pixels from centre to
        // corner.
        float my = std::fmod(p.y + float(col % 2) * period, period * 2) - period;
        float dm = std::fabs(std::fmod(p.x, period) - period / 2) + std::fabs(my) - 6;
        if (dm < 1) return std::pair{motif, coverage(dm) * 0.8f};
        return std::pair{stripe, u < 0.3f ? 0.6f : 0.0f};
    });
    // A shelf with books on one side, a framed painting on the other.
    bool shelfLeft = slopeOf(v) > 0;
    // The shelf spans 4 to 42 percent of the width or 58 to 96. The painting's centre is drawn
    // from the other half, so the two ranges have to change together.
    float sx0 = shelfLeft ? W * 0.04f : W * 0.58f, sx1 = sx0 + W * 0.38f, sy = tableY * rng.uniform(0.42f, 0.55f);
    fillSoft(img, {sx0, sy, sx1 + 12, sy + 30}, [&](V2 p) { return sdBox(p, {(sx0 + sx1) / 2 + 6, sy + 14}, {(sx1 - sx0) / 2, 6}); }, hex(0x302010), 0.35f, 8);
    // Stops once fewer than 30 pixels of shelf are left. That is the widest book, so an upright
    // one cannot stick out past the end.
    for (float bx = sx0 + 8; bx < sx1 - 30;) {
        float bw = rng.uniform(14, 30), bh = rng.uniform(60, 110);
        RGB bc = hsv(rng.uniform(0, 1), rng.uniform(0.35f, 0.7f), rng.uniform(0.5f, 0.9f));
        bool lean = rng.chance(0.15f);
        float ang = lean ? 0.25f : 0.0f;
        // A leaning book turns about its centre. Half its height times sin(0.25) is about 0.12 of
        // the height, so this shift keeps its foot in the slot at bx.
        V2 bcn{bx + bw / 2 + (lean ? bh * 0.12f : 0), sy - bh / 2};
        fillSdfFn(img, {bx - 30, sy - bh - 10, bx + bw + 30, sy + 1}, [&](V2 p) { return sdBox(rot(p - bcn, -ang), {0, 0}, {bw / 2, bh / 2}, 2); },
                  [&](V2 p) { V2 q = rot(p - bcn, -ang); return bc * (std::fabs(q.y + bh * 0.3f) < 3 ? 1.35f : 1.0f) * (1.05f - 0.2f * clamp01(q.x / bw + 0.5f)); });
        // The top of a leaning book reaches about a quarter of its height to the side. Moving on
        // by 0.3 of the height, 30 for a book 100 tall, leaves room for it.
        bx += bw + (lean ? bh * 0.3f : rng.uniform(0, 4));
    }
    // Painted after the books so that the board covers their lower edge.
    fillSdf(img, {sx0, sy - 2, sx1, sy + 12}, [&](V2 p) { return sdBox(p, {(sx0 + sx1) / 2, sy + 5}, {(sx1 - sx0) / 2, 6}, 2); }, tables[v] * 1.1f);
    float fx = (shelfLeft ? rng.uniform(0.62f, 0.82f) : rng.uniform(0.18f, 0.38f)) * W, fy = tableY * rng.uniform(0.3f, 0.45f), fw = rng.uniform(110, 160), fh = fw * 0.75f;
    RGB sky1 = hsv(rng.uniform(0, 1), 0.4f, 0.9f);
    fillSoft(img, {fx - fw - 20, fy - fh - 20, fx + fw + 30, fy + fh + 30}, [&](V2 p) { return sdBox(p, {fx + 8, fy + 10}, {fw + 10, fh + 10}); }, hex(0x302010), 0.35f, 12);
    fillSdf(img, {fx - fw - 14, fy - fh - 14, fx + fw + 14, fy + fh + 14}, [&](V2 p) { return sdBox(p, {fx, fy}, {fw + 12, fh + 12}); }, hex(0xB08040));
    fillSdfFn(img, {fx - fw, fy - fh, fx + fw, fy + fh}, [&](V2 p) { return sdBox(p, {fx, fy}, {fw, fh}); }, [&](V2 p) {
        // fw and fh are half sizes, so t runs from 0 at the top of the canvas to 1 at its bottom.
        // The first matching test below wins: hill, then sun, then sky.
        float t = (p.y - fy + fh) / (2 * fh);
        float hill = fy + fh * 0.3f + 18 * std::sin((p.x - fx) * 0.03f);
        if (p.y > hill) return mix(hex(0x6A9A4A), hex(0x3A6A2A), t);
        if (len(p - V2{fx + fw * 0.4f, fy - fh * 0.4f}) < fh * 0.22f) return hex(0xFFF0B0);
        return mix(sky1, hex(0xFFFFFF), t * 0.6f);
    });
    // Window light falling on the wall.
    float wx = rng.uniform(0.1f, 0.6f) * W;
    // The patch comes after the shelf and the painting, so the light falls on them as well as on
    // the wall. Moving the box's centre sideways with height slants the rectangle into a
    // parallelogram.
    paint(img, {0, 0, float(W), tableY}, [&](V2 p) {
        float d = sdBox(p, {wx + (tableY - p.y) * 0.3f, tableY * 0.4f}, {130, 170}, 10);
        return std::pair{hex(0xFFF8E8), 0.3f * softCoverage(d, 30)};
    });
    skyGlow(img, {wx, -40}, 620, hex(0xFFF4D8), 0.45f, tableY);
    uint32_t ws = seedOf(rng);
    paint(img, {0, tableY, float(W), float(H)}, [&](V2 p) {
        float grainv = std::sin(p.y * 0.15f + 6 * fbm(p.x * 0.004f, p.y * 0.03f, ws, 4));
        RGB c = tables[v] * (0.85f + 0.1f * grainv) * (1.1f - 0.3f * (p.y - tableY) / (H - tableY));
        return std::pair{c, 1.0f};
    });
    fillSdf(img, {0, tableY - 2, float(W), tableY + 8}, [&](V2 p) { return sdBox(p, {W / 2.0f, tableY + 3}, {W / 2.0f + 5, 4}); }, tables[v] * 1.25f);
    static const RGB fruit[] = {hex(0xF77F00), hex(0xD62828), hex(0xFCBF49), hex(0x70A13C), hex(0x9B2226), hex(0xE9C46A), hex(0x6A4C93)};
    V2 light{-0.55f, -0.55f};
    // A vase or a bottle.
    float vx = spreadOf(v, 0.15f, 0.85f, 2) * W, vh = spreadOf(v, 240, 420, 4), vr = rng.uniform(80, 110);
    RGB vc = hsv(rng.uniform(0, 1), 0.45f, 0.75f);
    fillSoft(img, {vx - vr * 2, tableY + 10, vx + vr * 3, tableY + 70}, [&](V2 p) { return sdEllipse(p, {vx + vr * 0.8f, tableY + 38}, {vr * 1.5f, 22}, 0); }, hex(0x201810), 0.4f, 14);
    fillSdfFn(img, {vx - vr - 2, tableY + 30 - vh, vx + vr + 2, tableY + 34}, [&](V2 p) {
        // t is 0 at the foot and 1 at the rim. The half width starts at 0.55 vr, swells to the
        // full vr at t 0.4, is back at 0.55 vr at 0.8 and then steps to about 0.3 vr for the neck.
        // The outer max cuts the outline off at foot and rim.
        float t = clamp01((tableY + 30 - p.y) / vh);
        float prof = vr * (0.55f + 0.45f * std::sin(3.14159f * std::min(1.0f, t * 1.25f))) * (t > 0.8f ? 0.55f : 1.0f);
        return std::max(std::fabs(p.x - vx) - prof, std::max(p.y - (tableY + 30), (tableY + 30 - vh) - p.y));
    }, [&](V2 p) {
        float u = (p.x - vx) / vr;
        // The shading peaks at u = -0.35, left of the middle, to agree with the light used for the
        // fruit. The gloss is a strip around u = -0.4 that dies out 0.2 to either side.
        float sh = 0.5f + 0.5f * std::cos((u + 0.35f) * 1.6f);
        RGB c = vc * (0.45f + 0.7f * sh) + RGB{1, 1, 1} * (0.4f * std::pow(clamp01(1 - std::fabs(u + 0.4f) * 5), 2.0f));
        // Darkens a strip 5 pixels high in every 40. The absolute value keeps fmod from going
        // negative above the table line, where every pixel would otherwise pass the test.
        float band = std::fmod(std::fabs(p.y - tableY) * 0.05f, 2.0f) < 0.25f ? 0.85f : 1.0f;
        return c * band;
    });
    // Cubes and cones.
    int blocks = 3 + v % 2;
    for (int b = 0; b < blocks; ++b) {
        float s = rng.uniform(70, 120), bx = rng.uniform(0.08f, 0.92f) * W, by = tableY + rng.uniform(60, 200);
        RGB c = hsv(rng.uniform(0, 1), 0.5f, 0.85f);
        fillSoft(img, {bx - s, by - s, bx + s * 2.5f, by + s}, [&](V2 p) { return sdBox(p, {bx + s * 0.6f, by - s * 0.2f}, {s * 0.9f, s * 0.35f}, 10); }, hex(0x201810), 0.35f, 16);
        // The three faces share their corners, so a moved corner must move in each face that uses
        // it. The back edge lies 0.3 s to the right and 0.3 s up: for s = 100, 30 pixels each way.
        // The top is lightest and the right side darkest, as light from the upper left demands.
        std::vector<V2> front{{bx - s / 2, by - s}, {bx + s / 2, by - s}, {bx + s / 2, by}, {bx - s / 2, by}};
        std::vector<V2> topf{{bx - s / 2, by - s}, {bx + s / 2, by - s}, {bx + s * 0.8f, by - s * 1.3f}, {bx - s * 0.2f, by - s * 1.3f}};
        std::vector<V2> side{{bx + s / 2, by - s}, {bx + s * 0.8f, by - s * 1.3f}, {bx + s * 0.8f, by - s * 0.3f}, {bx + s / 2, by}};
        fillSdf(img, boxOf(front, 2), [&](V2 p) { return sdPolygon(front, p); }, c * 0.95f);
        fillSdf(img, boxOf(topf, 2), [&](V2 p) { return sdPolygon(topf, p); }, c * 1.2f);
        fillSdf(img, boxOf(side, 2), [&](V2 p) { return sdPolygon(side, p); }, c * 0.65f);
    }
    int fruits = int(spreadOf(v, 4, 11, 1));
    std::vector<std::pair<V2, float>> fr;
    for (int i = 0; i < fruits; ++i) {
        float r = rng.uniform(45, 95);
        fr.push_back({{rng.uniform(0.06f, 0.94f) * W, tableY + rng.uniform(20, float(H) - tableY - 20) - r * 0.6f}, r});
    }
    for (int i = 0; i < 14; ++i) {  // cherries and nuts toward the front
        float r = rng.uniform(12, 22);
        fr.push_back({{rng.uniform(0.03f, 0.97f) * W, rng.uniform(tableY + 120, float(H) - 10)}, r});
    }
    // A lower centre counts as nearer, so it is painted later and overlaps those behind. Large and
    // small fruit share one list for this; drawing them in two passes would break the overlap.
    std::sort(fr.begin(), fr.end(), [](auto& a, auto& b) { return a.first.y < b.first.y; });
    for (auto& [c, r] : fr) {
        RGB col = fruit[rng.range(0, 6)];
        sphere(img, c, r, col, light, c.y + r * 0.9f);
        if (rng.chance(0.6f)) {
            V2 s0{c.x + 2, c.y - r * 0.9f};
            fillSdf(img, {s0.x - 6, s0.y - 20, s0.x + 10, s0.y + 4}, [&](V2 p) { return sdSegment(p, s0, s0 + V2{5, -16}) - 2.5f; }, hex(0x5A3A1A));
            V2 lc = s0 + V2{14, -10};
            fillSdf(img, circleBox(lc, 16), [&](V2 p) { return sdEllipse(p, lc, {14, 6}, -0.5f); }, hex(0x4F8A3A));
        }
    }
}

void drawUnderwater(Image& img, Rng& rng, int v) {
    static const RGB tops[6] = {hex(0x4CC9F0), hex(0x48CAE4), hex(0x5BC0BE), hex(0x56CFE1), hex(0x64DFDF), hex(0x4EA8DE)};
    static const RGB lows[6] = {hex(0x03045E), hex(0x023E8A), hex(0x0B2545), hex(0x1B263B), hex(0x00296B), hex(0x14213D)};
    vGradient(img, 0, H, tops[v], lows[v]);
    // Light rays from the surface.
    for (int i = 0; i < 7; ++i) {
        float x = rng.uniform(0, float(W)), w = rng.uniform(20, 70), sl = rng.uniform(-0.4f, 0.4f);
        paint(img, {0, 0, float(W), float(H)}, [&](V2 p) {
            // w is half the width of a ray, and the p.y * sl term slants it. The strength falls in
            // a straight line from 0.18 at the surface to nothing at the bottom.
            float d = std::fabs(p.x - x - p.y * sl) - w;
            return std::pair{hex(0xE0FFFF), softCoverage(d, 30) * 0.18f * (1 - p.y / H)};
        });
    }
    // Sandy floor.
    auto floorH = skyline(H * spreadOf(v, 0.64f, 0.88f), 25, 0.005f, seedOf(rng), 4);
    // floorH holds one height per pixel column. The tilt must come before the sand is filled and
    // before corals, weeds and pebbles read their ground height, or they would float or sink.
    tilt(floorH, slopeOf(v) * H * 0.22f);
    fillBelow(img, floorH, hex(0xE6CFA0), hex(0xA08860), 150, 0.1f, seedOf(rng));
    static const RGB coral[] = {hex(0xFF6B6B), hex(0xFF9F1C), hex(0xF15BB5), hex(0xFEE440), hex(0x9B5DE5), hex(0xFF8FA3)};
    for (int c = 0; c < 6; ++c) {  // branching corals
        float x = rng.uniform(0.03f, 0.97f) * W;
        // The extra 10 pixels sink the foot into the sand, so no gap shows under it on uneven
        // ground.
        float y = floorH[size_t(std::clamp(int(x), 0, W - 1))] + 10;
        RGB col = coral[rng.range(0, 5)];
        std::vector<std::pair<V2, V2>> segs;
        // Each tip is an end point with its heading. Growth starts at minus a quarter turn, which
        // is up because y grows downward.
        std::vector<std::pair<V2, float>> tips{{{x, y}, -1.5708f}};
        for (int gen = 0; gen < 4; ++gen) {
            // New tips go into their own list, since adding to tips while looping over it could
            // invalidate the references in use. The rounds add 3, 6, 12 and 24 branches, 45 in
            // all.
            std::vector<std::pair<V2, float>> next;
            for (auto& [p, a] : tips) {
                int kids = gen == 0 ? 3 : 2;
                for (int k = 0; k < kids; ++k) {
                    float na = a + rng.uniform(-0.6f, 0.6f);
                    // Branches shrink with each round, so the longest possible path is 45 times
                    // 3.1, about 140 pixels. That fits the 200 pixels the box allows; more rounds
                    // or longer branches need a larger box.
                    float l = rng.uniform(25, 45) * (1 - 0.15f * float(gen));
                    V2 q = p + V2{std::cos(na), std::sin(na)} * l;
                    segs.push_back({p, q});
                    next.push_back({q, na});
                }
            }
            tips = next;
        }
        Box b{x - 200, y - 200, x + 200, y + 5};
        fillSdf(img, b, [&](V2 p) { float d = 1e9f; for (auto& s : segs) d = std::min(d, sdSegment(p, s.first, s.second)); return d - 5; }, col);
    }
    for (int k = 0; k < 12; ++k) {  // seaweed
        float x = rng.uniform(0, float(W)), hgt = rng.uniform(120, 300), ph = rng.uniform(0, 6);
        // The clamp keeps the index inside floorH even if x comes out equal to the picture's
        // width.
        float y0 = floorH[size_t(std::clamp(int(x), 0, W - 1))] + 15;
        std::vector<V2> line;
        for (int i = 0; i <= 20; ++i) {
            float t = float(i) / 20;
            // The sway is scaled by t, so the weed stays fixed at its root and moves up to 16
            // pixels at the tip. With its thickness it stays within the 40 pixels the box leaves
            // on each side.
            line.push_back({x + std::sin(t * 6 + ph) * 16 * t, y0 - t * hgt});
        }
        fillSdf(img, {x - 40, y0 - hgt - 10, x + 40, y0 + 2}, [&](V2 p) { return sdPolyline(line, p) - 5; }, mix(hex(0x2D6A4F), hex(0x52B788), rng.uniform(0, 1)));
    }
    static const RGB fishCols[][2] = {{hex(0xFF9F1C), hex(0xFFFFFF)}, {hex(0xFFD60A), hex(0x003566)}, {hex(0x4CC9F0), hex(0xF72585)},
                                      {hex(0xE63946), hex(0xF1FAEE)}, {hex(0x80ED99), hex(0x22577A)}, {hex(0xF15BB5), hex(0xFEE440)}};
    for (int j = 0; j < 4; ++j) {  // jellyfish
        V2 c{rng.uniform(0.05f, 0.95f) * W, rng.uniform(0.1f, 0.6f) * H};
        float r = rng.uniform(18, 40);
        RGB col = hsv(rng.uniform(0.75f, 0.95f), 0.35f, 1);
        for (int t = 0; t < 5; ++t) {
            std::vector<V2> line;
            float x0 = c.x + (float(t) - 2) * r * 0.35f;
            for (int i = 0; i <= 10; ++i) line.push_back({x0 + std::sin(float(i) * 0.8f + float(t)) * 4, c.y + float(i) * r * 0.18f});
            fillSdf(img, {x0 - 10, c.y, x0 + 10, c.y + r * 2}, [&](V2 p) { return sdPolyline(line, p) - 1.2f; }, col, 0.6f);
        }
        // The max keeps only the part of the circle above its centre, which makes the bell. It is
        // painted after the tentacles and veils their upper ends.
        fillSdf(img, circleBox(c, r + 2), [&](V2 p) { return std::max(sdCircle(p, c, r), p.y - c.y); }, col, 0.75f);
    }
    // The fish swim as one school, in its own part of each picture.
    int fish = int(spreadOf(v, 10, 26, 2));
    const V2 school{spreadOf(v, 0.25f, 0.75f, 1) * W, spreadOf(v, 0.2f, 0.45f, 4) * H};
    for (int f = 0; f < fish; ++f) {
        // Fish scatter around the school's centre. The clamps then keep each centre inside the
        // picture and off its lowest fifth.
        V2 c{std::clamp(school.x + rng.uniform(-0.28f, 0.28f) * W, 0.05f * W, 0.95f * W), std::clamp(school.y + rng.uniform(-0.18f, 0.18f) * H, 0.06f * H, 0.8f * H)};
        float s = rng.uniform(18, 50);
        float dir = rng.sign();
        const RGB* fc = fishCols[rng.range(0, 5)];
        // dir mirrors tail, stripes and eye together. The tail's point lies 0.9 s behind the
        // centre, inside the body that is painted next, so the joint is hidden.
        std::vector<V2> tail{{c.x - dir * s * 0.9f, c.y}, {c.x - dir * s * 1.6f, c.y - s * 0.55f}, {c.x - dir * s * 1.6f, c.y + s * 0.55f}};
        fillSdf(img, boxOf(tail, 2), [&](V2 p) { return sdPolygon(tail, p); }, fc[0] * 0.85f);
        fillSdfFn(img, circleBox(c, s * 1.1f), [&](V2 p) { return sdEllipse(p, c, {s, s * 0.55f}, 0); }, [&](V2 p) {
            float u = (p.x - c.x) * dir / s;
            // u runs from -1 at the tail end to 1 at the nose, and adding 3 keeps fmod positive.
            // The stripes fall at u = -0.55, 0.15 and 0.85.
            bool stripe = std::fabs(std::fmod(u + 3.0f, 0.7f) - 0.35f) < 0.08f;
            RGB col = stripe ? fc[1] : fc[0];
            return col * (1.15f - 0.4f * clamp01((p.y - c.y) / (s * 0.55f) * 0.5f + 0.5f));
        });
        V2 eye{c.x + dir * s * 0.55f, c.y - s * 0.12f};
        fillSdf(img, circleBox(eye, s * 0.14f), [&](V2 p) { return sdCircle(p, eye, s * 0.12f); }, hex(0xFFFFFF));
        fillSdf(img, circleBox(eye, s * 0.08f), [&](V2 p) { return sdCircle(p, eye + V2{dir * s * 0.02f, 0}, s * 0.06f); }, hex(0x101010));
    }
    for (int b = 0; b < 90; ++b) {  // bubbles
        V2 c{rng.uniform(0, float(W)), rng.uniform(0, H * 0.85f)};
        float r = rng.uniform(2, 11);
        // The absolute value turns the filled circle into an outline 1.6 pixels thick.
        fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return std::fabs(sdCircle(p, c, r)) - 0.8f; }, hex(0xE8FFFF), 0.7f);
        fillSdf(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c + V2{-r * 0.35f, -r * 0.35f}, r * 0.22f); }, hex(0xFFFFFF), 0.8f);
    }
    for (int s = 0; s < 70; ++s) {  // shells and pebbles over the whole floor
        float x = rng.uniform(0, float(W));
        const float fy = floorH[size_t(std::clamp(int(x), 0, W - 1))];
        // The max keeps the range in order where the floor lies close to the bottom edge. With the
        // floor 10 pixels above it, the range is 10 to 30 pixels below the picture.
        V2 c{x, rng.uniform(fy + 20, std::max(fy + 40, float(H)))};
        float r = rng.uniform(4, 12);
        fillSdf(img, circleBox(c, r + 1), [&](V2 p) { return sdEllipse(p, c, {r, r * 0.7f}, 0); }, mix(hex(0xFFF1E6), hex(0xC9A66B), rng.uniform(0, 1)));
    }
}

void drawSweets(Image& img, Rng& rng, int v) {
    static const RGB bgs[6][2] = {{hex(0xFFE5EC), hex(0xFFC2D1)}, {hex(0xE0F4FF), hex(0xB8E0F6)}, {hex(0xFFF3D6), hex(0xFFE0A8)},
                                  {hex(0xEADCF8), hex(0xD0B8F0)}, {hex(0xDFF7E8), hex(0xB8EBCB)}, {hex(0xFFE8D6), hex(0xFFCBA4)}};
    vGradient(img, 0, H, bgs[v][0], bgs[v][1]);
    // Polka dots on the backdrop.
    float step = rng.uniform(60, 90);
    // Both loops run one step past the edge so that dots are cut off there instead of leaving a
    // bare margin. Every second row is shifted by half a step.
    for (float y = step / 2; y < H + step; y += step)
        for (float x = step / 2 + float(int(y / step) % 2) * step / 2; x < W + step; x += step)
            fillSdf(img, circleBox({x, y}, 12), [&](V2 p) { return sdCircle(p, {x, y}, 9); }, hex(0xFFFFFF), 0.5f);
    static const RGB candy[] = {hex(0xFF4D6D), hex(0xFFB703), hex(0x4CC9F0), hex(0x7B2CBF), hex(0x06D6A0), hex(0xFF7F51), hex(0xF15BB5)};
    // Call this before painting the sweet it belongs to, or the shadow would lie on top.
    auto shadow = [&](V2 c, float rx, float ry) {
        fillSoft(img, {c.x - rx * 1.5f, c.y - ry * 2, c.x + rx * 1.5f, c.y + ry * 2}, [&](V2 p) { return sdEllipse(p, c, {rx, ry}, 0); }, hex(0x603040), 0.25f, ry * 0.8f);
    };
    for (int k = 0; k < 7; ++k) {  // soft diagonal ribbons on the backdrop
        // The ribbon moves half a pixel to the right per row, so starting as far left as -200 lets
        // some enter from the side and fill the lower left.
        float x = rng.uniform(-200, float(W)), w = rng.uniform(30, 70);
        RGB col = mix(bgs[v][1], hex(0xFFFFFF), rng.uniform(0, 0.6f));
        paint(img, {0, 0, float(W), float(H)}, [&](V2 p) { return std::pair{col, coverage(std::fabs(p.x - x - p.y * 0.5f) - w) * 0.6f}; });
    }
    int items = 44 + rng.range(0, 6);
    for (int i = 0; i < items; ++i) {
        V2 c{rng.uniform(0.04f, 0.96f) * W, rng.uniform(0.06f, 0.94f) * H};
        int kind = rng.range(0, 3);
        RGB a = candy[rng.range(0, 6)], b = candy[rng.range(0, 6)];
        float r = rng.uniform(32, 78);
        if (kind == 0) {  // lollipop
            // These angles all point downward, as y grows down. The stick starts at the centre and
            // is painted first, so the head hides its upper end.
            float ang = rng.uniform(0.6f, 2.5f);
            V2 e = c + V2{std::cos(ang), std::sin(ang)} * r * 2.4f;
            fillSdf(img, boxOf({c, e}, 8), [&](V2 p) { return sdSegment(p, c, e) - 5; }, hex(0xFAFAFA));
            shadow(c + V2{10, 14}, r, r);
            fillSdfFn(img, circleBox(c, r), [&](V2 p) { return sdCircle(p, c, r); }, [&](V2 p) {
                V2 q = p - c;
                // Adding radius to angle winds the two colours into a spiral, with about 52 pixels
                // between turns. The jump in atan2 is exactly one period of the sine, so no seam
                // shows.
                float s = std::sin(std::atan2(q.y, q.x) * 1 + len(q) * 0.12f);
                RGB col = s > 0 ? a : hex(0xFFFFFF);
                return col * (1.1f - 0.3f * clamp01((q.x + q.y) / (2 * r) + 0.5f));
            });
        } else if (kind == 1) {  // donut
            shadow(c + V2{8, 14}, r, r * 0.9f);
            // The distance to a circle at 0.68 r, less 0.32 r, gives a ring from 0.36 r to r. The
            // glaze covers roughly 0.42 to 0.92 of the radius, and its nine waves widen it at both
            // edges at once.
            fillSdfFn(img, circleBox(c, r), [&](V2 p) { return std::fabs(sdCircle(p, c, r * 0.68f)) - r * 0.32f; }, [&](V2 p) {
                V2 q = p - c;
                float d = len(q) / r;
                float wav = 0.08f * std::sin(std::atan2(q.y, q.x) * 9);
                bool glaze = d > 0.42f - wav && d < 0.92f + wav;
                return glaze ? b * (1.05f - 0.25f * clamp01(q.y / r * 0.5f + 0.5f)) : hex(0xD9A066) * (1.1f - 0.3f * d);
            });
            for (int s = 0; s < 22; ++s) {
                float ang = rng.uniform(0, 6.28f), rr = rng.uniform(0.5f, 0.85f) * r;
                V2 sp = c + V2{std::cos(ang), std::sin(ang)} * rr;
                float sa = rng.uniform(0, 3.14f);
                V2 d{std::cos(sa) * 5, std::sin(sa) * 5};
                fillSdf(img, circleBox(sp, 8), [&](V2 p) { return sdSegment(p, sp - d, sp + d) - 1.8f; }, candy[rng.range(0, 6)]);
            }
        } else if (kind == 2) {  // wrapped candy
            float ang = rng.uniform(-0.6f, 0.6f);
            V2 ax{std::cos(ang), std::sin(ang)};
            shadow(c + V2{8, r * 0.6f}, r * 1.4f, r * 0.3f);
            for (int sgn = -1; sgn <= 1; sgn += 2) {
                V2 tip = c + ax * (r * 1.35f * float(sgn));
                V2 nrm{-ax.y, ax.x};
                // Each twist starts 0.6 r from the centre, inside the body's half length of 0.75
                // r. The body is painted afterwards and covers both points.
                std::vector<V2> tw{c + ax * (r * 0.6f * float(sgn)), tip + nrm * (r * 0.45f), tip - nrm * (r * 0.45f)};
                fillSdf(img, boxOf(tw, 2), [&](V2 p) { return sdPolygon(tw, p); }, b * 0.9f);
            }
            fillSdfFn(img, circleBox(c, r), [&](V2 p) { return sdEllipse(p, c, {r * 0.75f, r * 0.5f}, ang); }, [&](V2 p) {
                V2 q = rot(p - c, -ang);
                // Adding 200 keeps the sum positive across the whole sweet, so the stripes run on
                // evenly instead of mirroring about the middle. In every 24 units, 10 are
                // coloured.
                bool st = std::fmod(std::fabs(q.x + q.y + 200), 24.0f) < 10;
                return (st ? a : hex(0xFFFFFF)) * (1.1f - 0.35f * clamp01(q.y / (r * 0.5f) * 0.5f + 0.5f));
            });
        } else {  // macaron
            shadow(c + V2{6, r * 0.5f}, r * 0.9f, r * 0.25f);
            // Goes from the bottom shell through the cream to the top shell, so each overlaps the
            // one below. Their centres lie at 0.28 r, 0 and -0.28 r; with half heights of 0.22,
            // 0.13 and 0.22 r they overlap and leave no gap.
            for (int layer = 2; layer >= 0; --layer) {
                float y = c.y + float(layer - 1) * r * 0.28f;
                RGB col = layer == 1 ? hex(0xFFF8F0) : a;
                float ry = layer == 1 ? r * 0.13f : r * 0.22f;
                fillSdfFn(img, circleBox({c.x, y}, r), [&](V2 p) { return sdEllipse(p, {c.x, y}, {r * (layer == 1 ? 0.74f : 0.8f), ry}, 0); }, [&](V2 p) {
                    return col * (1.12f - 0.3f * clamp01((p.y - y) / ry * 0.5f + 0.5f));
                });
            }
        }
    }
}

}  // namespace gen::pic
