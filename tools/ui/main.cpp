// UI content in the house style: 9-slice panels and buttons, icons, the cash icons and their
// templates, the reward-box atlas and the hint hand. Everything is drawn 4x larger and
// box-filtered down, so edges are anti-aliased.
//
//   gen_ui <out-dir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/Draw.h"
#include "common/Json.h"
#include "common/Parallel.h"

using namespace gen;

namespace {

// Each sprite pixel is averaged from 4 x 4 = 16 canvas pixels.
constexpr int kSS = 4;
const RGB kSlate = hex(0x34495E), kGold = hex(0xFFE156), kCash = hex(0x2EAD5B), kGift = hex(0xFF7A1A), kOrange = hex(0xFF8A01);

// Drawing in sprite pixels on a supersampled canvas.
class Art {
public:
    // w and h are sprite pixels and the canvas is kSS times as large. Callers give coordinates,
    // radii and widths in sprite pixels; the methods below do the conversion.
    Art(int w, int h) : w_(w), h_(h), img_(w * kSS, h * kSS) {}
    template <class Sdf>
    void fill(Sdf&& sdf, RGB c, float opacity = 1) {
        // The point is scaled down before the shape function and the distance scaled up after it.
        // Canvas x = 40 is looked up at sprite x = 10, and a distance of 2 sprite pixels comes
        // back as 8 canvas pixels. Without the second factor, edges would be blurred over four
        // times the width.
        fillSdf(img_, {0, 0, float(img_.width()), float(img_.height())}, [&](V2 p) { return sdf(p / float(kSS)) * float(kSS); }, c, opacity);
    }
    template <class Sdf, class Col>
    void fillFn(Sdf&& sdf, Col&& col, float opacity = 1) {
        // The colour callback gets its point in sprite pixels too, so gradients use the same
        // coordinates as shapes.
        fillSdfFn(img_, {0, 0, float(img_.width()), float(img_.height())}, [&](V2 p) { return sdf(p / float(kSS)) * float(kSS); },
                  [&](V2 p) { return col(p / float(kSS)); }, opacity);
    }
    template <class Sdf>
    void soft(Sdf&& sdf, RGB c, float opacity, float softPx) {
        // The softness is a length and needs the same scaling as the distances.
        fillSoft(img_, {0, 0, float(img_.width()), float(img_.height())}, [&](V2 p) { return sdf(p / float(kSS)) * float(kSS); }, c, opacity, softPx * kSS);
    }
    // Outline then body: a readable shape on any background.
    template <class Sdf>
    void outlined(Sdf&& sdf, RGB body, RGB line, float width) {
        // Subtracting width from a signed distance moves the edge outward by that much. The line
        // colour goes down first and the body covers all but this rim, so the order of the two
        // fills matters.
        fill([&](V2 p) { return sdf(p) - width; }, line);
        fill(sdf, body);
    }
    // Returns a new, reduced image and leaves the canvas as it is.
    Image done() const { return img_.downsample(kSS); }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    int w_, h_;
    Image img_;
};

// One row of the sprite table in main. draw is called on a worker thread, so it must not change
// shared state.
struct Output {
    std::string path;  // sprite path under Resources, without extension
    std::function<Image()> draw;
    std::string sidecar;  // JSON text or empty
};

// The border values are written in the order l, b, r, t. The calls in main pass four equal
// numbers, so a swapped order would not show there.
std::string border(int l, int b, int r, int t) {
    return Json::object().set("pivot", Json::array({0.5, 0.5})).set("border", Json::array({l, b, r, t})).dump();
}

// "$" as strokes: two arcs and a bar; c = centre, r = radius of each arc.
float sdDollar(V2 p, V2 c, float r, float stroke) {
    // Both arcs go into one polyline. The upper one runs from -20 to -270 degrees around (c.x, c.y
    // - r) and ends at c; the lower one runs from -90 to 160 degrees around (c.x, c.y + r) and
    // starts at c. They meet there without a gap and form the S.
    std::vector<V2> s;
    for (int i = 0; i <= 24; ++i) {
        float a = (-20.0f - 250.0f * float(i) / 24) * 3.14159265f / 180;
        s.push_back({c.x + std::cos(a) * r, c.y - r + std::sin(a) * r});
    }
    for (int i = 0; i <= 24; ++i) {
        float a = (-90.0f + 250.0f * float(i) / 24) * 3.14159265f / 180;
        s.push_back({c.x + std::cos(a) * r, c.y + r + std::sin(a) * r});
    }
    float d = sdPolyline(s, p) - stroke * 0.5f;
    // The arcs reach 2 r above and below c and the bar 2.55 r, so it sticks out at both ends. At
    // 0.32 of the stroke on each side it is thinner than the S.
    float bar = sdSegment(p, {c.x, c.y - r * 2.55f}, {c.x, c.y + r * 2.55f}) - stroke * 0.32f;
    return std::min(d, bar);
}

// A margin of 1 px keeps the edge clear of the image border. With size 128 and radius 63, the
// radius equals the half side and the result is a circle; main uses this for UI/circle.
Image roundedRect(int size, float radius) {
    Art a(size, size);
    float h = float(size) * 0.5f;
    a.fill([&](V2 p) { return sdBox(p, {h, h}, {h - 1, h - 1}, radius); }, {1, 1, 1});
    return a.done();
}

// The body spans 24 to 168 px, which leaves 24 px around it for the shadow. Rounded corners end at
// 56 px, inside the 64 px border given in main, so stretching the middle does not distort them.
Image panel() {
    Art a(192, 192);
    a.soft([](V2 p) { return sdBox(p, {96, 102}, {70, 70}, 32); }, hex(0x2A3550), 0.28f, 14);
    a.fill([](V2 p) { return sdBox(p, {96, 96}, {72, 72}, 32); }, {1, 1, 1});
    return a.done();
}

// A darker shape set lower shows below the face as a lip: the face ends at y = 116 and the lip at
// 124. The corners end 44 px from the sides, within the 48 px border given in main. Both variants
// share this outline, so they can replace each other.
Image button(bool orange) {
    Art a(192, 128);
    if (orange) {
        a.fill([](V2 p) { return sdBox(p, {96, 66}, {92, 58}, 40); }, hex(0xD9620A));
        a.fillFn([](V2 p) { return sdBox(p, {96, 60}, {92, 56}, 40); }, [](V2 p) { return mix(hex(0xFFB347), hex(0xFF7A1A), clamp01((p.y - 8) / 100)); });
        a.fill([](V2 p) { return sdBox(p, {96, 26}, {70, 10}, 10); }, {1, 1, 1}, 0.22f);
    } else {
        a.fill([](V2 p) { return sdBox(p, {96, 66}, {92, 58}, 40); }, hex(0xC9D2E0));
        a.fill([](V2 p) { return sdBox(p, {96, 60}, {92, 56}, 40); }, hex(0xDCE3EE));
        // This face is 3 px smaller on each side than the one before it, which leaves a thin rim
        // visible.
        a.fillFn([](V2 p) { return sdBox(p, {96, 60}, {89, 53}, 37); }, [](V2 p) { return mix(hex(0xFFFFFF), hex(0xF3F6FA), clamp01((p.y - 8) / 100)); });
    }
    return a.done();
}

// Written pixel by pixel without supersampling, as it has no edges. Dividing by height - 1 lets
// the last row reach the second colour exactly.
Image bgGradient() {
    Image img(64, 1024);
    for (int y = 0; y < img.height(); ++y) {
        RGB c = mix(hex(0x9ED8F7), hex(0xCDB9F2), smoothstep(0, 1, float(y) / float(img.height() - 1)));
        for (int x = 0; x < img.width(); ++x) img.at(x, y) = {c.r, c.g, c.b, 1};
    }
    return img;
}

// Outline points relative to c in units of s. The bolt is s high, from -0.5 to 0.5: with c.y = 64
// and s = 84 it runs from y = 22 to 106.
std::vector<V2> bolt(V2 c, float s) {
    return {{c.x + 0.10f * s, c.y - 0.50f * s}, {c.x - 0.28f * s, c.y + 0.06f * s}, {c.x - 0.02f * s, c.y + 0.06f * s},
            {c.x - 0.12f * s, c.y + 0.50f * s}, {c.x + 0.28f * s, c.y - 0.08f * s}, {c.x + 0.02f * s, c.y - 0.08f * s}};
}

// Both states use the same disc sizes and the same bolt points, so switching between them does not
// move the icon.
Image energy(bool on) {
    Art a(128, 128);
    V2 c{64, 64};
    auto b = bolt(c, 84);
    if (on) {
        a.fill([&](V2 p) { return sdCircle(p, c, 60); }, hex(0xE8590C));
        a.fillFn([&](V2 p) { return sdCircle(p, c, 55); }, [](V2 p) { return mix(hex(0xFFA94D), hex(0xFF7A1A), clamp01(p.y / 128)); });
        a.outlined([&](V2 p) { return sdPolygon(b, p); }, kGold, hex(0xB35A00), 3);
    } else {
        // Off: hollow bolt on a pale disc, readable without colour.
        a.fill([&](V2 p) { return sdCircle(p, c, 60); }, hex(0xAAB4C3));
        a.fill([&](V2 p) { return sdCircle(p, c, 55); }, hex(0xE4E9F0));
        a.fill([&](V2 p) { return std::fabs(sdPolygon(b, p)) - 3.5f; }, hex(0x8794A8));
    }
    return a.done();
}

Image star(bool full) {
    Art a(128, 128);
    auto pts = starPoints({64, 68}, 58, 26, 5);
    // Taking 4 off the polygon distance grows the star by 4 px and rounds its points. The rim
    // below takes off another 4, so it is 8 px larger than the polygon.
    auto sd = [&](V2 p) { return sdPolygon(pts, p) - 4; };
    if (full) {
        a.fill([&](V2 p) { return sd(p) - 4; }, hex(0xD99A00));
        a.fillFn(sd, [](V2 p) { return mix(hex(0xFFE98A), hex(0xFFC21A), clamp01(p.y / 110)); });
        auto inner = starPoints({60, 60}, 26, 11, 5);
        a.fill([&](V2 p) { return sdPolygon(inner, p) - 2; }, {1, 1, 1}, 0.35f);
    } else {
        a.fill([&](V2 p) { return sd(p) - 4; }, hex(0x9AA5B8));
        a.fill(sd, hex(0xE6EAF0));
    }
    return a.done();
}

// The key is one shape made of four parts joined with min, so the dark outline runs around the
// whole key and not around each part.
Image key() {
    Art a(128, 128);
    auto shape = [](V2 p) {
        // A band 9 px to each side of radius 22, which leaves a hole of radius 13 in the key's
        // head.
        float ring = std::fabs(sdCircle(p, {38, 64}, 22)) - 9;
        float shaft = sdBox(p, {80, 64}, {34, 7}, 3);
        float t1 = sdBox(p, {100, 78}, {5, 11}, 2), t2 = sdBox(p, {84, 76}, {5, 8}, 2);
        return std::min(std::min(ring, shaft), std::min(t1, t2));
    };
    a.fill([&](V2 p) { return shape(p) - 3.5f; }, hex(0xA86B00));
    a.fillFn(shape, [](V2 p) { return mix(hex(0xFFE98A), hex(0xF2A900), clamp01((p.y - 40) / 50)); });
    a.fill([](V2 p) { return sdCircle(p, {31, 56}, 5); }, {1, 1, 1}, 0.6f);
    return a.done();
}

// Layers are painted from back to front: glow and rays, body, lid, bow. Each coloured part lies on
// a darker copy that is 2 px larger and set 2 px lower, which gives it a rim and a thicker lower
// edge.
Image box(bool open) {
    Art a(192, 192);
    RGB body = hex(0xE8496A), bodyDark = hex(0xB8304E), ribbon = kGold;
    if (open) {
        a.soft([](V2 p) { return sdCircle(p, {96, 70}, 40); }, hex(0xFFF3B0), 0.9f, 36);
        for (int i = 0; i < 7; ++i) {
            // The seven rays run from -2.6 to -0.5 radians. y grows downward, so negative angles
            // point up and the rays fan out above the box.
            float ang = -2.6f + float(i) * 0.35f;
            V2 e{96 + std::cos(ang) * 90, 96 + std::sin(ang) * 90};
            a.fill([&](V2 p) { return sdSegment(p, {96, 96}, e) - 3; }, kGold, 0.8f);
        }
    }
    a.fill([](V2 p) { return sdBox(p, {96, 132}, {62, 46}, 10); }, bodyDark);
    a.fill([](V2 p) { return sdBox(p, {96, 128}, {60, 44}, 10); }, body);
    a.fill([](V2 p) { return sdBox(p, {96, 128}, {11, 44}); }, ribbon);
    if (open) {
        // Subtracting the lid centre before the turn makes the lid rotate in place. The three lid
        // shapes use the same angle, so the ribbon stays aligned with the tilted lid.
        a.fill([](V2 p) { return sdBox(rot(p - V2{70, 58}, -0.45f), {0, 0}, {70, 16}, 8); }, bodyDark);
        a.fill([](V2 p) { return sdBox(rot(p - V2{70, 56}, -0.45f), {0, 0}, {68, 14}, 8); }, body);
        a.fill([](V2 p) { return sdBox(rot(p - V2{70, 56}, -0.45f), {0, 0}, {11, 14}); }, ribbon);
    } else {
        a.fill([](V2 p) { return sdBox(p, {96, 82}, {70, 16}, 8); }, bodyDark);
        a.fill([](V2 p) { return sdBox(p, {96, 80}, {68, 14}, 8); }, body);
        a.fill([](V2 p) { return sdBox(p, {96, 80}, {11, 14}); }, ribbon);
        a.outlined([](V2 p) { return std::min(sdEllipse(p, {74, 56}, {22, 12}, 0.5f), sdEllipse(p, {118, 56}, {22, 12}, -0.5f)); }, ribbon, hex(0xC79400), 3);
        // Painted after the bow so that the knot hides where the two loops meet.
        a.fill([](V2 p) { return sdCircle(p, {96, 62}, 10); }, hex(0xF2C200));
    }
    return a.done();
}

Image check() {
    Art a(128, 128);
    a.fill([](V2 p) { return sdCircle(p, {64, 64}, 60); }, hex(0x1E8E4A));
    a.fill([](V2 p) { return sdCircle(p, {64, 64}, 55); }, hex(0x2EBD63));
    std::vector<V2> tick{{34, 66}, {55, 87}, {95, 44}};
    // Taking 9 off the distance to the line gives a stroke 18 px wide with round ends and a round
    // corner.
    a.fill([&](V2 p) { return sdPolyline(tick, p) - 9; }, {1, 1, 1});
    return a.done();
}

Image hint() {
    Art a(128, 128);
    for (int i = 0; i < 7; ++i) {
        // The seven angles are -7/8 pi to -1/8 pi in equal steps, so the rays fill the upper half
        // and leave the side of the socket free.
        float ang = -3.14159f + float(i + 1) * 3.14159f / 8;
        V2 d{std::cos(ang), std::sin(ang)};
        // The rays start 46 px from the bulb centre while the outlined glass ends at 33.5 px. With
        // round ends of 3.5 px a gap of 9 px remains.
        a.fill([&](V2 p) { return sdSegment(p, V2{64, 52} + d * 46, V2{64, 52} + d * 58) - 3.5f; }, kGold);
    }
    auto bulb = [](V2 p) { return std::min(sdCircle(p, {64, 52}, 30), sdBox(p, {64, 84}, {14, 12}, 4)); };
    a.fill([&](V2 p) { return bulb(p) - 3.5f; }, hex(0xC79400));
    a.fillFn(bulb, [](V2 p) { return mix(hex(0xFFF3A0), hex(0xFFC21A), clamp01((p.y - 20) / 70)); });
    a.fill([](V2 p) { return sdBox(p, {64, 100}, {15, 9}, 4); }, hex(0x7B8798));
    a.fill([](V2 p) { return sdBox(p, {64, 111}, {10, 4}, 3); }, hex(0x5A6678));
    a.fill([](V2 p) { return sdCircle(p, {53, 42}, 7); }, {1, 1, 1}, 0.7f);
    return a.done();
}

Image menuIcon() {
    Art a(128, 128);
    // Bars at y = 34, 64 and 94. The corner radius equals the half height, so their ends are
    // semicircles.
    for (int i = 0; i < 3; ++i) a.fill([&](V2 p) { return sdBox(p, {64, 34 + 30.0f * float(i)}, {40, 7}, 7); }, {1, 1, 1});
    return a.done();
}

Image pictureIcon() {
    Art a(128, 128);
    a.fill([](V2 p) { return std::fabs(sdBox(p, {64, 64}, {50, 40}, 10)) - 5; }, {1, 1, 1});
    std::vector<V2> m1{{22, 96}, {54, 56}, {80, 96}}, m2{{52, 96}, {80, 68}, {104, 96}};
    // min joins the two hills and max with the box cuts them to the inside of the frame. The box
    // reaches 1 px under the frame line, whose inner edge is at half sizes 45 and 35, so no gap
    // opens between them.
    a.fill([&](V2 p) { return std::max(std::min(sdPolygon(m1, p), sdPolygon(m2, p)), sdBox(p, {64, 64}, {46, 36}, 8)); }, {1, 1, 1});
    a.fill([](V2 p) { return sdCircle(p, {88, 46}, 9); }, {1, 1, 1});
    return a.done();
}

// Painted from back to front like box. The ribbon comes after body and lid and spans both, from y
// = 54 to 146, so one shape is enough for it.
Image gift() {
    Art a(160, 160);
    a.fill([](V2 p) { return sdBox(p, {80, 106}, {52, 40}, 8); }, hex(0x6A3FC1));
    a.fill([](V2 p) { return sdBox(p, {80, 103}, {50, 38}, 8); }, hex(0x8E5CF0));
    a.fill([](V2 p) { return sdBox(p, {80, 66}, {58, 13}, 6); }, hex(0x6A3FC1));
    a.fill([](V2 p) { return sdBox(p, {80, 64}, {56, 11}, 6); }, hex(0xA47BFF));
    a.fill([](V2 p) { return sdBox(p, {80, 100}, {9, 46}); }, kGold);
    a.outlined([](V2 p) { return std::min(sdEllipse(p, {62, 42}, {20, 11}, 0.55f), sdEllipse(p, {98, 42}, {20, 11}, -0.55f)); }, kGold, hex(0xC79400), 3);
    a.fill([](V2 p) { return sdCircle(p, {80, 48}, 9); }, hex(0xF2C200));
    return a.done();
}

// Colour and alpha get the same value, which is white scaled by its own opacity. radial and shine
// below do this as well.
Image spark() {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (float(x) + 0.5f - 32) / 32, dy = (float(y) + 0.5f - 32) / 32;
            float r = std::sqrt(dx * dx + dy * dy);
            // Two crossing streaks. Each falls off fast across its width, factor 14, and slowly
            // along its length, factor 2.2.
            float rays = std::exp(-std::fabs(dx) * 14) * std::exp(-std::fabs(dy) * 2.2f) + std::exp(-std::fabs(dy) * 14) * std::exp(-std::fabs(dx) * 2.2f);
            // The last factor fades the light to zero between 0.85 and 1 of the half width, so the
            // square image border does not show.
            float a = clamp01(std::exp(-r * r * 18) + rays * 0.9f) * (1 - smoothstep(0.85f, 1.0f, r));
            img.at(x, y) = {a, a, a, a};
        }
    return img;
}

