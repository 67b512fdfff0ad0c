// Shape masks: the per-texel rule at awkward widths and alphas, and the masks kept per shape
// texture between boards (never handed to a different or changed texture).
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <random>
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

using engine::Texture;
using engine::Vec2;

// Byte offset of the alpha of texel (x, y), y up, in the texture's top-row-first RGBA bytes.
size_t AlphaAt(const Texture& t, int x, int y) {
    return (static_cast<size_t>(t.height() - 1 - y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4 + 3;
}
// Alpha of texel (x, y), y up, written straight into the pixel bytes.
void SetAlpha(Texture& t, int x, int y, uint8_t a) { t.mutableData()[AlphaAt(t, x, y)] = a; }
uint8_t Alpha(const Texture& t, int x, int y) { return t.data()[AlphaAt(t, x, y)]; }

// Mostly opaque with alphas next to 255 and across the sign bit sprinkled in.
std::shared_ptr<Texture> Speckled(int w, int h, uint32_t seed) {
    auto t = std::make_shared<Texture>(w, h, engine::Color::white());
    std::mt19937 g(seed);
    const uint8_t near[] = {0, 1, 127, 128, 129, 200, 254};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (g() % 5 == 0) SetAlpha(*t, x, y, near[g() % std::size(near)]);
    return t;
}

// Bit (x, y) set where the four texels x-1..x, y-1..y are all 255; column and row 0 and the row
// padding clear.
std::vector<uint8_t> PlainMaskBits(const Texture& shape) {
    const int w = shape.width(), h = shape.height(), rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(h), 0);
    for (int y = 1; y < h; ++y)
        for (int x = 1; x < w; ++x)
            if (Alpha(shape, x - 1, y - 1) == 255 && Alpha(shape, x, y - 1) == 255 && Alpha(shape, x - 1, y) == 255 &&
                Alpha(shape, x, y) == 255)
                bits[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8)] |=
                    static_cast<uint8_t>(1u << (x % 8));
    return bits;
}

class ShapeMaskWidthTest : public ::testing::TestWithParam<int> {};

TEST_P(ShapeMaskWidthTest, MatchesThePerTexelRuleBitForBit) {
    const int w = GetParam();
    for (uint32_t seed : {1u, 2u}) {
        auto shape = Speckled(w, 7, seed);
        const PieceCutter::ShapeMask m = PieceCutter::MakeMask(*shape);
        EXPECT_EQ(m.width, w);
        EXPECT_EQ(m.height, 7);
        EXPECT_EQ(m.rowBytes, (w + 7) / 8);
        EXPECT_EQ(m.bits, PlainMaskBits(*shape)) << "seed " << seed;
    }
}

// Either side of the 16-texel step and the 64-bit word of the row scan.
INSTANTIATE_TEST_SUITE_P(Widths, ShapeMaskWidthTest, ::testing::Values(1, 2, 15, 16, 17, 63, 64, 65, 130, 229));

TEST(ShapeMask, FullyOpaqueShapeKeepsAllButColumnAndRowZero) {
    auto shape = std::make_shared<Texture>(70, 5, engine::Color::white());
    const PieceCutter::ShapeMask m = PieceCutter::MakeMask(*shape);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_EQ(m.opaque(x, y), x > 0 && y > 0) << x << "," << y;
}

class MaskCacheTest : public ::testing::Test {
protected:
    void SetUp() override { PieceCutter::ForgetMasks(); }
    void TearDown() override { PieceCutter::ForgetMasks(); }
};

TEST_F(MaskCacheTest, SameTextureGetsTheMaskOnceAndOthersTheirOwn) {
    auto a = Speckled(40, 30, 3);
    auto b = Speckled(40, 30, 4);
    const auto ma = PieceCutter::CachedMask(a);
    ASSERT_NE(ma, nullptr);
    EXPECT_EQ(ma->bits, PieceCutter::MakeMask(*a).bits);
    EXPECT_EQ(PieceCutter::CachedMask(a), ma);  // kept, not made again
    const auto mb = PieceCutter::CachedMask(b);
    EXPECT_NE(mb, ma);
    EXPECT_EQ(mb->bits, PieceCutter::MakeMask(*b).bits);
    EXPECT_NE(mb->bits, ma->bits);
    EXPECT_EQ(PieceCutter::CachedMaskCount(), 2u);
    EXPECT_EQ(PieceCutter::CachedMask(nullptr), nullptr);
}

