// The piece template and its shapes: layout, and that the pieces cut the way the board cuts
// them cover the board exactly (no holes, only a thin overlap along the seams).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "ContentFiles.h"

using namespace content_test;
using nlohmann::json;

namespace {

// Checks the jigsaw layer template and its textures against a 1042 x 893 board cut into 7 columns
// and 6 rows. loadLayer turns a template into shapes and collects layout errors as text; pieces()
// loads the piece layer once and shares it between tests. The assembly test passes each shape
// through cut(), which samples it texel by texel, then lays the results on the board and counts
// how often each pixel is covered. Other tests measure raw alpha along the grid lines or compare a
// second layer with the pieces. Child order is the piece number: piece k sits in column k % 7, row
// k / 7.
constexpr int kW = 1042, kH = 893, kCols = 7, kRows = 6, kPieces = 42;

// One child of a layer: its centre on the board in pixels and its texture's alpha from 0 to 1. If
// the texture could not be loaded, w and h stay 0 and alpha stays empty, so test for that before
// calling at().
struct Shape {
    std::string name, sprite;
    float homeX = 0, homeY = 0;
    int w = 0, h = 0;
    std::vector<float> alpha;  // row 0 = bottom, as the board's textures are
    // Wraps like a repeating texture. The second modulo is needed because % keeps the sign in C++:
    // with w = 200, x = -1 gives (-1 + 200) % 200 = 199.
    float at(int x, int y) const { return alpha[gridIndex(((x % w) + w) % w, ((y % h) + h) % h, w)]; }
};

// Reads a layer template; fails the test on layout errors.
std::vector<Shape> loadLayer(const std::string& templatePath, std::vector<std::string>& errors, json* rootOut = nullptr) {
    std::vector<Shape> out;
    json root = readJson(resourcePath(templatePath));
    if (!root.is_object()) {
        errors.push_back(templatePath + " missing or not JSON");
        return out;
    }
    // Copied before the lookups below, because operator[] on a non-const json inserts a null for a
    // missing key and the caller should see the file as it was read.
    if (rootOut) *rootOut = root;
    const json& children = root["children"];
    if (!children.is_array() || children.size() != kPieces) {
        errors.push_back(templatePath + " must have 42 children");
        return out;
    }
    for (const json& c : children) {
        Shape s;
        s.name = c.value("name", "");
        const json& rect = c["rect"];
        s.homeX = rect["anchoredPosition"][0].get<float>();
        s.homeY = rect["anchoredPosition"][1].get<float>();
        if (rect["anchorMin"] != json::array({0, 0}) || rect["anchorMax"] != json::array({0, 0}) || rect["pivot"] != json::array({0.5, 0.5}))
            errors.push_back(s.name + ": anchors must sit at the parent's pivot and the pivot at the centre");
        for (const json& comp : c["components"])
            if (comp.value("type", "") == "Image") s.sprite = comp.value("sprite", "");
        Png png = loadPng(resourcePath(s.sprite + ".png"));
        if (!png.ok() || png.channels != 4) {
            errors.push_back(s.sprite + " missing or without alpha");
            // The incomplete shape is still added, so the later children keep their index and with
            // it their piece number.
            out.push_back(s);
            continue;
        }
        s.w = png.w;
        s.h = png.h;
        if (rect["sizeDelta"][0].get<float>() != float(png.w) || rect["sizeDelta"][1].get<float>() != float(png.h))
            errors.push_back(s.name + ": rect size differs from the texture size");
        s.alpha.resize(gridSize(s.w, s.h));
        // PNG rows run from the top and the stored alpha from the bottom, so image row 0 lands in
        // row h - 1.
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) s.alpha[gridIndex(x, s.h - 1 - y, s.w)] = png.at(x, y)[3] / 255.0f;
        out.push_back(std::move(s));
    }
    return out;
}

// Bilinear alpha with repeat wrap; texel centres at (k + offset) / size, lerp form.
float sample(const Shape& s, float u, float v, float offset) {
    // With offset 0.5, u = i / w falls halfway between texels i - 1 and i; with offset 0 it falls
    // on texel i itself. The lerp form a + (b - a) * t matters: when all four texels are 1 the
    // result is exactly 1 for any t, and cut() compares against exactly 1.
    float x = u * float(s.w) - offset, y = v * float(s.h) - offset;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto l = [](float a, float b, float t) { return a + (b - a) * t; };
    return l(l(s.at(x0, y0), s.at(x0 + 1, y0), fx), l(s.at(x0, y0 + 1), s.at(x0 + 1, y0 + 1), fx), fy);
}