// A larger sharp gives a tighter spot.
Image radial(int size, float sharp) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            float r2 = dx * dx + dy * dy;
            // Subtracting exp(-sharp) brings the curve to zero at the rim, and dividing by the
            // remainder brings the centre back to 1. For sharp = 3.5 and r2 = 0.5 this is (0.174 -
            // 0.030) / 0.970, about 0.15. The clamp clears the corners, where r2 exceeds 1.
            float a = clamp01(std::exp(-r2 * sharp) - std::exp(-sharp)) / (1 - std::exp(-sharp));
            img.at(x, y) = {a, a, a, a};
        }
    return img;
}

// A soft vertical band of light (the shine sweeping over cash cells).
Image shine() {
    Image img(64, 256);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            float dx = (float(x) + 0.5f - 32) / 32, dy = (float(y) + 0.5f - 128) / 128;
            // The band fades sideways as a bell curve and is down to under 1 % at the left and
            // right borders. Lengthwise it stays even and fades out over the last 30 % towards
            // each end.
            float a = std::exp(-dx * dx * 5) * (1 - smoothstep(0.7f, 1.0f, std::fabs(dy))) * 0.85f;
            img.at(x, y) = {a, a, a, a};
        }
    return img;
}

// Pointing hand (glove style): index finger up, the other fingers folded.
float sdHand(V2 p) {
    float palm = sdBox(p, {84, 142}, {38, 34}, 20);
    // The index finger starts at y = 30 with radius 15, so its tip is at x = 70, y = 15. main
    // derives the sprite's pivot from the point (70, 16); if the finger moves, those numbers must
    // move with it.
    float index = sdSegment(p, {70, 30}, {70, 120}) - 15;
    float f2 = sdSegment(p, {98, 104}, {112, 104}) - 14;
    float f3 = sdSegment(p, {100, 130}, {116, 130}) - 13;
    float f4 = sdSegment(p, {98, 155}, {112, 155}) - 12;
    float thumb = sdSegment(p, {48, 150}, {36, 118}) - 13;
    float cuff = sdBox(p, {86, 186}, {36, 12}, 6);
    // Joining the parts into a single distance gives one outline around the whole hand, with no
    // lines where fingers and palm overlap.
    return std::min({palm, index, f2, f3, f4, thumb, cuff});
}

