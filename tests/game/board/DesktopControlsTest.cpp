// The game's screens under a desktop player's hands, fed as SDL events through the window's event
// pump: the wheel over the picture list and the tray, and Escape as the phone's back button.
#include <SDL.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "framework/boot/GI.h"
#include "game/screens/MenuPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/core/Privacy.h"
#include "platform/core/Application.h"
#include "platform/ui/render/Display.h"
#include "platform/vendor/HouseAds.h"
#include "platform/vendor/HouseAdsSettings.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "framework/ports/IUIManager.h"
#include "services/UIManager.h"
#include "support/PanelTaps.h"

namespace {

using boardtest::BoardTest;
using engine::GameObject;
using engine::Vec2;

// Input takes the real path here: the helpers queue SDL events, and nothing reacts until a Step
// runs a frame. PushMouseAt only queues its motion, so the wheel events of the next TurnWheelDown
// arrive behind it in the same queue and find the pointer already in place.
class DesktopControlsTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Full size, so screen pixels stay canvas units as in the other board tests.
        engine::DisplayOptions o;
        o.headless = true;
        o.windowScale = 1.0f;
        ASSERT_TRUE(engine::Display::Init(o));
        // A player who answered the privacy question: the start scene does not ask again.
        engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the display goes first, then the board fixture it
        // was started on top of.
        engine::Display::Shutdown();
        BoardTest::TearDown();
    }

    void LoadScene(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        Step(2);
        // A failed ASSERT in a helper returns from the helper only, so the calling test runs on;
        // the engine log is printed here to show why the scene did not come up.
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), name) << eng->log().dump();
        Settle();
    }
    static void PushMouseAt(const GameObject* go) {
        // SDL motion events carry whole window coordinates, so the object's screen point is
        // converted and then rounded to the nearest pixel.
        const Vec2 w = engine::Display::ScreenToWindow(engine::ScriptedPointer::ScreenPointOf(go));
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(std::lround(w.x));
        e.motion.y = static_cast<int>(std::lround(w.y));
        SDL_PushEvent(&e);
    }
    // One notch each, towards the player (down) when `notches` is positive.
    void TurnWheelDown(int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        // SDL counts a turn away from the player as positive, so a notch down is -1.
        // TurnWheelDown(-2) therefore queues two events of +1, and both are handled in the single
        // frame stepped below.
        e.wheel.y = notches > 0 ? -1 : 1;
        e.wheel.preciseY = static_cast<float>(e.wheel.y);
        for (int i = 0; i < std::abs(notches); ++i) SDL_PushEvent(&e);
        Step(1);
    }
    void PressEscape() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        // The same event is reused, so the release carries the key set for the press; both are
        // queued before the frame runs.
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        Step(1);
    }
    static Vec2 World(const GameObject* go) { return go->transform().position().xy(); }
};

TEST_F(DesktopControlsTest, EachWheelNotchMovesThePictureListOneRow) {
    LoadScene("PlayScene");
    GameObject* content = GameObject::Find("Canvas/Scroll/Viewport/Content");
    ASSERT_NE(content, nullptr);
    GameObject* first = content->FindChild("Level 1/Images/Picture0");
    GameObject* below = content->FindChild("Level 1/Images/Picture3");
    ASSERT_TRUE(first && below);
    // Picture3 lies directly one row under Picture0, and y grows upwards, so the difference is a
    // positive row height measured from the layout itself.
    const float row = World(first).y - World(below).y;
    ASSERT_GT(row, 100.0f);
    // The pointer rests on the viewport, which stays put while the content scrolls, so one
    // placement serves every case.
    PushMouseAt(content->parent());

    // The cases share one list and add up: 1 row, then 1 + 4 = 5, 5 - 2 = 3, 3 - 3 = 0. The last
    // two notches up start at the top and must leave it at 0, so reordering the cases changes the
    // expected rows.
    struct Case {
        int notches;  // > 0 down
        float rowsFromTop;
    };
    const float top = World(first).y;
    // Five notches once moved the list less than half a row.
    for (const Case c : std::vector<Case>{{1, 1}, {4, 5}, {-2, 3}, {-3, 0}, {-2, 0}}) {
        SCOPED_TRACE(std::to_string(c.notches) + " notches");
        TurnWheelDown(c.notches);
        engine::Canvas::UpdateCanvases();
        EXPECT_NEAR((World(first).y - top) / row, c.rowsFromTop, 0.1f);
    }
}

TEST_F(DesktopControlsTest, EachWheelNotchMovesTheTrayOnePiece) {
    OpenBoard(boardtest::kOpenPicture);
    std::vector<GirdItem*> tray = TrayLeftToRight();
    // The cases scroll four pieces in, which takes a tray well longer than its visible part.
    ASSERT_GE(tray.size(), 10u);
    const float pitch = World(tray[1]->gameObject()).x - World(tray[0]->gameObject()).x;
    ASSERT_GT(pitch, 50.0f);
    GameObject* lead = tray[0]->gameObject();
    const float start = World(lead).x;
    PushMouseAt(ctrl->ScrollTransform->parent());
    // Positions add up from case to case: 1, 1 + 3 = 4, 4 - 1 = 3. Five notches back from 3 would
    // give -2, but the tray stops at its start, hence 0.
    struct Case {
        int notches;
        float piecesIn;
    };
    for (const Case c : std::vector<Case>{{1, 1}, {3, 4}, {-1, 3}, {-5, 0}}) {
        SCOPED_TRACE(std::to_string(c.notches) + " notches");
        TurnWheelDown(c.notches);
        engine::Canvas::UpdateCanvases();
        // Scrolling further in moves the lead piece left, so its x drops below the start and the
        // difference is positive.
        EXPECT_NEAR((start - World(lead).x) / pitch, c.piecesIn, 0.1f);
    }
}

