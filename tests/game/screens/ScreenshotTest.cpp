// The screens as the player sees them, drawn headless: each is written to the test binary folder
// (screens_*.png) and checked for the house look where it can be told from pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ScreensFixture.h"
#include "game/screens/AddPowAD.h"
#include "game/screens/Appraise64.h"
#include "game/screens/LoadStartTween.h"
#include "game/screens/LoadPress.h"
#include "game/screens/LoadResourTu.h"
#include "game/screens/MenuPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/ui/render/Display.h"
#include "support/HeadlessDisplay.h"
#include "platform/ui/widgets/Image.h"
#include "services/GameUtility.h"
#include "framework/ports/IAudioManager.h"
#include "services/Visrator.h"

namespace {

using screenstest::ScreensTest;

float Lum(engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class ScreenshotTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("screens_");
        ASSERT_TRUE(display->up());
    }
    void TearDown() override {
        display.reset();
        ScreensTest::TearDown();
    }

    engine::FrameImage Shot(const std::string& name) { return display->Shot(name); }
    // The pixel at (fx, fy) of an object's rect, 0..1 from its bottom-left corner.
    static engine::Color PixelOf(const engine::FrameImage& f, const std::string& path, float fx = 0.5f, float fy = 0.5f) {
        engine::GameObject* go = Find(path);
        EXPECT_NE(go, nullptr) << path;
        if (!go) return {};
        engine::Vec3 c[4];
        go->transform().GetWorldCorners(c);
        return f.At(engine::Vec2{c[0].x + (c[2].x - c[0].x) * fx, c[0].y + (c[2].y - c[0].y) * fy});
    }
    // Errors of the log (a screen that fails to load a sprite or a field looks unfinished).
    void ExpectCleanLog() { EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump(); }

    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

bool IsOrange(engine::Color c) { return c.r > 0.75f && c.g > 0.3f && c.g < 0.75f && c.b < 0.35f; }

TEST_F(ScreenshotTest, StartScene) {
    Data().UsePow();
    Boot("StartScene");
    Step(30);
    engine::FrameImage f = Shot("start");
    ExpectCleanLog();
    // Sky-blue at the top, lavender at the bottom, an orange play button, a white title card.
    const engine::Color top = f.At(engine::Vec2{20.0f, static_cast<float>(f.height - 200)});
    const engine::Color bottom = f.At(engine::Vec2{20.0f, 20.0f});
    EXPECT_GT(top.b, top.r);
    EXPECT_GT(bottom.r, top.r);
    EXPECT_TRUE(IsOrange(PixelOf(f, "Canvas/PlayBtn", 0.85f, 0.5f))) << "play button";
    EXPECT_GT(Lum(PixelOf(f, "Canvas/TitleCard", 0.5f, 0.12f)), 0.9f);
    EXPECT_EQ(Get<engine::Text>("Canvas/PowBar/NextIn")->text, "next in:4 M 59 S ");
}

TEST_F(ScreenshotTest, PictureList) {
    Data().curImageIndex = 1;
    Data().GenNewData(1);
    Data().curImageIndex = 2;
    Data().DelProgress();
    Boot("PlayScene");
    auto* list = Get<LoadResourTu>("Canvas/Scroll/Viewport/Content");
    ASSERT_NE(list, nullptr);
    list->FinishPictures();
    Step(2);
    engine::FrameImage f = Shot("pictures");
    ExpectCleanLog();
    // The first picture shows its picture, not the placeholder.
    auto* pic = Get<engine::Image>("Canvas/Scroll/Viewport/Content/Level 1/Images/Picture0/Image");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->sprite->texture()->width(), 278);
    EXPECT_TRUE(Find("Level 1/Images/Picture1/Badge")->activeSelf());
    EXPECT_TRUE(Find("Level 1/Images/Picture2/Done")->activeSelf());
}

TEST_F(ScreenshotTest, MenuWithMusicOff) {
    Boot("StartScene");
    Step(1);
    GI::AudioMgr()->SetSwitchBGM(false);
    GI::UIMgr()->Create(MenuPanelCtrl::kPath);
    Step(3);
    engine::FrameImage f = Shot("menu");
    ExpectCleanLog();
    EXPECT_TRUE(IsOrange(PixelOf(f, "MenuPanel/ContinueBtn", 0.1f, 0.5f)));
    // Off: a grey button crossed out; on: white.
    EXPECT_LT(Lum(PixelOf(f, "MenuPanel/Switches/Music/MusicBtn", 0.5f, 0.1f)), 0.6f);
    EXPECT_GT(Lum(PixelOf(f, "MenuPanel/Switches/Effects/EffectBtn", 0.5f, 0.1f)), 0.9f);
}