// Shadow, outline and body use the same sdHand, shifted or grown, so a change to the hand's shape
// carries over to all three. The coloured cuff and the creases go on top.
Image hand() {
    Art a(160, 210);
    a.soft([](V2 p) { return sdHand(p - V2{4, 5}); }, hex(0x1C2330), 0.25f, 5);
    a.fill([](V2 p) { return sdHand(p) - 4.5f; }, kSlate);
    a.fillFn(sdHand, [](V2 p) { return mix(hex(0xFFFFFF), hex(0xE3E9F2), clamp01((p.x - 40) / 90)); });
    a.fill([](V2 p) { return sdBox(p, {86, 186}, {33, 9}, 5); }, hex(0xFF8A01));
    // Knuckle creases keep the folded fingers readable.
    a.fill([](V2 p) { return std::min(sdSegment(p, {92, 117}, {110, 117}), sdSegment(p, {94, 143}, {112, 143})) - 1.5f; }, kSlate, 0.7f);
    return a.done();
}

// Cash icon: a wide green banknote card with a "$" medallion.
Image cashIcon(int width, int height) {
    // Positions and sizes follow width and height, but the shadow offset, the 3 px rim and the 9
    // px inset of the frame line are fixed, so they weigh more on a smaller icon.
    Art a(width, height);
    const float w = float(width), h = float(height);
    float cx = w * 0.5f, cy = h * 0.5f, hw = w * 0.46f, hh = h * 0.36f;
    a.soft([&](V2 p) { return sdBox(p, {cx + 2, cy + 4}, {hw, hh}, h * 0.1f); }, hex(0x10301C), 0.3f, 4);
    a.fill([&](V2 p) { return sdBox(p, {cx, cy}, {hw, hh}, h * 0.1f); }, hex(0x1A7F3F));
    // The gradient starts at the upper edge of the note, cy - hh, and ends at the lower one, 2 hh
    // further down.
    a.fillFn([&](V2 p) { return sdBox(p, {cx, cy}, {hw - 3, hh - 3}, h * 0.08f); }, [&](V2 p) { return mix(hex(0x4FD27F), kCash, clamp01((p.y - cy + hh) / (2 * hh))); });
    a.fill([&](V2 p) { return std::fabs(sdBox(p, {cx, cy}, {hw - 9, hh - 9}, h * 0.05f)) - 1.2f; }, hex(0xBFF2CF), 0.9f);
    float r = hh * 0.62f;
    a.fill([&](V2 p) { return sdCircle(p, {cx, cy}, r); }, hex(0x16703A));
    // The sign's bar is 2 * 2.55 * 0.33 r, about 1.7 r long, and so fits inside the medallion's
    // diameter of 2 r.
    a.fill([&](V2 p) { return sdDollar(p, {cx, cy}, r * 0.33f, r * 0.26f); }, {1, 1, 1});
    for (int s = -1; s <= 1; s += 2) a.fill([&](V2 p) { return sdCircle(p, {cx + float(s) * hw * 0.66f, cy}, h * 0.05f); }, hex(0xBFF2CF));
    return a.done();
}

