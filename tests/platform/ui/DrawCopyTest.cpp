// Textured images drawn headless through the kept drawn-size copies and the direct blends into
// the frame: the first draw of a size goes the renderer's way, later ones the copy's; both must
// show the same blend, clip where the renderer clips, and follow changed pixels.
#include <cmath>
#include <memory>
#include <string>

#include "UiTestSupport.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/RectMask2D.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/resources/Texture.h"
#include "platform/ui/widgets/Image.h"

using namespace engine;

namespace {

// 270 x 480 frame: 4 layout units per screen pixel, layout (0, 0) at screen (135, 240).
class DrawCopyTest : public ::testing::Test {
protected:
    testsupport::TestEngine eng{uitest::Options()};
    uitest::HeadlessDisplay display{0.25f};
    GameObject* canvas = nullptr;

    void SetUp() override {
        ASSERT_TRUE(display.ok());
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    Image* Box(GameObject* parent, Vec2 pos, Vec2 size, Color c, std::shared_ptr<Texture> tex = nullptr) {
        auto* go = GameObject::Create("Box", parent);
        go->transform().SetAnchoredPosition(pos);
        go->transform().SetSizeDelta(size);
        auto* img = go->AddComponent<Image>();
        img->color = c;
        if (tex) img->sprite = Sprite::Create(std::move(tex));
        return img;
    }
    static std::shared_ptr<Texture> Solid(int w, int h, Color c) {
        auto t = std::make_shared<Texture>(w, h, c);
        t->Apply();
        return t;
    }
    FrameImage Frame() {
        FrameImage f;
        EXPECT_TRUE(Display::Capture(f));
        return f;
    }
};

struct BlendCase {
    const char* name;
    Color texel;     // every texel of the texture
    Color tint;      // the image colour (modulation)
    int texWidth;    // texture pixels (odd widths leave a tail past whole groups of four)
    int drawnScale;  // screen pixels per texel
};

// Over an opaque background the frame shows tint * texel blended by their combined alpha, on the
// first draw (the renderer's own path) and on later ones (kept copy, direct blend) alike.
TEST_F(DrawCopyTest, TexturedImagesBlendOverTheBackgroundOnEveryDraw) {
    const Color bg{0.2f, 0.4f, 0.8f, 1};
    const BlendCase cases[] = {
        {"clear texels", {1, 0, 0, 0}, {1, 1, 1, 1}, 7, 1},
        {"opaque, own size", {0.9f, 0.1f, 0.3f, 1}, {1, 1, 1, 1}, 7, 1},
        {"half alpha, own size", {1, 0.5f, 0, 0.5f}, {1, 1, 1, 1}, 9, 1},
        {"almost clear, stretched", {1, 1, 1, 0.02f}, {1, 1, 1, 1}, 5, 3},
        {"almost opaque, stretched", {0, 0, 0, 0.98f}, {1, 1, 1, 1}, 5, 3},
        {"half alpha, stretched", {0.1f, 0.9f, 0.5f, 0.5f}, {1, 1, 1, 1}, 6, 4},
        {"opaque, colour tint, stretched", {0.8f, 0.8f, 0.8f, 1}, {0.5f, 1, 0.25f, 1}, 4, 5},
        {"opaque, alpha tint, own size", {1, 1, 0, 1}, {1, 1, 1, 0.6f}, 11, 1},
        {"translucent, both tinted, stretched", {0.6f, 0.3f, 0.9f, 0.7f}, {1, 0.5f, 0.5f, 0.5f}, 3, 7},
    };
    Box(canvas, {0, 0}, {1080, 1920}, bg);
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int drawn = c.texWidth * c.drawnScale;
        Image* img = Box(canvas, {0, 0}, {static_cast<float>(drawn * 4), static_cast<float>(drawn * 4)}, c.tint,
                         Solid(c.texWidth, c.texWidth, c.texel));
        const float a = c.texel.a * c.tint.a;
        const Color want{c.texel.r * c.tint.r * a + bg.r * (1 - a), c.texel.g * c.tint.g * a + bg.g * (1 - a),
                         c.texel.b * c.tint.b * a + bg.b * (1 - a), 1};
        for (int draw = 0; draw < 3; ++draw) {
            const FrameImage f = Frame();
            // Every column but the outermost, on the middle row.
            const int left = 135 - drawn / 2;
            for (int x = left + 1; x < left + drawn - 1; ++x) {
                const Color got = f.At(x, 240);
                ASSERT_TRUE(uitest::Near(got, want, 0.012f))
                    << "draw " << draw << ", column " << x - left << ": " << uitest::Str(got) << " want " << uitest::Str(want);
                // The frame stays opaque (the renderer's own first draw may lose a step or two).
                ASSERT_NEAR(got.a, 1.0f, draw == 0 ? 0.01f : 0.0f) << "draw " << draw;
            }
        }
        GameObject::DestroyImmediate(img->gameObject());
    }
}

// A kept copy goes with the pixels it was made from: changed and applied pixels show at once.
TEST_F(DrawCopyTest, ChangedPixelsShowOnTheNextDraw) {
    auto tex = Solid(8, 8, {1, 0, 0, 1});
    Box(canvas, {0, 0}, {320, 320}, {1, 1, 1, 0.8f}, tex);  // 80 x 80 screen pixels, tinted
    for (int i = 0; i < 3; ++i) Frame();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, {0, 0, 1, 1});
    tex->Apply();
    const Color got = Frame().At(135, 240);
    EXPECT_GT(got.b, 0.7f) << uitest::Str(got);
    EXPECT_LT(got.r, 0.3f) << uitest::Str(got);
}

