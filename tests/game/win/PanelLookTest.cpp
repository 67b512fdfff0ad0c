// The win and help panels drawn headless over a board-coloured backdrop with a real picture:
// each frame is written to the build's bin folder (win_*.png) for review, and a few pixels are
// checked where the layout promises something.
#include <cmath>
#include <functional>

#include "game/help/AddTipPanelCtrl.h"
#include "game/help/GetSecondTip.h"
#include "game/help/GivePlayerHelp.h"
#include "game/help/ShowTipImage.h"
#include "game/win/NomeWinPanel.h"
#include "game/win/PanelsFixture.h"
#include "game/win/PlayWin.h"
#include "game/win/WinPanelad.h"
#include "platform/ui/render/Display.h"
#include "support/HeadlessDisplay.h"
#include "platform/ui/widgets/Gradient.h"
#include "framework/ports/ISpriteManager.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace wintest {
namespace {

// The weights sum to 1, so a grey of value v gives v and the limits in the tests read as
// brightness from 0 (black) to 1 (white).
float Lum(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// The green band is what separates orange from its neighbours: (1, 0.5, 0.1) passes, while red (1,
// 0, 0) falls below the band and yellow (1, 1, 0) lies above it.
bool Orange(Color c) { return c.r > 0.7f && c.g > 0.25f && c.g < 0.7f && c.b < 0.3f; }
// Compares channel by channel and leaves alpha out. The bound is strict: with a tolerance of 0.12,
// a red of 0.50 accepts values between 0.38 and 0.62.
bool Near(Color a, Color b, float tol) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

class PanelLookTest : public PanelsTest {
protected:
    // The base part has to come first because it creates the canvas that the backdrop hangs on. A
    // fatal failure here keeps the test body from running.
    void SetUp() override {
        PanelsTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("win_");
        ASSERT_TRUE(display->up());
        // What lies behind the panels in the game: the board's light background.
        GameObject* backdrop = GameObject::Create("Backdrop", canvas);
        // Anchors at opposite corners with a zero size delta stretch the backdrop over the whole
        // canvas, whatever its size.
        backdrop->transform().SetAnchorMin({0, 0});
        backdrop->transform().SetAnchorMax({1, 1});
        backdrop->transform().SetSizeDelta({0, 0});
        backdrop->AddComponent<engine::Gradient>();
        ISpriteManager* sprites = GI::Sprite();
        picture = sprites ? sprites->GetSourceSprite("Tu/3") : nullptr;
    }
    void TearDown() override {
        // Released in the reverse order of SetUp: the display goes while the engine still exists,
        // then the base class drops the engine.
        display.reset();
        PanelsTest::TearDown();
    }

    engine::FrameImage Shot(const std::string& name) { return display->Shot(name); }
    std::unique_ptr<testsupport::HeadlessDisplay> display;
    static Vec2 At(const GameObject* go) { return engine::ScriptedPointer::ScreenPointOf(go); }
    static Vec2 At(const engine::Component* c) { return At(c->gameObject()); }
    // The picture's own colour at the centre of where it is drawn.
    Color PictureCentre() const { return picture->texture()->GetPixelBilinear(0.5f, 0.5f); }

    // Null when there is no sprite manager or it has no such sprite. Both tests skip in that case
    // before they reach PictureCentre, which dereferences it unchecked.
    engine::SpritePtr picture;
};

}  // namespace

TEST_F(PanelLookTest, WinPanels) {
    if (!picture) GTEST_SKIP() << "no generated pictures in this build";
    ASSERT_TRUE(Data().UsePow());  // one point short: the countdown shows
    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(picture));
    ASSERT_NE(win, nullptr);
    // 600 frames are 10 s, well past the zoom and the five-second wait after which this panel
    // shows its buttons.
    ASSERT_TRUE(StepUntil([&] { return Visible(win->NextBtn.get()); }, 600));
    Step(2);
    engine::FrameImage frame = Shot("WinPanel");
    EXPECT_TRUE(Orange(frame.At(At(win->NextBtn.get()) + Vec2{60, 0})));
    // The picture may pass through scaling and filtering on its way to the screen, so the colour
    // is compared with a tolerance instead of exactly.
    EXPECT_TRUE(Near(frame.At(At(win->ShowImage.get())), PictureCentre(), 0.12f));
    win->Close();
    // A closed panel gets one frame before the next one opens, which keeps the shots apart.
    Step(1);

