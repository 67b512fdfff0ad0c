// Pointer events through the event system, driven by the scripted pointer.
#include <SDL.h>

#include "UiTestSupport.h"
#include "platform/core/Application.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/render/RectMask2D.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/widgets/ScrollRect.h"

using namespace engine;

namespace {

// Records every pointer event it gets, by name.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Names in order of arrival, so a test can compare the whole sequence as well as count one
    // kind.
    std::vector<std::string> events;
    // Values of the latest event alone: each call overwrites them, so after a full gesture they
    // describe whichever of up, click or end came last.
    Vec2 lastPosition, lastDelta, pressPosition;
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
    void OnDrag(PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Add("end", e); }
    // The cast from the iterator difference to int lets the tests compare the result with plain
    // int literals.
    int Count(const std::string& n) const { return static_cast<int>(std::count(events.begin(), events.end(), n)); }

private:
    // All six handlers end here, so the name and the positions are stored together and cannot
    // describe different events.
    void Add(const char* n, PointerEventData& e) {
        events.push_back(n);
        lastPosition = e.position;
        lastDelta = e.delta;
        pressPosition = e.pressPosition;
    }
};

// Only begin / end drag, like a pager on the same object as its scroll view.
class BeginEndOnly : public Component, public IBeginDragHandler, public IEndDragHandler {
public:
    // Plain counters suffice, because the test asks whether a second component beside the scroll
    // view is told once of each drag.
    int begins = 0, ends = 0;
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnEndDrag(PointerEventData&) override { ++ends; }
};

// Every test gets its own fixture instance from gtest, hence a new engine and an empty canvas.
// Tests build objects with Box, queue gestures on a ScriptedPointer and hand it to Run, which
// advances frames until the queue is played.
class PointerEvents : public ::testing::Test {
protected:
    // Constructed before SetUp runs, which matters because SetUp already creates game objects.
    testsupport::TestEngine eng{uitest::Options()};
    GameObject* canvas = nullptr;

    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // Position and size go in as anchored values with the default anchors, so {0, 0} lands on the
    // middle of the parent. The Image gives the object something for the raycast to hit; without
    // it the pointer would pass through.
    GameObject* Box(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
        auto* go = GameObject::Create(name, parent);
        go->transform().SetAnchoredPosition(pos);
        go->transform().SetSizeDelta(size);
        go->AddComponent<Image>();
        return go;
    }
    // Plays the queued gesture with 1000 as the limit, then steps once more so that effects of the
    // last event have a frame to settle. ASSERT_TRUE returns from this helper alone: after a
    // timeout the extra frame is skipped, the test is marked failed, and its body still goes on.
    void Run(ScriptedPointer& p) { ASSERT_TRUE(eng.StepUntil([&] { return p.done(); }, 1000)); eng.Step(1); }
};