// Gift-card icon: an orange card with a ribbon and a bow rising above it (a different outline).
Image giftCardIcon(int width, int height) {
    // Card, ribbon, bow and label are described upright and tilted together through T, so they
    // keep their places relative to each other.
    Art a(width, height);
    const float w = float(width), h = float(height);
    float cx = w * 0.5f, top = h * 0.36f, bottom = h * 0.86f, hw = w * 0.38f;
    // Tilted, with the bow above: an outline unlike the flat banknote of the cash icon.
    V2 pivot{w * 0.5f, h * 0.6f};
    // Turns the sample point about the pivot instead of the shape. Shapes and gradients that are
    // to follow the tilt must take T(p), not p.
    auto T = [&](V2 p) { return rot(p - pivot, 0.26f) + pivot; };
    V2 c{cx, (top + bottom) / 2};
    V2 half{hw, (bottom - top) / 2};
    a.soft([&](V2 p) { return sdBox(T(p), c + V2{2, 4}, half, 8); }, hex(0x3A1C00), 0.3f, 4);
    a.fill([&](V2 p) { return sdBox(T(p), c, half, 8); }, hex(0xC24E00));
    a.fillFn([&](V2 p) { return sdBox(T(p), c, half - V2{3, 3}, 6); }, [&](V2 p) { return mix(hex(0xFFB15C), kGift, clamp01((T(p).y - top) / (bottom - top))); });
    float rx = cx - hw * 0.35f;
    // p is the lambda's own copy, so assigning to it is harmless to the caller. Two strips joined
    // with min form the cross; the flat one sits slightly above the middle of the card.
    a.fill([&](V2 p) { p = T(p); return std::min(sdBox(p, {rx, c.y}, {w * 0.06f, half.y}), sdBox(p, c + V2{0, -half.y * 0.15f}, {hw, w * 0.05f})); }, hex(0xFFF1C2));
    auto bow = [&](V2 p) {
        p = T(p);
        // Both loops and the knot are one shape here, so the outline drawn next goes around the
        // bow as a whole.
        return std::min({sdEllipse(p, {rx - w * 0.12f, top - h * 0.04f}, {w * 0.13f, h * 0.08f}, 0.6f),
                         sdEllipse(p, {rx + w * 0.12f, top - h * 0.04f}, {w * 0.13f, h * 0.08f}, -0.6f), sdCircle(p, {rx, top}, w * 0.06f)});
    };
    a.outlined(bow, hex(0xFFF1C2), hex(0xC24E00), 2.5f);
    a.fill([&](V2 p) { return sdBox(T(p), {cx + hw * 0.35f, bottom - h * 0.16f}, {hw * 0.3f, h * 0.035f}, 2); }, {1, 1, 1}, 0.75f);
    return a.done();
}