    auto* level = OpenAs<WinPanelad>(WinPanelad::kPath, std::any(picture));
    ASSERT_NE(level, nullptr);
    Step(30);
    frame = Shot("WinPanel_PP");
    EXPECT_TRUE(Orange(frame.At(At(level->NextBtn.get()) + Vec2{60, 0})));
    // The gold line sits on a dark ribbon: dark beside the text.
    GameObject* ribbon = level->LevelText->gameObject()->parent();
    // The ribbon is the text's parent, so the sample point follows the ribbon if the layout moves;
    // 190 to the left of its centre it has to miss the bright letters.
    EXPECT_LT(Lum(frame.At(At(ribbon) + Vec2{-190, 0})), 0.25f);
    level->Close();
    Step(1);

    auto* plain = OpenAs<NomeWinPanel>(NomeWinPanel::kPath, std::any(picture));
    ASSERT_NE(plain, nullptr);
    // 40 frames are about 0.67 s, past the half-second zoom after which this panel shows its
    // buttons.
    Step(40);
    frame = Shot("ShoWinTween");
    EXPECT_TRUE(Orange(frame.At(At(plain->NextBtn.get()) + Vec2{60, 0})));
    EXPECT_TRUE(Near(frame.At(At(plain->ShowImage.get())), PictureCentre(), 0.12f));
}

TEST_F(PanelLookTest, HelpPanels) {
    if (!picture) GTEST_SKIP() << "no generated pictures in this build";
    auto* help = OpenAs<GivePlayerHelp>(GivePlayerHelp::kPath, std::any(picture), PanelMaskMode::None);
    ASSERT_NE(help, nullptr);
    // 0.7 s is 42 frames. This first shot is for the picture, before the wait for canClick below
    // leads to the second shot with the close button.
    Seconds(0.7);
    engine::FrameImage frame = Shot("ShowFirstHelp_picture");
    EXPECT_TRUE(Near(frame.At(At(help->curImage.get())), PictureCentre(), 0.12f));
    ASSERT_TRUE(StepUntil([&] { return help->canClick; }, 120));
    Step(2);
    frame = Shot("ShowFirstHelp");
    // Dark around the button, the button itself bright.
    EXPECT_LT(Lum(frame.At(Vec2{100, 300})), 0.35f);
    EXPECT_GT(Lum(frame.At(At(help->CloseBtn.get()) + Vec2{0, 30})), 0.7f);
    help->Close();
    Step(1);

    auto* view = OpenAs<ShowTipImage>(ShowTipImage::kPath, std::any(picture), PanelMaskMode::ClickDisappear);
    ASSERT_NE(view, nullptr);
    Step(2);
    frame = Shot("ShowImagePanel");
    // The view's first child is taken as the picture, so a template that puts another object in
    // front of it breaks this check.
    EXPECT_TRUE(Near(frame.At(At(view->transform().GetChild(0)->gameObject())), PictureCentre(), 0.12f));
    view->Close();
    Step(1);

    auto* offer = OpenAs<GetSecondTip>(GetSecondTip::kPath);
    ASSERT_NE(offer, nullptr);
    Step(2);
    frame = Shot("GetSecondTip");
    EXPECT_TRUE(Orange(frame.At(At(offer->tipBtn.get()) + Vec2{0, -10})));
    offer->Close();
    Step(1);

    auto* more = OpenAs<AddTipPanelCtrl>(AddTipPanelCtrl::kPath);
    ASSERT_NE(more, nullptr);
    Step(2);
    frame = Shot("AddTipPanel");
    EXPECT_TRUE(Orange(frame.At(At(more->GetVideoBtn.get()) + Vec2{0, -10})));
    // One engine serves the whole test, so this covers the errors logged by all four help panels.
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

}  // namespace wintest