TEST_F(DesktopControlsTest, EscapeClosesTheTopPanelElseGoesBackOneSceneAndQuitsOnlyFromTheStartMenu) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string sceneAfter;
        bool quits;
        std::string panelClosed;  // "" = no panel was open
    };
    auto* self = this;
    const std::vector<Case> cases = {
        {"start menu", [self] { self->LoadScene("StartScene"); }, "StartScene", true, ""},
        {"start menu, settings open",
         [self] {
             self->LoadScene("StartScene");
             testsupport::TapOn(*self->eng, GameObject::Find("Canvas/SetBtn/Face"));
             self->Step(2);
         },
         "StartScene", false, "SetPanelCtrl"},
        {"picture list", [self] { self->LoadScene("PlayScene"); }, "StartScene", false, ""},
        {"board", [self] { self->OpenBoard(boardtest::kOpenPicture); }, "PlayScene", false, ""},
        {"board while a piece flies or the win runs",
         [self] {
             self->OpenBoard(boardtest::kOpenPicture);
             self->Data().gameStatu = GameStaus::GS_Tween;  // the board's buttons ignore input now
         },
         "GameScene", false, ""},
        {"board, menu open",
         [self] {
             self->OpenBoard(boardtest::kOpenPicture);
             testsupport::TapOn(*self->eng, GameObject::Find("Canvas/TopBar/MenuBtn"));
             self->Step(2);
         },
         "GameScene", false, "MenuPanelCtrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends with a quit requested and the next expects none, so no case may
        // inherit the state of the one before.
        Restart();
        c.arrange();
        UIMonoBehaviour* panel = testsupport::TopPanel<UIMonoBehaviour>();
        if (!c.panelClosed.empty()) {
            ASSERT_NE(panel, nullptr) << eng->log().dump();
            EXPECT_EQ(panel->className(), c.panelClosed);
        } else {
            // The message is evaluated only when the assertion fails, that is, when panel is not
            // null, so the dereference is sound.
            ASSERT_EQ(panel, nullptr) << panel->className();
        }
        // Held through a Ref because Escape may destroy the panel; the check below tests the Ref
        // before calling IsRunning, and passes if the panel is either gone or no longer running.
        engine::Ref<UIMonoBehaviour> open(panel);
        PressEscape();
        Step(3);
        EXPECT_EQ(engine::Application::quitRequested(), c.quits);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.sceneAfter);
        if (!c.panelClosed.empty()) {
            EXPECT_FALSE(open && open->IsRunning()) << "the panel is still open";
        }
    }
}

TEST_F(DesktopControlsTest, EscapeLeavesAPanelThePlayerCannotDismissOpen) {
    OpenBoard(boardtest::kOpenPicture);
    // A panel with a blocking mask and no close button: back must not reach the board under it.
    ASSERT_EQ(Data().gameStatu, GameStaus::GS_Play);
    // The game is in GS_Play at this point, so an Escape that got past the panel would leave for
    // PlayScene; in GS_Tween the board would ignore it and the scene check would prove nothing.
    auto* panel = GI::UIMgr()->Create(MenuPanelCtrl::kPath);
    ASSERT_NE(panel, nullptr);
    Step(1);
    auto* menu = dynamic_cast<MenuPanelCtrl*>(panel);
    ASSERT_NE(menu, nullptr);
    // With the continue button not interactable, Escape has no button to act for, and the panel
    // has to swallow the key instead of passing it on.
    menu->ContinueBtn->interactable = false;
    engine::Ref<UIMonoBehaviour> open(panel);
    PressEscape();
    Step(3);
    EXPECT_TRUE(open && open->IsRunning());
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene");
    EXPECT_FALSE(engine::Application::quitRequested());
}

TEST_F(DesktopControlsTest, EscapeOverAFullScreenAdIsItsCloseButtonOnceItMayClose) {
    using engine::vendor::HouseAds;
    OpenBoard(boardtest::kOpenPicture);
    engine::vendor::HouseAdsSettings fast;
    // Loading has no delay while closing has one, so the test can press Escape on both sides of
    // the moment the ad may be closed. The settings go in before Initialize and the load.
    fast.loadDelay = 0;
    fast.interstitialCloseDelay = 2.0;
    HouseAds::SetSettings(fast);
    HouseAds::SetSdkKey("test-key");
    HouseAds::Initialize(engine::Owner::Process(), nullptr);
    HouseAds::WaitIdle();
    HouseAds::LoadInterstitial("i");
    HouseAds::WaitIdle();
    HouseAds::ShowInterstitial("i");
    Step(2);
    ASSERT_EQ(HouseAds::showingUnit(), "i");

    PressEscape();  // before its close button is offered: nothing, and the board stays under it
    Step(2);
    EXPECT_EQ(HouseAds::showingUnit(), "i");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene");

    // These frames must outlast interstitialCloseDelay; a longer delay needs more of them, or the
    // second Escape is ignored like the first.
    Step(150);  // past the close delay
    PressEscape();
    Step(2);
    HouseAds::WaitIdle();
    Step(1);
    EXPECT_EQ(HouseAds::showingUnit(), "") << "the ad closed";
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene") << "back closed the ad, not the board";
    EXPECT_FALSE(engine::Application::quitRequested());
}

}  // namespace
