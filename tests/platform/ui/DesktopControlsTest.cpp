// What a desktop player does to the window, fed as SDL events through the window's event pump:
// the wheel over a scroll view, Escape (the back button), F11 and resizing the window.
#include <SDL.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/core/Application.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ScrollRect.h"

using namespace engine;

namespace {

// A window under the dummy video driver (the same backend a player's desktop gets).
class WindowDisplay {
public:
    WindowDisplay() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        DisplayOptions o;
        o.headless = false;
        o.windowScale = 0.5f;
        ok_ = Display::Init(o);
    }
    ~WindowDisplay() { Display::Shutdown(); }
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

void PushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

void PushMouseAt(Vec2 screen) {
    const Vec2 w = Display::ScreenToWindow(screen);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(std::lround(w.x));
    e.motion.y = static_cast<int>(std::lround(w.y));
    SDL_PushEvent(&e);
}

void PushWheel(float x, float y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.x = static_cast<Sint32>(x);
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    SDL_PushEvent(&e);
}

// A 600 x 600 view at the canvas centre over 3000 x 3000 of content, started in the middle.
struct ScrollScene {
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;

    ScrollScene(bool horizontal, bool vertical, float sensitivity) {
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* view = GameObject::Create("View", canvas);
        view->transform().SetSizeDelta({600, 600});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        content = GameObject::Create("Content", view);
        content->transform().SetSizeDelta({3000, 3000});
        scroll->content = content;
        scroll->horizontal = horizontal;
        scroll->vertical = vertical;
        scroll->movementType = MovementType::Clamped;
        scroll->inertia = false;
        scroll->scrollSensitivity = sensitivity;
        Canvas::UpdateCanvases();
    }
    Vec2 at() const { return content->transform().anchoredPosition(); }
};

TEST(DesktopWheel, EachNotchMovesTheContentOneStepTheWayTheViewTurns) {
    struct Case {
        const char* name;
        bool horizontal, vertical, flipped;
        float wheelX, wheelY;
        int notches;
        Vec2 moved;  // content movement in layout units
    };
    const float step = 250;
    const std::vector<Case> cases = {
        // Up shows what lies above: the content goes down.
        {"vertical list, wheel up", false, true, false, 0, 1, 1, {0, -step}},
        {"vertical list, wheel down x3", false, true, false, 0, -1, 3, {0, 3 * step}},
        {"vertical list, flipped wheel down", false, true, true, 0, 1, 2, {0, 2 * step}},
        {"vertical list, tilt right", false, true, false, 1, 0, 1, {0, step}},
        // Down on a strip that runs sideways brings the next items in from the right.
        {"tray, wheel down", true, false, false, 0, -1, 1, {-step, 0}},
        {"tray, wheel up x2", true, false, false, 0, 1, 2, {2 * step, 0}},
        {"tray, tilt right", true, false, false, 1, 0, 1, {-step, 0}},
        {"tray, flipped tilt right", true, false, true, 1, 0, 1, {step, 0}},
        // A fractional (smooth) wheel moves a fraction of a step.
        {"vertical list, half a notch", false, true, false, 0, -0.5f, 1, {0, step / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEngine eng{uitest::Options()};
        uitest::HeadlessDisplay display(0.5f);
        ASSERT_TRUE(display.ok());
        ScrollScene s(c.horizontal, c.vertical, step);
        const Vec2 start = s.at();
        PushMouseAt(ScriptedPointer::ScreenPointOf(s.scroll->gameObject()));
        for (int i = 0; i < c.notches; ++i) PushWheel(c.wheelX, c.wheelY, c.flipped);
        eng.Step(1);
        const Vec2 moved = s.at() - start;
        EXPECT_NEAR(moved.x, c.moved.x, 0.01f);
        EXPECT_NEAR(moved.y, c.moved.y, 0.01f);
    }
}

TEST(DesktopWheel, TheWheelStopsAtTheContentsEdge) {
    testsupport::TestEngine eng{uitest::Options()};
    uitest::HeadlessDisplay display(0.5f);
    ASSERT_TRUE(display.ok());
    ScrollScene s(false, true, 250);
    // The content's top edge may come down to the view's top edge: 1200 units from the middle.
    PushMouseAt(ScriptedPointer::ScreenPointOf(s.scroll->gameObject()));
    for (int i = 0; i < 20; ++i) PushWheel(0, 1);
    eng.Step(1);
    EXPECT_NEAR(s.at().y, -1200, 0.01f);
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1.0f, 0.001f);
}

TEST(DesktopBack, EscapeGoesToTheBackHandlerOncePerPress) {
    testsupport::TestEngine eng{uitest::Options()};
    uitest::HeadlessDisplay display(0.25f);
    ASSERT_TRUE(display.ok());
    int presses = 0;
    Input::SetBackHandler([&] { ++presses; });
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_ESCAPE, true);  // the key held down: repeats are not presses
    eng.Step(1);
    Input::SetBackHandler({});
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(Application::quitRequested()) << "with a handler, back is the handler's business";
}

TEST(DesktopBack, AFailingBackHandlerIsLoggedAndTheGameRuns) {
    testsupport::TestEngine eng{uitest::Options()};
    uitest::HeadlessDisplay display(0.25f);
    ASSERT_TRUE(display.ok());
    Input::SetBackHandler([] { throw std::runtime_error("no screen"); });
    PushKey(SDLK_ESCAPE);
    eng.Step(2);
    Input::SetBackHandler({});
    EXPECT_TRUE(eng.log().contains("no screen")) << eng.log().dump();
    EXPECT_FALSE(Application::quitRequested());
}

TEST(DesktopWindow, F11TogglesFullScreenAndTheLetterboxFollows) {
    testsupport::TestEngine eng{uitest::Options()};
    WindowDisplay display;
    ASSERT_TRUE(display.ok());
    ASSERT_FALSE(Display::fullscreen());
    EXPECT_EQ(Display::FrameInOutput(), (Rect{0, 0, 540, 960}));

    PushKey(SDLK_F11);
    eng.Step(1);
    ASSERT_TRUE(Display::fullscreen());
    const Rect full = Display::FrameInOutput();
    // The frame is the largest 9:16 area of the screen, centred.
    EXPECT_NEAR(full.width / full.height, 9.0f / 16.0f, 0.01f);
    EXPECT_EQ(full.width, static_cast<float>(Screen::width()));
    EXPECT_EQ(full.height, static_cast<float>(Screen::height()));

    PushKey(SDLK_F11, true);  // a held F11 does not flicker
    eng.Step(1);
    EXPECT_TRUE(Display::fullscreen());
    PushKey(SDLK_F11);
    eng.Step(2);  // the window reports its restored size in the next frame's events
    EXPECT_FALSE(Display::fullscreen());
    EXPECT_EQ(Display::FrameInOutput(), (Rect{0, 0, 540, 960}));
}

TEST(DesktopWindow, AResizedWindowKeepsTheFrameAndThePointerLinedUp) {
    struct Case {
        int w, h;
        Rect frame;  // largest 9:16 area, centred, in window pixels
    };
    const std::vector<Case> cases = {
        {540, 960, {0, 0, 540, 960}},
        {1000, 1000, {219, 0, 562, 999}},   // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
        {1080, 1920, {0, 0, 1080, 1920}},
        {300, 300, {66, 1, 168, 298}},      // never more than the window is high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        testsupport::TestEngine eng{uitest::Options()};
        WindowDisplay display;
        ASSERT_TRUE(display.ok());
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* go = GameObject::Create("Ok", canvas);
        go->transform().SetAnchoredPosition({200, -300});
        go->transform().SetSizeDelta({200, 120});
        go->AddComponent<Image>();
        int clicks = 0;
        go->AddComponent<Button>()->onClick.AddListener(engine::Owner::Process(), [&] { ++clicks; });

        ASSERT_TRUE(Display::ResizeWindow(c.w, c.h));
        eng.Step(1);
        const Rect f = Display::FrameInOutput();
        EXPECT_EQ(f, c.frame);
        EXPECT_EQ(static_cast<float>(Screen::width()), f.width);
        EXPECT_EQ(static_cast<float>(Screen::height()), f.height);

        // A real click at the button's place in the resized window lands on it.
        Canvas::UpdateCanvases();
        const Vec2 win = Display::ScreenToWindow(ScriptedPointer::ScreenPointOf(go));
        EXPECT_GE(win.x, f.x);
        EXPECT_LE(win.x, f.x + f.width);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::lround(win.x));
        e.button.y = static_cast<int>(std::lround(win.y));
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        eng.Step(1);
        EXPECT_EQ(clicks, 1);
    }
}

}  // namespace