// Without a display the screen is the 1080 x 1920 reference at scale 1: canvas units = pixels.
TEST_F(PointerEvents, ClickReachesTheButtonUnderThePointerOnly) {
    auto* okGo = Box(canvas, "Ok", {0, 0}, {300, 120});
    auto* ok = okGo->AddComponent<Button>();
    // Centred 400 above the first button, at (540, 1360), and 120 high, so it covers y 1300 to
    // 1420 and does not touch the first one, which covers 900 to 1020.
    auto* other = Box(canvas, "Other", {0, 400}, {300, 120})->AddComponent<Button>();
    int okClicks = 0, otherClicks = 0;
    ok->onClick.AddListener(engine::Owner::Process(), [&] { ++okClicks; });
    other->onClick.AddListener(engine::Owner::Process(), [&] { ++otherClicks; });
    ScriptedPointer p;
    Vec2 at = ScriptedPointer::ScreenPointOf(okGo);
    // Half of 1080 by 1920: checks the coordinate assumption before the taps depend on it.
    EXPECT_EQ(at, (Vec2{540, 960}));
    p.Tap(at);
    Run(p);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0);

    // Released somewhere else: no click. Not interactable: no click.
    p.Press(at).MoveTo({540, 1360}, 3).Release();
    // The release lands in the middle of the other button. Neither may click, since press and
    // release were on different objects.
    Run(p);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0);
    // The tap that follows is the same as the first one that clicked, so the flag is the sole
    // difference.
    ok->interactable = false;
    p.Tap(at);
    Run(p);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(PointerEvents, ButtonsShrinkWhilePressedAndComeBack) {
    auto* go = Box(canvas, "Ok", {0, 0}, {300, 120});
    go->AddComponent<Button>();
    // A scale other than 1 shows that the press multiplies the object's own scale: 2 * 0.95 = 1.9.
    // Setting a fixed 0.95 would pass at scale 1 and fail here.
    go->transform().SetLocalScale({2, 2, 1});
    ScriptedPointer p;
    // The press is queued alone, so the button is still held when the scale and the mouse state
    // are read. The release is queued after those checks.
    p.Press({540, 960});
    eng.Step(2);
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.9f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    p.Release();
    eng.Step(2);
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 2.0f);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(PointerEvents, DragThresholdIsTenScreenPixels) {
    struct Case {
        // Pixels moved along x in one step, so the whole distance arrives in a single move event.
        float distance;
        bool drags;
    };
    // The three cases lie just under the threshold, exactly on it and well past it; 10.0 expects a
    // drag, so the limit is inclusive.
    for (Case c : {Case{9.0f, false}, Case{10.0f, true}, Case{40.0f, true}}) {
        // 400 wide around x 540 covers 340 to 740. Even the longest move ends at 580, still on the
        // piece, so leaving the object cannot be what decides the click.
        auto* go = Box(canvas, "Piece", {0, 0}, {400, 400});
        auto* rec = go->AddComponent<Recorder>();
        ScriptedPointer p;
        p.Press({540, 960}).MoveTo({540 + c.distance, 960}, 1).Release();
        Run(p);
        EXPECT_EQ(rec->Count("begin"), c.drags ? 1 : 0) << c.distance;
        EXPECT_EQ(rec->Count("end"), c.drags ? 1 : 0) << c.distance;
        // The handler that takes the drag itself keeps its click.
        EXPECT_EQ(rec->Count("click"), 1) << c.distance;
        // Removed at once, so that the next round's piece does not share the spot with this one
        // and each recorder sees a single gesture.
        GameObject::DestroyImmediate(go);
    }
}

TEST_F(PointerEvents, DragEventsCarryScreenPositionsAndDeltas) {
    auto* go = Box(canvas, "Piece", {0, 0}, {400, 400});
    auto* rec = go->AddComponent<Recorder>();
    ScriptedPointer p;
    // Three moves of 20 px, then two of 50 px. The first 20 px already pass the threshold, so that
    // one move yields both "begin" and "drag", and the five moves give five drags. The release at
    // (560, 1000) is inside the piece, which is why a click follows the up.
    p.Press({500, 900}).MoveTo({560, 900}, 3).MoveTo({560, 1000}, 2).Release();
    Run(p);
    std::vector<std::string> want{"down", "begin", "drag", "drag", "drag", "drag", "drag", "up", "click", "end"};
    EXPECT_EQ(rec->events, want);
    // The press position stays at the starting point through the whole gesture, even in the
    // closing events, while the current position moves on.
    EXPECT_EQ(rec->pressPosition, (Vec2{500, 900}));
    EXPECT_EQ(rec->lastPosition, (Vec2{560, 1000}));
}