// Opaque texels of the piece after the board's cut: alpha kept only where the shape samples to 1,
// never on the first row, and the writes past the last column/row wrap onto column/row 0.
std::vector<uint8_t> cut(const Shape& s, float offset) {
    std::vector<uint8_t> keep(gridSize(s.w, s.h), 0);
    // Both loops run one step past the end on purpose. The steps i = w and j = h write false onto
    // column 0 and row 0 after those were first visited, so both always end up empty. Swapping the
    // loops keeps the result, but running them backwards would not.
    for (int i = 0; i <= s.w; ++i)
        for (int j = 0; j <= s.h; ++j) {
            float a = sample(s, float(i) / float(s.w), float(j) / float(s.h), offset);
            bool opaque = !(a < 1) && j != 0 && i != s.w && j != s.h;
            keep[gridIndex(i % s.w, j % s.h, s.w)] = opaque;
        }
    return keep;
}

// Loads on first use. Load errors are reported as failures of whichever test calls this first and
// then cleared, so later tests in the same process don't repeat them; they check the size
// themselves.
const std::vector<Shape>& pieces() {
    static std::vector<std::string> errors;
    static std::vector<Shape> p = loadLayer("Prefabs/Jigsaw.json", errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    errors.clear();
    return p;
}

// One way of placing texel centres when sampling, with the reach outside the board that it is
// allowed.
struct Convention {
    const char* name;
    float offset;  // texel centre position within a texel
    int maxSpill;  // how far (pixels) a cut piece may reach past the board's edge
};
// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// Convention. It makes failure messages show the name rather than raw bytes.
void PrintTo(const Convention& c, std::ostream* os) { *os << c.name; }

class Assembly : public ::testing::TestWithParam<Convention> {};

}  // namespace

TEST(JigsawTemplate, RootIsTheBoardAreaWithItsOriginAtTheBottomLeft) {
    std::vector<std::string> errors;
    json root;
    loadLayer("Prefabs/Jigsaw.json", errors, &root);
    for (const auto& e : errors) ADD_FAILURE() << e;
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(root["rect"]["pivot"], json::array({0, 0}));
    EXPECT_EQ(root["rect"]["sizeDelta"], json::array({kW, kH}));
    const auto& p = pieces();
    ASSERT_EQ(p.size(), size_t(kPieces));
    for (int i = 0; i < kPieces; ++i) {
        // The sprite number must equal the child index, since the other tests derive a piece's
        // cell from its index alone.
        EXPECT_EQ(p[size_t(i)].sprite, "Jigsaw/piece_" + std::to_string(i));
        // Texels must land on whole board pixels.
        EXPECT_EQ(p[size_t(i)].homeX - float(p[size_t(i)].w) * 0.5f, std::floor(p[size_t(i)].homeX - float(p[size_t(i)].w) * 0.5f)) << i;
        EXPECT_EQ(p[size_t(i)].homeY - float(p[size_t(i)].h) * 0.5f, std::floor(p[size_t(i)].homeY - float(p[size_t(i)].h) * 0.5f)) << i;
    }
}

