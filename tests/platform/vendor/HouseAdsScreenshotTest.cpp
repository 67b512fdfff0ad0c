// What the player sees of the house-ads network, drawn headless: the banner strip over a game
// scene and a rewarded video in progress. The frames are written next to the test binaries
// (houseads_*.png) for a look.
#include <gtest/gtest.h>

#include <cmath>

#include "HouseAdsTestUtil.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/widgets/Text.h"

using namespace engine;
using namespace engine::vendor;

namespace {

// Draws a small scene and the ad views into a headless frame and compares single pixels with
// expected colours. The fixture starts the ad network and engine first, then the display, then
// builds the scene, and takes them down in reverse. A test starts an ad, steps frames until its
// view is drawn, saves a picture and probes a captured frame. Probe points are written in the 1080
// x 1920 layout and scaled to pixels by At, so they can be read against the layout numbers of the
// views.
constexpr Color kSky{0.62f, 0.78f, 0.95f, 1};
constexpr Color kBoard{0.98f, 0.96f, 0.90f, 1};

// Compares each channel by itself and ignores alpha. At 0.06 a channel may be off by about 15 of
// 255 steps: 0.62 matches 0.67 but not 0.70.
bool Near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string Str(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class HouseAdsScreens : public vendortest::HouseAdsFixture {
protected:
    // Tells TearDown whether there is a display to shut down. A failed assertion in SetUp skips
    // the test body but still runs TearDown.
    bool displayUp = false;

    void SetUp() override {
        HouseAdsFixture::SetUp();
        DisplayOptions o;
        o.headless = true;
        o.windowScale = 0.5f;  // 540 x 960
        displayUp = Display::Init(o);
        ASSERT_TRUE(displayUp) << eng.log().dump();
        BuildScene();
    }
    void TearDown() override {
        if (displayUp) Display::Shutdown();
        HouseAdsFixture::TearDown();
    }
    // A plain game-like screen: sky background, a board, a title.
    void BuildScene() {
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        // Anchors are fractions of the parent. Where both are equal the size is absolute; where
        // they differ the size is added to the stretched span, so a zero size fills it.
        auto add = [](GameObject* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size) {
            GameObject* go = GameObject::Create(name, parent);
            auto& t = go->transform();
            t.SetIsRect(true);
            t.SetAnchorMin(aMin);
            t.SetAnchorMax(aMax);
            t.SetSizeDelta(size);
            t.SetAnchoredPosition(pos);
            return go;
        };
        add(root, "Sky", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->color = kSky;
        // Centred 100 above the middle of the layout, at (540, 1060), which is the point the board
        // probe reads.
        add(root, "Board", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {1042, 893})->AddComponent<Image>()->color = kBoard;
        Text* title = add(root, "Title", {0.5f, 1}, {0.5f, 1}, {0, -160}, {900, 120})->AddComponent<Text>();
        title->text = "Picture 12";
        title->fontSize = 72;
        title->fontStyle = FontStyle::Bold;
        title->alignment = TextAnchor::MiddleCenter;
        title->color = Color{0.16f, 0.19f, 0.26f, 1};
    }
    FrameImage Frame() {
        FrameImage img;
        // A fatal assertion needs a function that returns nothing, so a failed capture is noted
        // here and the image is returned all the same.
        EXPECT_TRUE(Display::Capture(img));
        return img;
    }
    // Screen pixel of a layout point of the 1080 x 1920 reference (origin bottom-left).
    static Vec2 At(float x, float y) {
        // At 540 pixels wide the scale is 0.5, so layout point (900, 30) becomes pixel (450, 15).
        // The display must be up, or the width is not the frame's.
        float s = static_cast<float>(Screen::width()) / 1080.0f;
        return {x * s, y * s};
    }
};

TEST_F(HouseAdsScreens, BannerStripOverAScene) {
    HouseAds::CreateBanner("ban-unit", HouseBannerPosition::BottomCenter);
    HouseAds::ShowBanner("ban-unit");
    Frames(3);
    // Saved before the probes, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(Display::SaveScreenshot(testsupport::BinDir() + "/houseads_banner_over_scene.png"));
    FrameImage img = Frame();
    // A frame of another width would put the probes on the wrong pixels.
    ASSERT_EQ(img.width, 540);
    struct Probe {
        const char* what;
        Vec2 p;
        Color want;
    };
    // Together the points fence in the strip: its left edge lies between x = 1, still sky, and x =
    // 40, already the badge, and its top lies below y = 200.
    const Probe probes[] = {
        {"banner background, bottom centre", At(900, 30), Color::white()},
        {"banner badge", At(40, 40), Color{0.98f, 0.55f, 0.16f, 1}},
        {"scene just above the strip", At(540, 200), kSky},
        {"board", At(540, 1060), kBoard},
        {"scene beside the strip", At(1, 89), kSky},
    };
    for (const auto& pr : probes) EXPECT_TRUE(Near(img.At(pr.p), pr.want)) << pr.what << ": " << Str(img.At(pr.p));
}

TEST_F(HouseAdsScreens, RewardedVideoInProgressCoversTheScreen) {
    HouseAdsSettings s = vendortest::FastSettings();
    // Long enough to stop in the middle: 2 s of 5 is a progress of 0.4.
    s.videoLength = 5.0;
    HouseAds::SetSettings(s);
    HouseAds::LoadRewardedAd("rew-unit");
    // The ad must be ready before the show, which would otherwise fail.
    HouseAds::WaitIdle();
    HouseAds::ShowRewardedAd("rew-unit");
    // The first frame advances no time, so it is kept apart from the 40 x 0.05 = 2.0 s that
    // follow.
    Frames(1);
    Frames(40, 0.05);  // 2 s of 5
    ASSERT_TRUE(Display::SaveScreenshot(testsupport::BinDir() + "/houseads_rewarded_in_progress.png"));
    FrameImage img = Frame();
    const Color stage{0.07f, 0.08f, 0.12f, 1};
    struct Probe {
        const char* what;
        Vec2 p;
        Color want;
    };
    // Stage over the scene (the sky is hidden), the white card, the gold fill at 40 %.
    const Probe probes[] = {
        {"stage where the sky was", At(40, 1000), stage},
        {"stage below the card", At(540, 420), stage},
        {"card", At(540, 700), Color::white()},
        {"progress done", At(540 - 450 + 100, 374), Color{1.0f, 0.882f, 0.337f, 1}},
        {"progress to go", At(540 + 400, 374), Color{0.85f, 0.87f, 0.91f, 1}},
        {"close button", At(925, 1765), Color::white()},
    };
    // The bar is taken to run 450 to each side of x = 540, from 90 to 990. At 40 % the fill ends
    // at 90 + 360 = 450, so x = 190 is gold and x = 940 is not.
    for (const auto& pr : probes) EXPECT_TRUE(Near(img.At(pr.p), pr.want, 0.08f)) << pr.what << ": " << Str(img.At(pr.p));
    // At this point the video has neither paid out nor closed.
    EXPECT_EQ(rewarded->kinds(), "loaded displayed");
}

}  // namespace
