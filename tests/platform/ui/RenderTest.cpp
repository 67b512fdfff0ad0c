// The settings-like test panel drawn headless: what a player would see, probed by pixel.
#include <cmath>
#include <filesystem>
#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/render/Mask.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/widgets/Toggle.h"

using namespace engine;

namespace {

// Loads the panel from its resource and lets tests probe it in 1080 x 1920 reference units, so
// their coordinates do not depend on the window's size.
class SettingsPanelRender : public ::testing::Test {
protected:
    testsupport::TestEngine eng{uitest::Options()};
    uitest::HeadlessDisplay display;
    GameObject* root = nullptr;

    void SetUp() override {
        ASSERT_TRUE(display.ok());
        root = Instantiate("UITest/SettingsPanel");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use root
        // without checking it.
        ASSERT_NE(root, nullptr) << eng.log().dump();
        eng.Step(2);
    }
    // Screen point of a layout point of the canvas (reference units, origin bottom-left).
    Vec2 At(float x, float y) const {
        // One factor serves both axes because the frame keeps the 9:16 shape of the reference. At
        // a width of 540 it is 0.5, so (540, 340) becomes (270, 170).
        float s = static_cast<float>(Screen::width()) / 1080.0f;
        return {x * s, y * s};
    }
    FrameImage Frame() {
        FrameImage img;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Display::Capture(img));
        return img;
    }
};

TEST_F(SettingsPanelRender, WritesTheFrameForALook) {
    std::string out = testsupport::BinDir() + "/ui_settings_panel.png";
    ASSERT_TRUE(Display::SaveScreenshot(out));
    // A size check merely rules out an empty or cut-off file; the colours are checked by the other
    // tests.
    EXPECT_TRUE(std::filesystem::file_size(out) > 1000);
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
}

}  // namespace