TEST_F(PointerEvents, DragsBubbleToTheScrollViewAndCancelTheClick) {
    // A scroll view whose content holds a button: dragging across the button scrolls.
    auto* view = Box(canvas, "Scroll", {0, 0}, {800, 300});
    view->AddComponent<RectMask2D>();
    auto* content = GameObject::Create("Content", view);
    // Anchored to the view's left edge and stretched over its height, with the pivot on its own
    // left edge. An anchored x of 0 therefore lines up both left ends, and scrolling right makes x
    // negative, down to 800 - 2400 = -1600.
    content->transform().SetAnchorMin({0, 0});
    content->transform().SetAnchorMax({0, 1});
    content->transform().SetPivot({0, 0.5f});
    content->transform().SetSizeDelta({2400, 0});
    content->transform().SetAnchoredPosition({0, 0});
    auto* sr = view->AddComponent<ScrollRect>();
    sr->content = content;
    sr->vertical = false;
    sr->movementType = MovementType::Clamped;
    // Without inertia the content stops with the pointer, so the extra frame in Run cannot shift
    // the positions checked below.
    sr->inertia = false;
    // Sits on the same object as the ScrollRect, so both must be told of a drag that begins on a
    // child.
    auto* pager = view->AddComponent<BeginEndOnly>();
    auto* btnGo = Box(content, "Cell", {0, 0}, {200, 200});
    // Anchoring to the content's left edge changes what the anchored position means, so the
    // position is set again afterwards. The view starts at x 140, which puts the cell's centre at
    // 440.
    btnGo->transform().SetAnchorMin({0, 0.5f});
    btnGo->transform().SetAnchorMax({0, 0.5f});
    btnGo->transform().SetAnchoredPosition({300, 0});
    auto* btn = btnGo->AddComponent<Button>();
    int clicks = 0;
    btn->onClick.AddListener(engine::Owner::Process(), [&] { ++clicks; });

    Vec2 cell = ScriptedPointer::ScreenPointOf(btnGo);
    EXPECT_FLOAT_EQ(sr->horizontalNormalizedPosition(), 0);
    ScriptedPointer p;
    // 400 px in 10 steps is 40 px a step. The first step exceeds the threshold and starts the
    // drag; the other nine scroll 9 * 40 = 360 px.
    p.Press(cell).MoveTo(cell - Vec2{400, 0}, 10).Release();
    Run(p);
    EXPECT_EQ(clicks, 0);
    // The content follows the pointer from where the drag began (the first 40 px step).
    EXPECT_NEAR(content->transform().anchoredPosition().x, -360, 0.01);
    // The scrollable range is the content width less the view width, 2400 - 800 = 1600, so the
    // result is 0.225.
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 360.0f / 1600.0f, 1e-4);
    EXPECT_EQ(pager->begins, 1);  // every handler on the drag object gets the events
    EXPECT_EQ(pager->ends, 1);
    EXPECT_FLOAT_EQ(btnGo->transform().localScale().x, 1.0f);  // the cancelled press let go

    // Clamped: dragging far right stops at the left end.
    p.Press({540, 960}).MoveTo({1000, 960}, 5).Release();
    Run(p);
    // 460 px in five steps is 92 px each. The first begins the drag, leaving 368 px of scroll,
    // more than the 360 px back to the start, so the clamp really is reached.
    EXPECT_NEAR(content->transform().anchoredPosition().x, 0, 0.01);

    // A plain tap still clicks.
    p.Tap(ScriptedPointer::ScreenPointOf(btnGo));
    Run(p);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEvents, ClippedAndTransparentTargetsAreNotHit) {
    auto* view = Box(canvas, "View", {0, 0}, {200, 200});
    view->AddComponent<RectMask2D>();
    // Spans x 40 to 1040, far beyond the mask's 440 to 640. The point x 840 used below is thus
    // inside this rect and outside the mask, so a miss there can come from the clipping alone.
    auto* inside = Box(view, "Wide", {0, 0}, {1000, 100});
    // Covers the full screen and is created last, so it lies on top of the view. With its raycast
    // flag off the hit must fall through to what is below.
    auto* over = Box(canvas, "Overlay", {0, 0}, {1080, 1920});
    over->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::current().Raycast({540, 960}), inside);
    EXPECT_EQ(EventSystem::current().Raycast({540 + 300, 960}), nullptr) << "outside the mask";
    over->GetComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(EventSystem::current().Raycast({540, 960}), over);
    // An inactive object drops out of the raycast even though its image still has the flag set.
    over->SetActive(false);
    EXPECT_EQ(EventSystem::current().Raycast({540, 960}), inside);
}

// Two overlapping piece images whose shapes do not overlap: a click lands on the shape under it,
// not on the topmost rect.
TEST_F(PointerEvents, AlphaHitTestingPicksThePieceInsideItsShape) {
    // Left half opaque for A, right half opaque for B; B is drawn on top of A.
    auto half = [](bool left) {
        auto t = std::make_shared<Texture>(100, 100);
        // With left true the condition holds for x 0 to 49, with left false for x 50 to 99, so the
        // two sprites fill complementary halves. The test relies on the pixels left unset counting
        // as transparent.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if ((x < 50) == left) t->SetPixel(x, y, {1, 1, 1, 1});
        return Sprite::Create(t);
    };
    auto* a = Box(canvas, "A", {0, 0}, {400, 400});
    a->GetComponent<Image>()->sprite = half(true);
    auto* b = Box(canvas, "B", {0, 0}, {400, 400});
    b->GetComponent<Image>()->sprite = half(false);
    auto* ra = a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    ScriptedPointer p;
    // Both rects cover x 340 to 740, four screen units per texture pixel. The tap at 440 falls on
    // texture column 25, in A's half; the one at 640 on column 75, in B's half.
    p.Tap({540 - 100, 960}).Tap({540 + 100, 960});
    Run(p);
    EXPECT_EQ(ra->Count("click"), 1);
    EXPECT_EQ(rb->Count("click"), 1);
    // With the threshold off, the rect decides: B (on top) takes both.
    b->GetComponent<Image>()->alphaHitTestMinimumThreshold = 0;
    p.Tap({540 - 100, 960});
    Run(p);
    // The same tap that went to A before: its count stays at 1 while B's rises to 2.
    EXPECT_EQ(ra->Count("click"), 1);
    EXPECT_EQ(rb->Count("click"), 2);
}