// Reward-box card: a tall white card with a coloured header and the icon in the middle.
Image boxCard(bool cash) {
    // Layers are built in three steps: the card on one canvas, the finished icon composited on it,
    // and a gold bar from a second canvas. The bar needs its own canvas because it must lie above
    // the icon, and the first canvas has already been reduced by then.
    Art a(200, 240);
    RGB head = cash ? kCash : kGift;
    a.soft([](V2 p) { return sdBox(p, {100, 124}, {88, 106}, 24); }, hex(0x202840), 0.3f, 8);
    a.fill([](V2 p) { return sdBox(p, {100, 120}, {90, 108}, 24); }, hex(0xFFFFFF));
    // max keeps the part of the card above y = 60, so the header follows the card's rounded upper
    // corners and ends in a straight line.
    a.fill([](V2 p) { return std::max(sdBox(p, {100, 120}, {90, 108}, 24), p.y - 60); }, head);
    for (int i = 0; i < 6; ++i) {
        V2 c{40 + 24.0f * float(i), 36};
        a.fill([&](V2 p) { return sdCircle(p, c, 4); }, {1, 1, 1}, 0.5f);
    }
    Image icon = cash ? cashIcon(150, 112) : giftCardIcon(130, 130);
    Image out = a.done();
    // The icon is centred sideways: the cash icon starts at x = (200 - 150) / 2 = 25, the gift
    // card at 35. Both reach below y = 200, where the gold bar begins.
    out.composite(icon, (200 - icon.width()) / 2, cash ? 92 : 80);
    Art gold(200, 240);
    gold.fill([](V2 p) { return sdBox(p, {100, 212}, {50, 12}, 12); }, kGold);
    out.composite(gold.done(), 0, 0);
    return out;
}