namespace {

TEST_F(SettingsPanelRender, ShowsThePanelsColoursWhereTheLayoutPutsThem) {
    FrameImage img = Frame();
    // Fixes the scale at 0.5, which the tests that count pixels write out as a number.
    ASSERT_EQ(img.width, 540);
    struct Probe {
        const char* what;
        Vec2 layoutPoint;
        Color expected;
    };
    // The two slider points lie on either side of the middle, so together they show that the fill
    // ends between them at value 0.5.
    const Probe probes[] = {
        {"gradient top", {540, 1900}, {0.62f, 0.82f, 1.0f, 1}},
        {"gradient bottom", {540, 20}, {0.80f, 0.74f, 0.98f, 1}},
        {"panel body", {540, 340}, {1, 1, 1, 1}},
        {"gold icon", {180, 1370}, {1.0f, 0.882f, 0.337f, 1}},
        {"slider fill (value 0.5)", {240, 1210}, {0.18f, 0.678f, 0.357f, 1}},
        {"slider background", {840, 1210}, {0.85f, 0.87f, 0.9f, 1}},
        {"toggle check mark (on)", {180, 1070}, {0.18f, 0.678f, 0.357f, 1}},
        {"ok button", {400, 450}, {1.0f, 0.604f, 0.18f, 1}},
        {"first scroll cell (beside its label)", {150, 640}, {0.208f, 0.757f, 0.851f, 1}},
    };
    // Mismatches do not end the loop, so one run reports all wrong probes by name.
    for (const auto& p : probes) {
        Color c = img.At(At(p.layoutPoint.x, p.layoutPoint.y));
        EXPECT_TRUE(uitest::Near(c, p.expected)) << p.what << ": got " << uitest::Str(c);
    }
}

// Dark pixels (text ink) and pixels of a given colour inside a layout rect.
int CountPixels(const FrameImage& img, Rect layout, float scale, const std::function<bool(Color)>& pred) {
    // The far edges are left out and fractions are cut off. The title rect {100, 1470, 880, 100}
    // at 0.5 covers columns 50 to 489 and rows 735 to 784.
    int n = 0;
    for (int y = int(layout.y * scale); y < int((layout.y + layout.height) * scale); ++y)
        for (int x = int(layout.x * scale); x < int((layout.x + layout.width) * scale); ++x)
            if (pred(img.At(x, y))) ++n;
    return n;
}

TEST_F(SettingsPanelRender, DrawsTextWithItsRichTextColours) {
    FrameImage img = Frame();
    const float s = 0.5f;
    Rect title{100, 1470, 880, 100};
    // Requires all three channels to be dark, so neither the orange span nor the white panel
    // counts as ink.
    int ink = CountPixels(img, title, s, [](Color c) { return c.r < 0.3f && c.g < 0.35f && c.b < 0.45f; });
    // The colour is #FF8A01 as fractions: 138 / 255 = 0.541 and 1 / 255 = 0.004. The tolerance
    // admits pixels slightly blended at the glyph edges.
    int orange = CountPixels(img, title, s, [](Color c) { return uitest::Near(c, {1.0f, 0.541f, 0.004f, 1}, 0.08f); });
    EXPECT_GT(ink, 300) << "dark title text";
    EXPECT_GT(orange, 300) << "the <color=#FF8A01> span";
    // The span follows the plain part: orange ink lies right of the dark ink.
    auto meanX = [&](const std::function<bool(Color)>& pred) {
        double sum = 0;
        int n = 0;
        for (int y = int(title.y * s); y < int((title.y + title.height) * s); ++y)
            for (int x = int(title.x * s); x < int((title.x + title.width) * s); ++x)
                if (pred(img.At(x, y))) { sum += x; ++n; }
        // Without a match the mean is 0 instead of a division by zero. A missing orange span then
        // fails the comparison below, as it should.
        return n ? sum / n : 0.0;
    };
    EXPECT_GT(meanX([](Color c) { return uitest::Near(c, {1.0f, 0.541f, 0.004f, 1}, 0.08f); }),
              meanX([](Color c) { return c.r < 0.3f && c.g < 0.35f && c.b < 0.45f; }));
    // The placeholder shows while the field is empty.
    Rect field{160, 880, 700, 60};
    // Counts middling red values, which leaves out both near-white and near-black pixels.
    EXPECT_GT(CountPixels(img, field, s, [](Color c) { return c.r < 0.7f && c.r > 0.4f; }), 100);
}

TEST_F(SettingsPanelRender, ClipsTheScrollViewToItsViewport) {
    FrameImage img = Frame();
    // Cell 5 starts inside the viewport (x 100..980) and reaches beyond it; beyond the edge the
    // panel's white must show, not the cell.
    Color inside = img.At(At(970, 690)), outside = img.At(At(992, 690));
    // The viewport ends at x 980, which is pixel 490. The two points fall on pixels 485 and 496,
    // close on either side of that edge.
    EXPECT_TRUE(uitest::Near(inside, {0.208f, 0.757f, 0.851f, 1})) << uitest::Str(inside);
    EXPECT_TRUE(uitest::Near(outside, {1, 1, 1, 1})) << uitest::Str(outside);
    // Cells 6.. lie wholly outside: no cell colour anywhere right of the viewport.
    int cellColoured = CountPixels(img, Rect{985, 590, 30, 200}, 0.5f, [](Color c) {
        return uitest::Near(c, {0.208f, 0.757f, 0.851f, 1}, 0.1f) || uitest::Near(c, {1.0f, 0.541f, 0.004f, 1}, 0.1f);
    });
    // The counted strip begins at pixel 492, two past the edge, so a blended edge pixel cannot be
    // taken for a cell.
    EXPECT_EQ(cellColoured, 0);
}

TEST_F(SettingsPanelRender, FollowsStateChangesOfTheControls) {
    auto* toggle = root->FindChild("Panel/Music")->GetComponent<Toggle>();
    ASSERT_NE(toggle, nullptr);
    toggle->SetIsOn(false);
    root->FindChild("Panel/Volume")->GetComponent<Slider>()->SetValue(1.0f);
    // No step runs after the two changes, so the capture itself has to draw the controls in their
    // current state.
    FrameImage img = Frame();
    // The same points as in the colour table, now with the other result: the check mark gives way
    // to the box behind it, and the fill reaches the right half.
    EXPECT_TRUE(uitest::Near(img.At(At(180, 1070)), {0.85f, 0.87f, 0.9f, 1})) << "check mark hidden";
    EXPECT_TRUE(uitest::Near(img.At(At(840, 1210)), {0.18f, 0.678f, 0.357f, 1})) << "full slider";
}

// ---- drawing rules on small scenes built by code ----

class DrawRules : public ::testing::Test {
protected:
    testsupport::TestEngine eng{uitest::Options()};
    uitest::HeadlessDisplay display{0.25f};  // 270 x 480, canvas scale 0.25