TEST_F(PointerEvents, HandlersMayDestroyObjectsMidSequence) {
    auto* go = Box(canvas, "Piece", {0, 0}, {400, 400});
    // OnDrag destroys the very object whose handler is running, so the component is already gone
    // when the call returns to the event system.
    struct Destroyer : Component, IPointerDownHandler, IDragHandler {
        void OnPointerDown(PointerEventData&) override {}
        void OnDrag(PointerEventData&) override { GameObject::DestroyImmediate(gameObject()); }
    };
    go->AddComponent<Destroyer>();
    ScriptedPointer p;
    // 25 px a step, so the first move starts the drag and destroys the piece. The three remaining
    // moves and the release are then delivered while the press belongs to a dead object.
    p.Press({540, 960}).MoveTo({640, 960}, 4).Release();
    Run(p);
    // The release has to end the press even though the pressed object no longer exists.
    EXPECT_FALSE(EventSystem::current().pressed());
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
}

// ---- the SDL path: window pixels through the letter-box, quit requests ----

TEST(SdlInput, ScriptedPointerGoesThroughSdlEventsWhenADisplayRuns) {
    // Declared before the display, so it is destroyed after it.
    testsupport::TestEngine eng{uitest::Options()};
    // At scale 0.5 the 1080 x 1920 canvas becomes a 540 x 960 window, so canvas units and pixels
    // differ and a missing conversion would show.
    uitest::HeadlessDisplay display(0.5f);
    ASSERT_TRUE(display.ok());
    // Checked first, because the rest could also pass with the pointer feeding events directly,
    // and SDL would go untested.
    ASSERT_TRUE(ScriptedPointer::viaSdl());
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* go = GameObject::Create("Ok", canvas);
    go->transform().SetAnchoredPosition({200, -300});
    go->transform().SetSizeDelta({200, 120});
    go->AddComponent<Image>();
    auto* btn = go->AddComponent<Button>();
    int clicks = 0;
    btn->onClick.AddListener(engine::Owner::Process(), [&] { ++clicks; });
    // No frame has run yet, so the layout is brought up to date by hand before a screen point is
    // taken from it.
    Canvas::UpdateCanvases();
    Vec2 at = ScriptedPointer::ScreenPointOf(go);
    EXPECT_EQ(at, (Vec2{370, 330}));  // (540 + 200, 960 - 300) * 0.5
    ScriptedPointer p;
    p.Tap(at);
    ASSERT_TRUE(eng.StepUntil([&] { return p.done(); }));
    eng.Step(1);
    EXPECT_EQ(clicks, 1);

    // A real mouse event in window pixels (y down) lands on the same button.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 370;
    // SDL counts y from the top, the engine from the bottom: 960 - 330 = 630 is the same height in
    // the window.
    e.button.y = 960 - 330;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event into the queue, so the same struct can be reused; button and
    // position keep their values for the release.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    // Down and up are both waiting, so one frame must handle the pair and still produce a click.
    eng.Step(1);
    EXPECT_EQ(clicks, 2);
    // Back in the engine's own direction, with y counted up, and still in window pixels.
    EXPECT_EQ(Input::mousePosition(), (Vec2{370, 330}));
}

TEST(SdlInput, EscapeAndWindowCloseQuit) {
    // Round 0 sends the Escape key, round 1 the window close. The kind is printed on failure to
    // tell them apart.
    for (int kind = 0; kind < 2; ++kind) {
        // Created anew in each round, so the second starts without the first one's quit request,
        // as the check before the step demands.
        testsupport::TestEngine eng{uitest::Options()};
        uitest::HeadlessDisplay display(0.25f);
        ASSERT_TRUE(display.ok());
        SDL_Event e{};
        if (kind == 0) {
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
        } else {
            e.type = SDL_QUIT;
        }
        SDL_PushEvent(&e);
        // Pushing only queues the event; the request appears when a frame reads the queue.
        EXPECT_FALSE(Application::quitRequested());
        eng.Step(1);
        EXPECT_TRUE(Application::quitRequested()) << kind;
        EXPECT_EQ(Application::exitCode(), 0);
    }
}

}  // namespace