// A texture freed and a different one built in the very same storage: the address matches the
// kept entry, the texture does not.
TEST_F(MaskCacheTest, ATextureAtAFreedTexturesAddressGetsItsOwnMask) {
    alignas(Texture) unsigned char storage[sizeof(Texture)];
    auto destroyOnly = [](Texture* t) { t->~Texture(); };
    std::shared_ptr<const Texture> first(new (storage) Texture(24, 20, engine::Color::white()), destroyOnly);
    const auto opaqueMask = PieceCutter::CachedMask(first);
    ASSERT_TRUE(opaqueMask->opaque(5, 5));
    first.reset();

    std::shared_ptr<const Texture> second(new (storage) Texture(24, 20, engine::Color::clear()), destroyOnly);
    ASSERT_EQ(static_cast<const void*>(second.get()), static_cast<const void*>(storage));
    const auto clearMask = PieceCutter::CachedMask(second);
    EXPECT_EQ(clearMask->bits, PieceCutter::MakeMask(*second).bits);
    EXPECT_FALSE(clearMask->opaque(5, 5));
    second.reset();  // before the storage goes out of scope
}

TEST_F(MaskCacheTest, ChangedAndAppliedShapeGetsANewMask) {
    auto shape = std::make_shared<Texture>(32, 16, engine::Color::white());
    const auto before = PieceCutter::CachedMask(shape);
    ASSERT_TRUE(before->opaque(10, 8));
    shape->SetPixel(10, 8, engine::Color::clear());
    shape->Apply();
    const auto after = PieceCutter::CachedMask(shape);
    EXPECT_FALSE(after->opaque(10, 8));
    EXPECT_EQ(after->bits, PieceCutter::MakeMask(*shape).bits);
    EXPECT_TRUE(before->opaque(10, 8));  // a mask already handed out stays as it was
}

TEST_F(MaskCacheTest, MasksOfFreedTexturesAreDropped) {
    for (int round = 0; round < 5; ++round) {
        std::vector<std::shared_ptr<Texture>> shapes;
        for (int k = 0; k < 10; ++k) shapes.push_back(Speckled(16 + k, 12, static_cast<uint32_t>(round * 10 + k)));
        for (auto& s : shapes) PieceCutter::CachedMask(s);
        EXPECT_EQ(PieceCutter::CachedMaskCount(), 10u) << round;  // the last round's went with them
    }
}

// Two boards through the kept masks, as the game cuts them: every byte as the uncached cut, and
// the second board makes no mask.
TEST_F(MaskCacheTest, RealBoardsCutThroughKeptMasksMatchTheUncachedCut) {
    testsupport::TestEngine eng;
    auto picture = engine::Resources::LoadTexture("Tu/0");
    ASSERT_NE(picture, nullptr);
    engine::GameObject* layer = engine::Instantiate("Prefabs/Jigsaw");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->transform().childCount(), 42);
    std::vector<std::shared_ptr<const PieceCutter::ShapeMask>> firstBoard;
    for (int board = 0; board < 2; ++board) {
        for (int k = 0; k < 42; ++k) {
            engine::GameObject* piece = layer->transform().GetChild(k)->gameObject();
            auto* image = piece->GetComponent<engine::Image>();
            ASSERT_TRUE(image && image->sprite) << k;
            const auto& shape = image->sprite->texture();
            const Vec2 centre = piece->transform().localPosition().xy();
            auto got = PieceCutter::Cut(*picture, shape, centre, {1042, 893});
            auto want = PieceCutter::Cut(*picture, *shape, centre, {1042, 893});
            const size_t n = static_cast<size_t>(shape->width()) * static_cast<size_t>(shape->height()) * 4;
            ASSERT_EQ(std::memcmp(got->data(), want->data(), n), 0) << "board " << board << " piece " << k;
            if (board == 0) firstBoard.push_back(PieceCutter::CachedMask(shape));
            else EXPECT_EQ(PieceCutter::CachedMask(shape), firstBoard[static_cast<size_t>(k)]) << k;
        }
        EXPECT_EQ(PieceCutter::CachedMaskCount(), 42u);
    }
}

}  // namespace
}  // namespace boardtest