    // Tests build their own canvases, as the order between several of them is one of the things
    // checked.
    GameObject* MakeCanvas(int sortOrder) {
        auto* go = GameObject::Create("Canvas");
        go->AddComponent<Canvas>()->sortOrder = sortOrder;
        return go;
    }
    // Leaves the sprite unset, so the box is drawn in its plain colour. The returned image lets a
    // test add a sprite, fill or material later.
    Image* Box(GameObject* parent, Vec2 pos, Vec2 size, Color c) {
        auto* go = GameObject::Create("Box", parent);
        go->transform().SetAnchoredPosition(pos);
        go->transform().SetSizeDelta(size);
        auto* img = go->AddComponent<Image>();
        img->color = c;
        return img;
    }
    // Captures a new frame on each call, so changes made since the last probe show without a step
    // in between.
    Color PixelAtLayout(float x, float y) {
        FrameImage img;
        EXPECT_TRUE(Display::Capture(img));
        // The frame's centre is pixel (135, 240), so layout (-400, 0) is read at (35, 240).
        return img.At(Vec2{x * 0.25f + 540 * 0.25f, y * 0.25f + 960 * 0.25f});  // from the centre
    }
};

TEST_F(DrawRules, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    GameObject* low = MakeCanvas(5);
    GameObject* high = MakeCanvas(10);
    GameObject* mid = MakeCanvas(7);  // created last, sorted between
    // The boxes are made from the top one down, so creation order cannot produce the expected
    // picture. They reach 100, 200 and 400 units from the centre, and the probes at 0, 150 and 300
    // each meet a different one on top.
    Box(high, {0, 0}, {200, 200}, {0, 0, 1, 1});
    Box(mid, {0, 0}, {400, 400}, {0, 1, 0, 1});
    Box(low, {0, 0}, {800, 800}, {1, 0, 0, 1});
    // This box spans x -520 to -320 and its sibling -480 to -280, so the probe at -400 lies in
    // both and shows which is drawn last.
    Image* a = Box(low, {-420, 0}, {200, 200}, {1, 1, 0, 1});
    Box(low, {-380, 0}, {200, 200}, {1, 0, 1, 1});  // later sibling of a: on top of it
    EXPECT_TRUE(uitest::Near(PixelAtLayout(0, 0), {0, 0, 1, 1}));
    EXPECT_TRUE(uitest::Near(PixelAtLayout(150, 0), {0, 1, 0, 1})) << uitest::Str(PixelAtLayout(150, 0));
    EXPECT_TRUE(uitest::Near(PixelAtLayout(300, 0), {1, 0, 0, 1}));
    EXPECT_TRUE(uitest::Near(PixelAtLayout(-400, 0), {1, 0, 1, 1})) << uitest::Str(PixelAtLayout(-400, 0));
    // Changes nothing but the sibling order, so the flipped colour has to come from that.
    a->transform().SetAsLastSibling();
    EXPECT_TRUE(uitest::Near(PixelAtLayout(-400, 0), {1, 1, 0, 1}));
}

TEST_F(DrawRules, FilledImagesDrawTheirFillAmount) {
    GameObject* c = MakeCanvas(0);
    Image* img = Box(c, {0, 0}, {800, 400}, {0, 0, 0, 1});
    img->sprite = Resources::LoadSprite("Builtin/White");
    img->type = ImageType::Filled;
    // The image spans x -400 to 400, so a quarter from the left ends at -200: -350 is filled and
    // -100 is not.
    img->fillAmount = 0.25f;
    EXPECT_TRUE(uitest::Near(PixelAtLayout(-350, 0), {0, 0, 0, 1}));
    EXPECT_FALSE(uitest::Near(PixelAtLayout(-100, 0), {0, 0, 0, 1}));
    // The filled quarter is now x 200 to 400, and the left end that was filled before must be
    // empty.
    img->fillOrigin = 1;  // from the right
    EXPECT_TRUE(uitest::Near(PixelAtLayout(350, 0), {0, 0, 0, 1}));
    EXPECT_FALSE(uitest::Near(PixelAtLayout(-350, 0), {0, 0, 0, 1}));
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = 0;  // from the bottom, clockwise: a quarter covers the lower left
    // Checks three of the four quadrants, so a quarter that turns the wrong way or starts at
    // another side is noticed.
    EXPECT_TRUE(uitest::Near(PixelAtLayout(-200, -100), {0, 0, 0, 1}));
    EXPECT_FALSE(uitest::Near(PixelAtLayout(200, -100), {0, 0, 0, 1}));
    EXPECT_FALSE(uitest::Near(PixelAtLayout(-200, 100), {0, 0, 0, 1}));
}

TEST_F(DrawRules, OutlineMaterialDrawsTheShapesEdge) {
    GameObject* c = MakeCanvas(0);
    // A disc sprite: alpha 1 inside radius 50, 0 outside.
    auto tex = std::make_shared<Texture>(128, 128);
    // Distances are taken from the texel centres, hence the added 0.5, to the middle of the
    // texture at 64.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (std::hypot(static_cast<float>(x) + 0.5f - 64, static_cast<float>(y) + 0.5f - 64) < 50) tex->SetPixel(x, y, {1, 1, 1, 1});
    tex->Apply();
    // 512 units over 128 texels make 4 units a texel, so the disc's radius of 50 becomes 200.
    Image* img = Box(c, {0, 0}, {512, 512}, {0, 0, 0, 1});
    img->sprite = Sprite::Create(tex);
    img->material = Resources::LoadMaterial("Materials/TestOutline");
    ASSERT_TRUE(img->material);
    // Checked before the pixels, so a material loaded with the wrong effect is told apart from
    // wrong drawing.
    EXPECT_EQ(img->material->effect, MaterialEffect::Outline);
    // 4 layout units per sprite pixel: the 6 px band is 24 units wide inside radius 200.
    EXPECT_TRUE(uitest::Near(PixelAtLayout(188, 0), {1, 0, 0, 1})) << uitest::Str(PixelAtLayout(188, 0));
    EXPECT_TRUE(uitest::Near(PixelAtLayout(0, 0), {0, 0, 0, 1}));
    // 230 is past the disc's radius of 200 but within the image's half width of 256, so it reads a
    // transparent part of the sprite, where neither outline nor fill may show.
    Color outside = PixelAtLayout(230, 0);
    EXPECT_FALSE(uitest::Near(outside, {1, 0, 0, 1}));
    EXPECT_FALSE(uitest::Near(outside, {0, 0, 0, 1}));
}

TEST_F(DrawRules, MaskClipsChildrenToItsGraphic) {
    GameObject* c = MakeCanvas(0);
    Image* marker = Box(c, {0, 0}, {200, 200}, {1, 1, 1, 1});
    marker->gameObject()->AddComponent<Mask>();
    Box(marker->gameObject(), {300, 0}, {800, 100}, {1, 0, 0, 1});  // a stripe far wider than the marker
    // The stripe spans x -100 to 700 and the marker -100 to 100. Both cover 80, while 300 lies in
    // the stripe alone and must be clipped.
    EXPECT_TRUE(uitest::Near(PixelAtLayout(80, 0), {1, 0, 0, 1}));
    EXPECT_FALSE(uitest::Near(PixelAtLayout(300, 0), {1, 0, 0, 1}));
    // Hides the marker's own picture but must keep its clipping. The point (0, 80) is above the
    // stripe, which ends at y 50, so just the marker could colour it.
    marker->gameObject()->GetComponent<Mask>()->showMaskGraphic = false;
    EXPECT_FALSE(uitest::Near(PixelAtLayout(0, 80), {1, 1, 1, 1}));
    EXPECT_TRUE(uitest::Near(PixelAtLayout(80, 0), {1, 0, 0, 1}));
}

// ---- screenshots ----

TEST(Screenshots, HeadlessRunsDrawOnlyTheFramesWritten) {
    testsupport::TestEngine eng{uitest::Options()};
    std::string dir = eng.dir() / "shots";
    {
        // An interval of 5 writes frames 5 and 10 of the 12 stepped below, and no others are
        // drawn. The block ends the display's life early because last.png is written at shutdown.
        uitest::HeadlessDisplay display(0.25f, dir, 5);
        ASSERT_TRUE(display.ok());
        ASSERT_NE(Instantiate("UITest/SettingsPanel"), nullptr);
        eng.Step(12);
        EXPECT_EQ(Display::framesDrawn(), 2);
        EXPECT_TRUE(std::filesystem::exists(dir + "/frame_000005.png"));
        EXPECT_TRUE(std::filesystem::exists(dir + "/frame_000010.png"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/frame_000006.png"));
        // Still absent while the display lives; the check after the block finds it.
        EXPECT_FALSE(std::filesystem::exists(dir + "/last.png"));
    }
    ASSERT_TRUE(std::filesystem::exists(dir + "/last.png"));
    auto last = Texture::LoadFromFile(dir + "/last.png");
    ASSERT_TRUE(last);
    // A quarter of the 1080 x 1920 reference. The panel body point (540, 340) scales to (135, 85)
    // in the same way.
    EXPECT_EQ(last->width(), 270);
    EXPECT_EQ(last->height(), 480);
    // The last frame shows the panel: white at the panel body (layout (540, 340)).
    EXPECT_TRUE(uitest::Near(last->GetPixel(135, 85), {1, 1, 1, 1})) << uitest::Str(last->GetPixel(135, 85));
}

TEST(Screenshots, AnUnwritableFolderIsLoggedAndTheRunGoesOn) {
    testsupport::TestEngine eng{uitest::Options()};
    // An ordinary file stands where a folder is needed, so "/sub" below it cannot be created.
    std::string file = eng.dir().Write("blocker", "x");
    // With an interval of 1 each of the two steps is due to write a frame, so the failure is met
    // during the run.
    uitest::HeadlessDisplay display(0.25f, file + "/sub", 1);
    ASSERT_TRUE(display.ok());
    eng.Step(2);
    EXPECT_TRUE(eng.log().contains("cannot")) << eng.log().dump();
    EXPECT_EQ(Display::screenshotsWritten(), 0);
}

}  // namespace

TEST_F(DrawRules, FrameOffsetShiftsThePictureAndNothingElse) {
    GameObject* c = MakeCanvas(0);
    Box(c, {0, 0}, {200, 200}, {1, 0, 0, 1});  // 50 x 50 screen pixels at the centre
    // 90 units are 22.5 pixels, just inside the box's half width of 25, so this point is uncovered
    // once the picture moves right.
    ASSERT_TRUE(uitest::Near(PixelAtLayout(-90, 0), {1, 0, 0, 1}));
    Display::SetFrameOffsetProvider([] { return Vec2{40, 0}; });  // 40 screen px = 160 layout units right
    // Shifted by 160, the box spans x 60 to 260: -90 is now outside it and 150 inside.
    EXPECT_FALSE(uitest::Near(PixelAtLayout(-90, 0), {1, 0, 0, 1}));
    EXPECT_TRUE(uitest::Near(PixelAtLayout(150, 0), {1, 0, 0, 1}));
    // An empty function removes the provider. It is set on Display and not on the scene, so it has
    // to be taken back here.
    Display::SetFrameOffsetProvider({});
    EXPECT_TRUE(uitest::Near(PixelAtLayout(-90, 0), {1, 0, 0, 1}));
}