TEST_P(Assembly, PiecesAtTheirHomesCoverTheBoardOnce) {
    const Convention conv = GetParam();
    const auto& p = pieces();
    ASSERT_EQ(p.size(), size_t(kPieces));
    std::vector<uint8_t> count(size_t(kW) * kH, 0);
    std::vector<int> owner(size_t(kW) * kH, -1);
    int spill = 0;  // farthest reach outside the board
    std::vector<std::vector<uint8_t>> cuts(kPieces);
    // Each job writes only its own element of cuts, so no lock is needed. The counting below stays
    // serial because neighbouring pieces increment the same pixels.
    parallelFor(kPieces, [&](int k) { cuts[size_t(k)] = cut(p[size_t(k)], conv.offset); });
    for (int k = 0; k < kPieces; ++k) {
        const Shape& s = p[size_t(k)];
        ASSERT_FALSE(s.alpha.empty()) << k;
        // Home is the centre, so half the size leads to the bottom-left corner. The casts lose
        // nothing as long as the corner is a whole pixel, which the template test demands.
        int left = int(s.homeX - float(s.w) * 0.5f), bottom = int(s.homeY - float(s.h) * 0.5f);
        // For k = 8 this gives column 1, row 1, and the cell centre is then board pixel (223,
        // 223): 1.5 * 1042 / 7 = 223.3 and 1.5 * 893 / 6 = 223.25, both truncated.
        int cx = k % kCols, cy = k / kCols;
        // The piece covers its own cell's centre (row 0 is the bottom row).
        int mx = int((cx + 0.5) * kW / kCols) - left, my = int((cy + 0.5) * kH / kRows) - bottom;
        // Evaluated before the lookup in the next line, where && keeps an outside position from
        // indexing the cut.
        bool inTexture = mx >= 0 && my >= 0 && mx < s.w && my < s.h;
        EXPECT_TRUE(inTexture && cuts[size_t(k)][gridIndex(mx, my, s.w)]) << "piece " << k << " does not cover its cell";
        for (int j = 0; j < s.h; ++j)
            for (int i = 0; i < s.w; ++i) {
                if (!cuts[size_t(k)][gridIndex(i, j, s.w)]) continue;
                int x = left + i, y = bottom + j;
                if (x < 0 || y < 0 || x >= kW || y >= kH) {
                    // Distance in whole pixels past the nearest edge: x = -1 and x = 1042 both
                    // count as 1. The negative terms of the other sides never win, because spill
                    // starts at 0.
                    spill = std::max({spill, -x, -y, x - kW + 1, y - kH + 1});
                    continue;
                }
                // Each piece adds at most 1 to a pixel, so the count cannot exceed 42 and fits in
                // a byte.
                ++count[gridIndex(x, y, kW)];
                owner[gridIndex(x, y, kW)] = k;
            }
    }
    int holes = 0, doubles = 0, thick = 0, crowded = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int c = count[gridIndex(x, y, kW)];
            holes += c == 0;
            doubles += c >= 2;
            if (c >= 3) {
                // More than two pieces meet only around the grid corners.
                double gx = std::round(x * kCols / double(kW)) * kW / kCols, gy = std::round(y * kRows / double(kH)) * kH / kRows;
                // Pixel (150, 150) rounds to the grid corner at (148.9, 148.8), about 2.3 pixels
                // away, so a triple overlap there is accepted. Beyond 6 pixels it is counted as
                // crowded.
                if (std::hypot(x + 0.5 - gx, y + 0.5 - gy) > 6) ++crowded;
            }
            // A seam overlap is a thin band: never a 4 x 4 block covered twice.
            if (c >= 2 && x + 3 < kW && y + 3 < kH) {
                // The block starts at (x, y) and extends right and up. Each start position is
                // tested, so one large overlap adds several to thick; only zero passes.
                bool all = true;
                for (int j = 0; j < 4 && all; ++j)
                    for (int i = 0; i < 4 && all; ++i) all = count[gridIndex(x + i, y + j, kW)] >= 2;
                thick += all;
            }
        }
    EXPECT_EQ(holes, 0) << conv.name;
    EXPECT_EQ(thick, 0) << conv.name;
    EXPECT_EQ(crowded, 0) << conv.name;
    EXPECT_LE(spill, conv.maxSpill) << conv.name;
    EXPECT_GT(doubles, 0) << conv.name << ": neighbours must overlap a little so no seam shows";
    RecordProperty(std::string("double_covered_") + (conv.offset > 0 ? "centres" : "corners"), doubles);
}

// The last argument builds the test name suffix. GoogleTest allows only letters, digits and
// underscores there, so the names with spaces from Convention can't be used.
INSTANTIATE_TEST_SUITE_P(Samplers, Assembly,
                         ::testing::Values(Convention{"texel centres", 0.5f, 0}, Convention{"texel corners", 0.0f, 1}),
                         [](const auto& test) { return std::string(test.param.offset > 0 ? "TexelCentres" : "TexelCorners"); });