// Burst icons: a green "$" coin, and a small gift card with a bow.
Image coin() {
    // Disc, lighter face, ring and sign are stacked with falling radii of 44, 39 and 33, which
    // leaves a dark rim around the face.
    Art a(96, 96);
    a.fill([](V2 p) { return sdCircle(p, {48, 48}, 44); }, hex(0x16703A));
    a.fillFn([](V2 p) { return sdCircle(p, {48, 48}, 39); }, [](V2 p) { return mix(hex(0x6BE39A), kCash, clamp01(p.y / 90)); });
    a.fill([](V2 p) { return std::fabs(sdCircle(p, {48, 48}, 33)) - 1.5f; }, hex(0xBFF2CF));
    a.fill([](V2 p) { return sdDollar(p, {48, 48}, 10, 7.5f); }, {1, 1, 1});
    return a.done();
}

// x and y are the upper left corner in the atlas and are filled in by writeAtlas.
struct Packed {
    std::string name;
    Image img;
    int x = 0, y = 0;
};

// Packs the items, draws them and records their rectangles. The same x and y serve both the
// drawing and the JSON, so image and description agree. The names go into the JSON as they are and
// act as keys for whoever reads it.
void writeAtlas(const std::string& out) {
    std::vector<Packed> items = {{"paypalka", boxCard(true)}, {"amazonka", boxCard(false)}, {"PPTargetPos", coin()}, {"AmazonTargetPos", giftCardIcon(96, 96)}};
    // Shelf packing, 2 px apart.
    const int width = 512, gap = 2;
    int x = gap, y = gap, shelf = 0;
    for (auto& it : items) {
        // Starts a new row when the item and its gap would pass the right border. The first three
        // items end at x = 504 with their gap. The fourth would need 602, so it moves to x = 2, y
        // = 2 + 240 + 2 = 244. An item must be at most 508 px wide to fit at all.
        if (x + it.img.width() + gap > width) { x = gap; y += shelf + gap; shelf = 0; }
        it.x = x;
        it.y = y;
        x += it.img.width() + gap;
        shelf = std::max(shelf, it.img.height());
    }
    // Doubles up to the next power of two. Here 244 + 96 + 2 = 342 px are needed, which gives a
    // height of 512.
    int height = 1;
    while (height < y + shelf + gap) height *= 2;
    Image atlas(width, height);
    Json sprites = Json::array();
    for (auto& it : items) {
        atlas.composite(it.img, it.x, it.y);
        sprites.push(Json::object()
                         .set("name", it.name)
                         .set("rect", Json::array({it.x, it.y, it.img.width(), it.img.height()}))
                         .set("pivot", Json::array({0.5, 0.5})));
    }
    writePng(out + "/Resources/PPAtlas/PPBoxRewardAtlas.png", atlas, 4);
    writeText(out + "/Resources/PPAtlas/PPBoxRewardAtlas.atlas.json", Json::object().set("sprites", sprites).dump());
}

// Anchors and pivot at 0.5 with a zero position put the element on the middle of its parent.
Json centredRect(float w, float h) {
    return Json::object()
        .set("anchorMin", Json::array({0.5, 0.5}))
        .set("anchorMax", Json::array({0.5, 0.5}))
        .set("pivot", Json::array({0.5, 0.5}))
        .set("anchoredPosition", Json::array({0, 0}))
        .set("sizeDelta", Json::array({w, h}));
}

