#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "platform/core/Application.h"
#include "platform/ui/render/Display.h"
#include "services/Alert.h"

namespace {

// Luminance of a pixel, 0..1.
float Lum(engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

TEST(ToastRender, ADarkRoundedBoxWithWhiteText) {
    testsupport::TestEngine eng;
    engine::DisplayOptions o;
    o.headless = true;
    o.windowScale = 0.5f;
    ASSERT_TRUE(engine::Display::Init(o));
    {
        svctest::PanelFixture f;
        // A light scene behind, as under the game's panels.
        f.behind->GetComponent<engine::Image>()->color = {0.85f, 0.9f, 1.0f, 1};
        UIManager::Instance().Alert("Withdraw cash after meeting 3 conditions");
        eng.Step(2);
        auto* alert = f.canvas->transform().GetChild(1)->gameObject();
        engine::FrameImage frame;
        ASSERT_TRUE(engine::Display::Capture(frame));
        const std::string png = testsupport::BinDir() + "/services_toast.png";
        EXPECT_TRUE(frame.SavePNG(png)) << png;

        engine::Vec3 corners[4];
        alert->transform().GetWorldCorners(corners);
        const float scale = 1.0f;  // canvas world space is screen pixels
        auto at = [&](float fx, float fy) {
            return frame.At(engine::Vec2{(corners[0].x + (corners[2].x - corners[0].x) * fx) * scale,
                                         (corners[0].y + (corners[2].y - corners[0].y) * fy) * scale});
        };
        // Dark box, light outside it, white glyphs inside.
        EXPECT_LT(Lum(at(0.03f, 0.5f)), 0.3f);
        EXPECT_GT(Lum(frame.At(engine::Vec2{corners[0].x * scale - 8, corners[0].y * scale - 8})), 0.8f);
        int white = 0;
        for (float fx = 0.05f; fx < 0.95f; fx += 0.005f)
            for (float fy = 0.2f; fy < 0.8f; fy += 0.02f) white += Lum(at(fx, fy)) > 0.85f;
        EXPECT_GT(white, 40);
        // Rounded: the very corner shows the scene, not the box.
        EXPECT_GT(Lum(at(0.0f, 0.0f)), 0.5f);

        // A blocking panel lays a translucent veil over the whole screen, the toast included.
        const engine::Color before = frame.At(engine::Vec2{10, 10});
        ASSERT_TRUE(UIManager::Instance().Create(svctest::PanelFixture::Panel(""), {}, PanelMaskMode::Block));
        eng.Step(1);
        engine::FrameImage veiled;
        ASSERT_TRUE(engine::Display::Capture(veiled));
        EXPECT_TRUE(veiled.SavePNG(testsupport::BinDir() + "/services_mask.png"));
        const engine::Color after = veiled.At(engine::Vec2{10, 10});
        EXPECT_LT(Lum(after), Lum(before) * 0.6f);
        EXPECT_GT(Lum(after), 0.15f);  // still shows what lies below
        EXPECT_LT(Lum(veiled.At(engine::Vec2{10, static_cast<float>(veiled.height - 10)})), 0.6f);
    }
    engine::Display::Shutdown();
}