TEST(JigsawShapes, EveryInnerEdgeHasExactlyOneTab) {
    const auto& p = pieces();
    ASSERT_EQ(p.size(), size_t(kPieces));
    // Opaque texels of piece k that lie past the given board line, within the given span.
    auto beyond = [&](int k, bool vertical, double line, double sign, double lo, double hi) {
        const Shape& s = p[size_t(k)];
        int left = int(s.homeX - float(s.w) * 0.5f), bottom = int(s.homeY - float(s.h) * 0.5f), n = 0;
        for (int j = 0; j < s.h; ++j)
            for (int i = 0; i < s.w; ++i) {
                if (s.alpha[gridIndex(i, j, s.w)] < 1) continue;
                double x = left + i + 0.5, y = bottom + j + 0.5;
                double across = (vertical ? x : y) - line, along = vertical ? y : x;
                // Only texels more than 12 pixels past the line count, which ignores the thin seam
                // overlap and slight waviness. sign chooses the side: 1 looks right or up, -1 left
                // or down.
                n += across * sign > 12 && along > lo && along < hi;
            }
        return n;
    };
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            int k = y * kCols + x;
            double x0 = x * double(kW) / kCols, x1 = (x + 1) * double(kW) / kCols, y0 = y * double(kH) / kRows, y1 = (y + 1) * double(kH) / kRows;
            if (x + 1 < kCols) {
                // Both pieces are measured against their shared line, each towards the other. With
                // a = 900 and b = 0 the edge passes; two tabs or no tab make the two comparisons
                // equal and fail.
                int a = beyond(k, true, x1, 1, y0, y1), b = beyond(k + 1, true, x1, -1, y0, y1);
                EXPECT_TRUE((a > 150) != (b > 150)) << "edge right of piece " << k << ": " << a << " / " << b;
            } else {
                // The huge span covers the full side of the piece, and here even a single texel
                // beyond the 12 pixel margin fails.
                EXPECT_EQ(beyond(k, true, x1, 1, -1e9, 1e9), 0) << "outer edge of piece " << k << " must be flat";
            }
            if (y + 1 < kRows) {
                int a = beyond(k, false, y1, 1, x0, x1), b = beyond(k + kCols, false, y1, -1, x0, x1);
                EXPECT_TRUE((a > 150) != (b > 150)) << "edge above piece " << k << ": " << a << " / " << b;
            } else {
                EXPECT_EQ(beyond(k, false, y1, 1, -1e9, 1e9), 0) << "outer edge of piece " << k << " must be flat";
            }
            if (x == 0) {
                EXPECT_EQ(beyond(k, true, x0, -1, -1e9, 1e9), 0) << k;
            }
            if (y == 0) {
                EXPECT_EQ(beyond(k, false, y0, -1, -1e9, 1e9), 0) << k;
            }
        }
}

TEST(CashMarkers, SameLayoutAsThePiecesInactiveAndNotHitTargets) {
    std::vector<std::string> errors;
    json root;
    auto markers = loadLayer("Prefabs/PPKDI.json", errors, &root);
    for (const auto& e : errors) ADD_FAILURE() << e;
    const auto& p = pieces();
    ASSERT_EQ(markers.size(), size_t(kPieces));
    ASSERT_EQ(p.size(), size_t(kPieces));
    EXPECT_EQ(root["rect"], readJson(resourcePath("Prefabs/Jigsaw.json"))["rect"]);
    for (int i = 0; i < kPieces; ++i) {
        EXPECT_EQ(markers[size_t(i)].homeX, p[size_t(i)].homeX) << i;
        EXPECT_EQ(markers[size_t(i)].homeY, p[size_t(i)].homeY) << i;
        const json& c = root["children"][size_t(i)];
        // The default is the value that fails, so a marker that leaves the key out is reported as
        // well; the same holds for raycastTarget below.
        EXPECT_EQ(c.value("active", true), false) << i;
        EXPECT_EQ(c["components"][0]["type"], "Image");
        EXPECT_EQ(c["components"][0].value("raycastTarget", true), false) << i;
    }
}

TEST(OutlineMaterial, IsAnOutlineEffect) {
    json m = readJson(resourcePath("Materials/bian2.json"));
    ASSERT_TRUE(m.is_object());
    EXPECT_EQ(m["effect"], "outline");
    ASSERT_TRUE(m["color"].is_array());
    EXPECT_EQ(m["color"].size(), 4u);
    EXPECT_GT(m["width"].get<double>(), 0);
}

// These images are looked up in the generator's output directory, not among the resources.
TEST(JigsawPreviews, AreProduced) {
    Png assembled = loadPng(genDir() + "/jigsaw_assembled.png");
    ASSERT_TRUE(assembled.ok());
    EXPECT_EQ(assembled.w, kW);
    EXPECT_EQ(assembled.h, kH);
    EXPECT_TRUE(loadPng(genDir() + "/jigsaw_apart.png").ok());
}