Json image(const std::string& sprite, RGB c, float a) {
    return Json::object().set("type", "Image").set("sprite", sprite).set("color", Json::array({c.r, c.g, c.b, a})).set("raycastTarget", false);
}

// The particles start at the same central position and carry no motion of their own. Every third
// one, beginning with p0, is 1.25 times as large. Even ones take colour a and odd ones b, so size
// and colour do not repeat in step.
Json particles(const std::string& sprite, int n, RGB a, RGB b, float size) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i)
        list.push(Json::object()
                      .set("name", "p" + std::to_string(i))
                      .set("rect", centredRect(size * (i % 3 == 0 ? 1.25f : 1.0f), size * (i % 3 == 0 ? 1.25f : 1.0f)))
                      .set("components", Json::array({image(sprite, i % 2 ? b : a, 1)})));
    return list;
}

// Effect templates, animated by the engine's effect components.
void writeEffects(const std::string& out) {
    // Takes paths relative to Resources and without extension, in the same form as Output::path.
    auto write = [&](const std::string& path, const Json& j) { writeText(out + "/Resources/" + path + ".json", j.dump()); };
    write("FPX/OneTrue", Json::object()
                             .set("name", "OneTrue")
                             .set("rect", centredRect(10, 10))
                             .set("components", Json::array({Json::object().set("type", "FxBurst").set("fields", Json::object().set("distance", 150).set("duration", 1.0).set("seed", 1))}))
                             .set("children", particles("UI/spark", 12, kGold, {1, 1, 1}, 48)));
    write("FPX/lastfpx", Json::object()
                             .set("name", "lastfpx")
                             .set("rect", centredRect(300, 300))
                             .set("components", Json::array({image("UI/glow", hex(0xFFDC5A), 0.9f),
                                                             Json::object().set("type", "FxPulse").set("fields", Json::object().set("minScale", 0.9).set("maxScale", 1.15).set("period", 0.8))})));
    // The glow and its growth belong to the root, while the burst sits on a child of its own, with
    // the sparks as children of that.
    write("FPX/valuefpx", Json::object()
                              .set("name", "valuefpx")
                              .set("rect", centredRect(220, 220))
                              .set("components", Json::array({image("UI/glow", kGold, 1),
                                                              Json::object().set("type", "FxGrowFade").set("fields", Json::object().set("fromScale", 0.3).set("toScale", 1.8).set("duration", 0.9))}))
                              .set("children", Json::array({Json::object()
                                                                .set("name", "Sparks")
                                                                .set("rect", centredRect(10, 10))
                                                                .set("components", Json::array({Json::object().set("type", "FxBurst").set("fields", Json::object().set("distance", 120).set("duration", 0.9).set("seed", 3))}))
                                                                .set("children", particles("UI/spark", 8, {1, 1, 1}, kGold, 36))})));
    const RGB fire[4][2] = {{hex(0xFF4D6D), hex(0xFFD166)}, {hex(0x4CC9F0), hex(0xFFFFFF)}, {hex(0x80ED99), hex(0xFFE156)}, {hex(0xC77DFF), hex(0xFF8FAB)}};
    // The four fireworks differ by index: delays 0, 0.35, 0.7 and 1.05, radii 200 to 275, rise 240
    // or 270, and seeds 1 to 4.
    for (int i = 0; i < 4; ++i) {
        // Rocket first: the component treats child 0 as the rocket.
        Json children = Json::array({Json::object().set("name", "Rocket").set("rect", centredRect(22, 22)).set("components", Json::array({image("UI/firework_particle", hex(0xFFF3C4), 1)}))});
        // The sparks must be pushed after the rocket to keep it at index 0. Their colours
        // alternate between the two entries of row i in fire.
        for (int k = 0; k < 28; ++k)
            children.push(Json::object()
                              .set("name", "s" + std::to_string(k))
                              .set("rect", centredRect(k % 3 == 0 ? 32 : 26, k % 3 == 0 ? 32 : 26))
                              .set("components", Json::array({image("UI/firework_particle", fire[i][k % 2], 1)})));
        write("Prefabs/FIRE" + std::to_string(i),
              Json::object()
                  .set("name", "FIRE" + std::to_string(i))
                  .set("rect", centredRect(10, 10))
                  .set("components", Json::array({Json::object().set("type", "FxFirework").set("fields", Json::object()
                                                                                                         .set("delay", 0.35 * i)
                                                                                                         .set("radius", 200 + 25 * i)
                                                                                                         .set("rise", 240 + 30 * (i % 2))
                                                                                                         .set("seed", i + 1))}))
                  .set("children", children));
    }
    write("Prefabs/PPSpark", Json::object()
                                 .set("name", "PPSpark")
                                 .set("rect", centredRect(90, 420))
                                 .set("rotation", 25)
                                 .set("components", Json::array({image("UI/shine", {1, 1, 1}, 0.8f),
                                                                 Json::object().set("type", "PPSpark").set("fields", Json::object().set("Leftx", -1080).set("RightX", 2160).set("time", 5))})));
}