TEST_F(ScreenshotTest, SettingsPanelWithVibrationOff) {
    Boot("StartScene");
    Visrator::Instance().SetIsOn(false);
    GI::UIMgr()->Create(GameUtility::LoadPrefab(SetPanelCtrl::kPath), std::any(), PanelMaskMode::Block);
    Step(3);
    engine::FrameImage f = Shot("settings");
    ExpectCleanLog();
    EXPECT_GT(Lum(PixelOf(f, "SetPanel/Title", 0.02f, 0.5f)), 0.9f);
}

TEST_F(ScreenshotTest, EnergyPanelAndRating) {
    Boot("StartScene");
    GI::UIMgr()->Create(GameUtility::LoadPrefab("Prefabs/AddPowPanel"), std::any(), PanelMaskMode::Block);
    Step(3);
    engine::FrameImage energy = Shot("energy");
    ExpectCleanLog();
    ASSERT_NE(dynamic_cast<AddPowAD*>(GI::UIMgr()->GetAllPanel().back().get()), nullptr);
    // A white card with an orange video button, over a veiled scene.
    EXPECT_GT(Lum(PixelOf(energy, "AddPowPanel", 0.04f, 0.5f)), 0.95f) << "card";
    EXPECT_TRUE(IsOrange(PixelOf(energy, "AddPowPanel/Video", 0.08f, 0.5f))) << "video button";
    EXPECT_FALSE(IsOrange(PixelOf(energy, "Canvas/PlayBtn", 0.85f, 0.5f))) << "the mask dims the play button";
    GI::UIMgr()->GetAllPanel().back()->Close();

    GI::UIMgr()->Create(GameUtility::LoadPrefab("Prefabs/Appraise64"), std::any(), PanelMaskMode::Block);
    Step(3);
    engine::FrameImage rating = Shot("rating");
    ExpectCleanLog();
    auto* panel = dynamic_cast<Appraise64*>(GI::UIMgr()->GetAllPanel().back().get());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->AppraiseBtn->interactable) << "no rating before a star is chosen";
    ASSERT_EQ(panel->stars.size(), 5u);
    for (int i = 1; i <= 5; ++i) {
        // Five empty stars: pale, none of them gold.
        const engine::Color star = PixelOf(rating, "Appraise64/Stars/Star" + std::to_string(i));
        EXPECT_GT(Lum(star), 0.8f) << "star " << i;
        EXPECT_GT(star.b, 0.8f) << "star " << i << " is not filled";
    }
    EXPECT_GT(Lum(PixelOf(rating, "Appraise64", 0.04f, 0.5f)), 0.95f) << "card";
}

TEST_F(ScreenshotTest, OverlayWhileAPictureOpens) {
    Boot("PlayScene");
    auto* press = Get<LoadPress>("Canvas/Scroll/Viewport/Content/Level 1/Images/Picture4");
    ASSERT_NE(press, nullptr);
    // The overlay as it stands over a loading scene: faded in, visuals on.
    engine::GameObject* fade = press->GenLoadTween->transform().GetChild(0)->gameObject();
    fade->SetActive(true);
    fade->GetComponent<engine::Image>()->color = {1, 1, 1, 1};
    for (int i = 0; i < 2; ++i) fade->transform().GetChild(i)->gameObject()->SetActive(true);
    Step(70);
    engine::FrameImage f = Shot("overlay");
    ExpectCleanLog();
    // Covered by the gradient: no picture list shows through.
    const engine::Color mid = f.At(engine::Vec2{30.0f, static_cast<float>(f.height) / 2.0f});
    EXPECT_GT(mid.b, 0.8f);
    EXPECT_GT(mid.r, 0.6f);
}

TEST_F(ScreenshotTest, LoadingOverlay) {
    Boot("PPLoading");
    Step(50);
    engine::FrameImage f = Shot("loading");
    ExpectCleanLog();
    // The first piece has flown in (it starts at once and takes 0.8 s) and is drawn opaque white
    // on the blue sky, under a white title card.
    auto* pieces = Get<LoadStartTween>("Canvas/Pieces");
    ASSERT_NE(pieces, nullptr);
    EXPECT_GE(pieces->index, 1);
    EXPECT_TRUE(Find("Canvas/Pieces/Piece7")->activeSelf());
    EXPECT_GT(Lum(PixelOf(f, "Canvas/Pieces/Piece7")), 0.95f) << "first piece";
    EXPECT_GT(Lum(PixelOf(f, "Canvas/TitleCard", 0.5f, 0.12f)), 0.9f) << "title card";
    const engine::Color sky = f.At(engine::Vec2{20.0f, static_cast<float>(f.height - 20)});
    EXPECT_GT(sky.b, sky.r);
    EXPECT_LT(Lum(sky), 0.9f) << "the sky is not the white of the card";
}

}  // namespace
