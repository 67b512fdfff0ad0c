// Piece images against the plain per-pixel rule: fill i = 0..w, j = 0..h with repeat wrap, the
// picture sampled bilinearly (clamped at its border) and the shape's bilinear alpha deciding.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "game/board/PieceCutter.h"
#include "platform/ui/Texture.h"

namespace boardtest {
namespace {

using engine::Color;
using engine::Texture;
using engine::Vec2;

std::shared_ptr<Texture> Noise(int w, int h, uint32_t seed) {
    auto t = std::make_shared<Texture>(w, h);
    std::mt19937 g(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, {(g() % 256) / 255.0f, (g() % 256) / 255.0f, (g() % 256) / 255.0f, (200 + g() % 56) / 255.0f});
    return t;
}

// A blob: opaque inside an ellipse, partly transparent in a ring, clear outside.
std::shared_ptr<Texture> Shape(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
            const float r = std::sqrt(dx * dx + dy * dy);
            t->SetPixel(x, y, {1, 1, 1, r < 0.8f ? 1.0f : r < 0.95f ? 0.6f : 0.0f});
        }
    return t;
}

// The rule, written out as the game states it.
std::shared_ptr<Texture> Reference(const Texture& picture, const Texture& shape, Vec2 p, Vec2 area) {
    const int w = shape.width(), h = shape.height();
    auto out = std::make_shared<Texture>(w, h);
    out->wrapMode = engine::TextureWrapMode::Repeat;
    for (int i = 0; i <= w; ++i)
        for (int j = 0; j <= h; ++j) {
            Color c = picture.GetPixelBilinear((p.x + i - w * 0.5f) / area.x, (p.y + j - h * 0.5f) / area.y);
            const float a = shape.GetPixelBilinear(static_cast<float>(i) / w, static_cast<float>(j) / h).a;
            if (a < 1 || j == 0 || i == w || j == h) c.a = 0;
            out->SetPixel(i, j, c);
        }
    return out;
}

struct CutCase {
    std::string name;
    int pictureW, pictureH, shapeW, shapeH;
    Vec2 centre;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class PieceCutterTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(PieceCutterTest, MatchesThePerPixelRule) {
    const CutCase& c = GetParam();
    auto picture = Noise(c.pictureW, c.pictureH, 7);
    picture->wrapMode = engine::TextureWrapMode::Clamp;  // the border clamps
    auto shape = Shape(c.shapeW, c.shapeH);
    const Vec2 area{120, 100};
    auto want = Reference(*picture, *shape, c.centre, area);
    auto got = PieceCutter::Cut(*picture, *shape, c.centre, area);
    ASSERT_EQ(got->width(), c.shapeW);
    ASSERT_EQ(got->height(), c.shapeH);
    int worst = 0;
    for (int y = 0; y < c.shapeH; ++y)
        for (int x = 0; x < c.shapeW; ++x) {
            const uint8_t* a = got->data() + (static_cast<size_t>(c.shapeH - 1 - y) * c.shapeW + x) * 4;
            const uint8_t* b = want->data() + (static_cast<size_t>(c.shapeH - 1 - y) * c.shapeW + x) * 4;
            ASSERT_EQ(a[3] == 0, b[3] == 0) << "alpha at " << x << "," << y;
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
        }
    // Fixed-point blending: within two steps of the float rule.
    EXPECT_LE(worst, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceCutterTest,
    ::testing::Values(
        // The picture spans the area 1:1, texel centres half way (the game's own case).
        CutCase{"HalfTexel", 120, 100, 31, 29, {60.5f, 50.5f}},
        // 1:1 with other fractions.
        CutCase{"QuarterTexel", 120, 100, 30, 30, {50.25f, 40.7f}},
        // Tabs past every edge of the picture: clamped to the border.
        CutCase{"PastTheEdges", 120, 100, 40, 36, {6, 95}},
        // The picture smaller than the area (stretched): per-column taps.
        CutCase{"Stretched", 60, 50, 33, 27, {61, 47.5f}},
        CutCase{"Tiny", 120, 100, 3, 2, {10, 10}},
        CutCase{"OnePixel", 120, 100, 1, 1, {10, 10}}),
    [](const ::testing::TestParamInfo<CutCase>& i) { return i.param.name; });

// Every piece image has a transparent left column and bottom row, even under an opaque shape.
TEST(PieceCutter, LeftColumnAndBottomRowAreTransparent) {
    auto picture = std::make_shared<Texture>(100, 100, Color{0.2f, 0.4f, 0.6f, 1});
    auto shape = std::make_shared<Texture>(20, 16, Color::white());
    auto got = PieceCutter::Cut(*picture, *shape, {50, 50}, {100, 100});
    for (int y = 0; y < 16; ++y) EXPECT_EQ(got->GetPixel(0, y).a, 0) << y;
    for (int x = 0; x < 20; ++x) EXPECT_EQ(got->GetPixel(x, 0).a, 0) << x;
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 20; ++x) ASSERT_EQ(got->GetPixel(x, y).a, 1) << x << "," << y;
}

// Near the picture's left edge a tab shows the left border, not the far right side.
TEST(PieceCutter, SamplesOutsideThePictureClampToItsBorder) {
    auto picture = std::make_shared<Texture>(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) picture->SetPixel(x, y, x < 50 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
    auto shape = std::make_shared<Texture>(40, 40, Color::white());
    auto got = PieceCutter::Cut(*picture, *shape, {5, 50}, {100, 100});
    // Pixel 2 samples 13 units left of the picture.
    const Color c = got->GetPixel(2, 20);
    EXPECT_GT(c.r, 0.99f);
    EXPECT_LT(c.b, 0.01f);
}

}  // namespace
}  // namespace boardtest