// Unlike image, this builds a complete element with name and rectangle. The pivot is a parameter
// because the hand has to hang from its fingertip; the other two callers use the centre.
Json imageTemplate(const std::string& name, const std::string& sprite, float w, float h, float px = 0.5f, float py = 0.5f) {
    return Json::object()
        .set("name", name)
        .set("rect", Json::object()
                         .set("anchorMin", Json::array({0.5, 0.5}))
                         .set("anchorMax", Json::array({0.5, 0.5}))
                         .set("pivot", Json::array({px, py}))
                         .set("anchoredPosition", Json::array({0, 0}))
                         .set("sizeDelta", Json::array({w, h})))
        .set("components", Json::array({Json::object().set("type", "Image").set("sprite", sprite).set("raycastTarget", false)}));
}

}  // namespace

// Draws and writes the sprites, then the sheet made from them, then atlas, effects and templates.
// The last three do not use the drawn sprites.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_ui <out-dir>\n");
        return 2;
    }
    std::string out = argv[1];
    std::string pivot = "{\"pivot\": [0.5, 0.5]}\n";
    // Each path must occur once, as the workers write their files at the same time. The first four
    // have a border for stretching. The hand has an empty sidecar because its pivot is computed
    // and written near the end of main.
    std::vector<Output> sprites = {
        {"UI/rounded", [] { return roundedRect(128, 32); }, border(40, 40, 40, 40)},
        {"UI/panel", panel, border(64, 64, 64, 64)},
        {"UI/button_orange", [] { return button(true); }, border(48, 48, 48, 48)},
        {"UI/button_white", [] { return button(false); }, border(48, 48, 48, 48)},
        {"UI/circle", [] { return roundedRect(128, 63); }, pivot},
        {"UI/bg_gradient", bgGradient, pivot},
        {"UI/energy_on", [] { return energy(true); }, pivot},
        {"UI/energy_off", [] { return energy(false); }, pivot},
        {"UI/star_empty", [] { return star(false); }, pivot},
        {"UI/star_full", [] { return star(true); }, pivot},
        {"UI/key", key, pivot},
        {"UI/box_closed", [] { return box(false); }, pivot},
        {"UI/box_open", [] { return box(true); }, pivot},
        {"UI/check", check, pivot},
        {"UI/hint", hint, pivot},
        {"UI/menu", menuIcon, pivot},
        {"UI/picture", pictureIcon, pivot},
        {"UI/gift", gift, pivot},
        {"UI/spark", spark, pivot},
        {"UI/glow", [] { return radial(128, 3.5f); }, pivot},
        {"UI/firework_particle", [] { return radial(32, 6.0f); }, pivot},
        {"UI/shine", shine, pivot},
        {"UI/hand", hand, ""},
        {"UI/icon_pp", [] { return cashIcon(120, 90); }, pivot},
        {"UI/icon_am", [] { return giftCardIcon(110, 110); }, pivot},
    };
    try {
        std::vector<Image> drawn(sprites.size());
        // drawn is sized beforehand, so each worker fills its own slot and the vector does not
        // move while they run.
        parallelFor(int(sprites.size()), [&](int i) {
            const Output& o = sprites[size_t(i)];
            drawn[size_t(i)] = o.draw();
            writePng(out + "/Resources/" + o.path + ".png", drawn[size_t(i)], 4);
            if (!o.sidecar.empty()) writeText(out + "/Resources/" + o.path + ".sprite.json", o.sidecar);
        });
        // Review sheet: every sprite on a light and on a dark tile.
        const int tile = 240, cols = 8;
        // Rounds up: 25 sprites in 8 columns give 4 rows. Each row takes two tile heights, one
        // light and one dark.
        int rows = int((drawn.size() + cols - 1) / cols);
        Image sheet(cols * tile, rows * tile * 2, Px{0.93f, 0.94f, 0.97f, 1});
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Image& im = drawn[i];
            // Each side is limited to 220 px on its own, so the 64 x 1024 gradient is shown as 64
            // x 220. Smaller sprites keep their size.
            Image fit = im.width() > tile - 20 || im.height() > tile - 20 ? im.resized(std::min(im.width(), tile - 20), std::min(im.height(), tile - 20)) : im;
            int x = int(i % cols) * tile, y = int(i / cols) * tile * 2;
            for (int dark = 0; dark < 2; ++dark) {
                int ty = y + dark * tile;
                if (dark)
                    for (int j = 0; j < tile; ++j)
                        for (int k = 0; k < tile; ++k) sheet.at(x + k, ty + j) = {0.2f, 0.24f, 0.32f, 1};
                sheet.composite(fit, x + (tile - fit.width()) / 2, ty + (tile - fit.height()) / 2);
            }
        }
        writePng(out + "/ui_sheet.png", sheet, 3);
        writeAtlas(out);
        writeEffects(out);
        // The fingertip is the hand's pivot, so the hand points exactly at its position.
        float tipX = 70.0f / 160, tipY = 1 - 16.0f / 210;
        writeText(out + "/Resources/UI/hand.sprite.json", Json::object().set("pivot", Json::array({tipX, tipY})).dump());
        // The template gets the same pivot and size as the sprite; with other values the fingertip
        // would no longer sit on the element's position.
        writeText(out + "/Resources/Prefabs/Hand.json", imageTemplate("Hand", "UI/hand", 160, 210, tipX, tipY).dump());
        writeText(out + "/Resources/Prefabs/ppimage.json", imageTemplate("pp", "UI/icon_pp", 120, 90).dump());
        writeText(out + "/Resources/Prefabs/amimage.json", imageTemplate("am", "UI/icon_am", 110, 110).dump());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_ui: %s\n", e.what());
        return 1;
    }
    return 0;
}
