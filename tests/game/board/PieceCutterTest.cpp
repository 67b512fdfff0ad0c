// Piece images against the plain per-pixel rule: fill i = 0..w, j = 0..h with repeat wrap, the
// picture sampled bilinearly (clamped at its border) and the shape's bilinear alpha deciding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/board/PieceCutter.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/resources/Texture.h"
#include "support/TestEngine.h"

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
            t->SetPixel(x, y, {static_cast<float>(g() % 256) / 255.0f, static_cast<float>(g() % 256) / 255.0f,
                               static_cast<float>(g() % 256) / 255.0f, static_cast<float>(200 + g() % 56) / 255.0f});
    return t;
}

// A blob: opaque inside an ellipse, partly transparent in a ring, clear outside.
std::shared_ptr<Texture> Shape(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float fw = static_cast<float>(w), fh = static_cast<float>(h);
            const float dx = (fx + 0.5f - fw / 2.0f) / (fw / 2.0f), dy = (fy + 0.5f - fh / 2.0f) / (fh / 2.0f);
            const float r = std::sqrt(dx * dx + dy * dy);
            t->SetPixel(x, y, {1, 1, 1, r < 0.8f ? 1.0f : r < 0.95f ? 0.6f : 0.0f});
        }
    return t;
}

// Byte offset of texel (x, y), y up, in a w x h RGBA buffer stored top row first.
size_t ByteAt(int w, int h, int x, int y) {
    return (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
}

// The rule, written out as the game states it.
std::shared_ptr<Texture> Reference(const Texture& picture, const Texture& shape, Vec2 p, Vec2 area) {
    const int w = shape.width(), h = shape.height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    auto out = std::make_shared<Texture>(w, h);
    out->wrapMode = engine::TextureWrapMode::Repeat;
    for (int i = 0; i <= w; ++i)
        for (int j = 0; j <= h; ++j) {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            Color c = picture.GetPixelBilinear((p.x + fi - fw * 0.5f) / area.x, (p.y + fj - fh * 0.5f) / area.y);
            const float a = shape.GetPixelBilinear(fi / fw, fj / fh).a;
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
            const uint8_t* a = got->data() + ByteAt(c.shapeW, c.shapeH, x, y);
            const uint8_t* b = want->data() + ByteAt(c.shapeW, c.shapeH, x, y);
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
        // The same narrower than one vector, and one vector and a part.
        CutCase{"HalfTexelNarrow", 120, 100, 5, 5, {60.5f, 50.5f}},
        CutCase{"HalfTexelVectorAndPart", 120, 100, 13, 13, {60.5f, 50.5f}},
        // Half way, the last texel pair at the picture's right edge, and one past it (clamped).
        CutCase{"HalfTexelUpToTheRightEdge", 120, 100, 20, 21, {108.5f, 50.5f}},
        CutCase{"HalfTexelPastTheRightEdge", 120, 100, 21, 21, {110.5f, 50.5f}},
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


// One bilinear tap in 1/256 steps, clamped to [0, size): the game's fixed-point rule per pixel.
struct Tap1 {
    int a, b, w;
};
Tap1 TapAt(float f, int size) {
    const float f0 = std::floor(f);
    const int i0 = static_cast<int>(std::clamp(f0, -1.0f, static_cast<float>(size)));
    return {std::clamp(i0, 0, size - 1), std::clamp(i0 + 1, 0, size - 1), static_cast<int>(std::lround((f - f0) * 256))};
}
int Mix(int a, int b, int w) { return (a * (256 - w) + b * w + 128) >> 8; }

// The image of one piece, pixel by pixel: picture taps in 1/256, alpha from the four shape texels.
std::vector<uint8_t> PlainCut(const Texture& picture, const Texture& shape, Vec2 p, Vec2 area) {
    const int w = shape.width(), h = shape.height(), pw = picture.width(), ph = picture.height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float fpw = static_cast<float>(pw), fph = static_cast<float>(ph);
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    auto texel = [](const Texture& t, int x, int y, int c) {  // y up
        return static_cast<int>(t.data()[ByteAt(t.width(), t.height(), x, y) + static_cast<size_t>(c)]);
    };
    for (int i = 0; i <= w; ++i)
        for (int j = 0; j <= h; ++j) {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const Tap1 tx = TapAt((p.x + fi - fw * 0.5f) * (fpw / area.x) - 0.5f, pw);
            const Tap1 ty = TapAt((p.y + fj - fh * 0.5f) * (fph / area.y) - 0.5f, ph);
            const int x = i % w, y = j % h;
            uint8_t* dst = &out[ByteAt(w, h, x, y)];
            for (int c = 0; c < 4; ++c)
                dst[c] = static_cast<uint8_t>(Mix(Mix(texel(picture, tx.a, ty.a, c), texel(picture, tx.b, ty.a, c), tx.w),
                                                  Mix(texel(picture, tx.a, ty.b, c), texel(picture, tx.b, ty.b, c), tx.w), ty.w));
            bool opaque = i > 0 && i < w && j > 0 && j < h;
            for (int dy = -1; dy <= 0 && opaque; ++dy)
                for (int dx = -1; dx <= 0; ++dx) opaque = opaque && texel(shape, i + dx, j + dy, 3) == 255;
            if (!opaque) dst[3] = 0;
        }
    return out;
}

// The shipped board: picture 0 under the 42 shipped shapes, every byte as the plain rule gives it.
TEST(PieceCutter, RealBoardMatchesThePlainRuleByteForByte) {
    testsupport::TestEngine eng;
    auto picture = engine::Resources::LoadTexture("Tu/0");
    ASSERT_NE(picture, nullptr);
    engine::GameObject* layer = engine::Instantiate("Prefabs/Jigsaw");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->transform().childCount(), 42);
    for (int k = 0; k < 42; ++k) {
        engine::GameObject* piece = layer->transform().GetChild(k)->gameObject();
        auto* image = piece->GetComponent<engine::Image>();
        ASSERT_TRUE(image && image->sprite) << k;
        const Texture& shape = *image->sprite->texture();
        const Vec2 centre = piece->transform().localPosition().xy();
        const std::vector<uint8_t> want = PlainCut(*picture, shape, centre, {1042, 893});
        std::vector<uint8_t> got(want.size(), 0xAB);
        PieceCutter::CutInto(*picture, PieceCutter::MakeMask(shape), centre, {1042, 893}, got.data());
        const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
        ASSERT_TRUE(diff.first == got.end()) << "piece " << k << " differs at byte " << (diff.first - got.begin());
    }
}

}  // namespace
}  // namespace boardtest