// The copy is made on the second identical request, is dropped with a change, and a size that
// differs every time never gets one.
TEST_F(DrawCopyTest, CopiesAreMadeForRepeatedRequestsOnly) {
    auto tex = Solid(4, 4, {0, 1, 0, 0.5f});
    const Texture::DrawCopy want{0, 0, 4, 4, 12, 12, 0xFFFFFFFFu};
    EXPECT_EQ(tex->NativeCopy(want, false).pixels, nullptr);
    const Texture::DrawCopyView v = tex->NativeCopy(want, true);
    ASSERT_NE(v.pixels, nullptr);
    EXPECT_NE(v.native, nullptr);
    EXPECT_FALSE(v.opaque);
    EXPECT_EQ(v.pixels[1], 255);  // green, alpha kept
    EXPECT_EQ(v.pixels[3], 128);
    EXPECT_EQ(tex->NativeCopy(want, false).pixels, v.pixels);
    tex->Apply();
    EXPECT_EQ(tex->NativeCopy(want, false).pixels, nullptr);
    for (int size = 13; size < 50; ++size)
        EXPECT_EQ(tex->NativeCopy({0, 0, 4, 4, size, size, 0xFFFFFFFFu}, false).pixels, nullptr) << size;
    // A block outside the texture is never copied.
    const Texture::DrawCopy outside{2, 2, 4, 4, 8, 8, 0xFFFFFFFFu};
    EXPECT_EQ(tex->NativeCopy(outside, false).pixels, nullptr);
    EXPECT_EQ(tex->NativeCopy(outside, false).pixels, nullptr);
}

// Direct blends stay inside the clip, the frame's edges and the shifted frame.
TEST_F(DrawCopyTest, DirectDrawsClipLikeTheRenderer) {
    const Color bg{0, 0, 0, 1};
    Box(canvas, {0, 0}, {1080, 1920}, bg);
    Image* clip = Box(canvas, {0, 0}, {200, 200}, {0, 0, 0, 0});  // 50 x 50 px, invisible
    clip->gameObject()->AddComponent<RectMask2D>();
    Box(clip->gameObject(), {0, 0}, {800, 120}, {1, 1, 1, 1}, Solid(16, 4, {1, 0.5f, 0, 0.75f}));
    // Hanging off the frame's left edge, stretched.
    Box(canvas, {-540, 600}, {400, 200}, {1, 1, 1, 1}, Solid(10, 5, {0, 1, 1, 1}));
    for (int draw = 0; draw < 3; ++draw) {
        SCOPED_TRACE(draw);
        const FrameImage f = Frame();
        EXPECT_TRUE(uitest::Near(f.At(135, 240), {0.75f, 0.375f, 0, 1}, 0.012f)) << uitest::Str(f.At(135, 240));
        EXPECT_TRUE(uitest::Near(f.At(135 + 24, 240), {0.75f, 0.375f, 0, 1}, 0.012f));
        EXPECT_TRUE(uitest::Near(f.At(135 + 26, 240), bg, 0.001f)) << uitest::Str(f.At(135 + 26, 240));
        EXPECT_TRUE(uitest::Near(f.At(135 - 26, 240), bg, 0.001f));
        EXPECT_TRUE(uitest::Near(f.At(2, 390), {0, 1, 1, 1}, 0.001f)) << uitest::Str(f.At(2, 390));
        EXPECT_TRUE(uitest::Near(f.At(52, 390), bg, 0.001f));
    }
    Display::SetFrameOffsetProvider([] { return Vec2{40, 0}; });
    for (int draw = 0; draw < 2; ++draw) {
        const FrameImage f = Frame();
        EXPECT_TRUE(uitest::Near(f.At(135 + 40 + 24, 240), {0.75f, 0.375f, 0, 1}, 0.012f));
        EXPECT_FALSE(uitest::Near(f.At(135 - 20, 240), {0.75f, 0.375f, 0, 1}, 0.1f));
    }
    Display::SetFrameOffsetProvider({});
}

}  // namespace
