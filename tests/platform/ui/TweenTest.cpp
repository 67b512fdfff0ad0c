// Tweens at a fixed frame step of 1/60 s.
#include <cmath>

#include "UiTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/runtime/Tween.h"

using namespace engine;

namespace {

// Each test gets a new engine and a target at the origin. Durations below translate into whole
// frames, 0.1 s being 6, which lets the tests check exact positions after a counted number of
// steps.
class Tweening : public ::testing::Test {
protected:
    testsupport::TestEngine eng;
    GameObject* go = nullptr;
    void SetUp() override {
        go = GameObject::Create("Target");
        eng.Step(1);  // the first frame advances no time; start counting after it
    }
    float X() const { return go->transform().localPosition().x; }
};

TEST(Eases, StartAtZeroEndAtOneAndHitKnownMidpoints) {
    struct Case {
        Ease ease;
        float mid;
    };
    // The expected values follow from the curves at t = 0.5. OutExpo gives 1 - 2^-5 = 1 - 1 / 32,
    // InBounce is 1 minus OutBounce, and the InOut curves pass through 0.5 by symmetry. OutBack is
    // above 1 because it overshoots its end before settling.
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},     {Ease::OutQuad, 0.75f},     {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},  {Ease::InOutCubic, 0.5f},   {Ease::InSine, 1 - std::cos(3.14159265f / 4)},
        {Ease::OutSine, std::sin(3.14159265f / 4)},          {Ease::InOutSine, 0.5f},    {Ease::OutBounce, 0.765625f},
        {Ease::InBounce, 1 - 0.765625f}, {Ease::OutBack, 1.0876975f}, {Ease::InOutBack, 0.5f}, {Ease::OutExpo, 1 - 1 / 32.0f},
        {Ease::InOutBounce, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(EaseValue(c.ease, 0), 0) << static_cast<int>(c.ease);
        EXPECT_FLOAT_EQ(EaseValue(c.ease, 1), 1) << static_cast<int>(c.ease);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5) << static_cast<int>(c.ease);
    }
    // Bounce touches 1 at its bounce points and never leaves [0, 1].
    for (float t = 0; t <= 1; t += 0.01f) {
        // The small margin allows for float rounding at the ends of the range.
        EXPECT_GE(EaseValue(Ease::OutBounce, t), -1e-6f);
        EXPECT_LE(EaseValue(Ease::OutBounce, t), 1 + 1e-6f);
    }
    // The first arc is 7.5625 * t * t, and 7.5625 is 2.75 squared, so at t = 1 / 2.75 it reaches
    // exactly 1.
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 1 / 2.75f), 1, 1e-5);
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 2), 1) << "t is clamped";
}

TEST_F(Tweening, CompletesInTheFrameItsDurationIsReached) {
    int done = 0;
    // 0.5 s is 30 frames. With a linear ease each frame adds 100 / 30, so frame 15 stands at 50.
    Tween t = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    eng.Step(15);
    EXPECT_NEAR(X(), 50, 1e-3);
    // Frame 29, one short of the end: the action must not have run and the handle must still be
    // active.
    eng.Step(14);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(t.IsActive());
    eng.Step(1);  // frame 30: 30 / 60 s
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(X(), 100);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    // Further frames must not run the completion a second time.
    eng.Step(5);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweening, EveryKindReachesItsEndValue) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* ui = GameObject::Create("Ui", canvas);
    ui->transform().SetSizeDelta({100, 100});
    auto* img = ui->AddComponent<Image>();
    // Written by the setter lambda through a reference, so it has to outlive the tween; the tween
    // ends within this test.
    float value = 0;
    Tweens::Move(engine::Owner::Process(), go->transform(), {10, 20, 0}, 0.2f);
    Tweens::Scale(engine::Owner::Process(), go->transform(), 2.5f, 0.2f);
    Tweens::Rotate(engine::Owner::Process(), go->transform(), 90, 0.2f);
    Tweens::AnchoredMove(engine::Owner::Process(), ui->transform(), {-30, 40}, 0.2f);
    Tweens::Color(engine::Owner::Process(), *img, {1, 0, 0, 0.5f}, 0.2f);
    Tweens::Float(engine::Owner::Process(), 3, 7, 0.2f, [&](float v) { value = v; });
    // 0.2 s is exactly 12 frames, so all six tweens must end on this step, and the values are
    // compared for their ends without an extra frame.
    eng.Step(12);
    EXPECT_EQ(go->transform().position(), (Vec3{10, 20, 0}));
    EXPECT_EQ(go->transform().localScale(), (Vec3{2.5f, 2.5f, 2.5f}));
    EXPECT_FLOAT_EQ(go->transform().localRotationZ(), 90);
    EXPECT_EQ(ui->transform().anchoredPosition(), (Vec2{-30, 40}));
    EXPECT_EQ(img->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(value, 7);
    // Starts from the alpha 0.5 left by the colour tween and changes alpha alone, which is why red
    // is checked to be still 1.
    Tweens::Fade(engine::Owner::Process(), *img, 0, 0.1f);
    eng.Step(6);
    EXPECT_FLOAT_EQ(img->color.a, 0);
    EXPECT_FLOAT_EQ(img->color.r, 1);
    // Finished tweens have to leave the active list, not just stop moving.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(Tweening, PathsRunThroughTheirPoints) {
    go->transform().SetLocalPosition({0, 0, 0});
    // Linear: constant speed over the whole length (100 then 300 units).
    Tweens::LocalPath(engine::Owner::Process(), go->transform(), {{100, 0, 0}, {100, 300, 0}}, 0.4f).SetEase(Ease::Linear);
    eng.Step(6);  // 0.1 s = a quarter of the length: 100 units, the corner
    EXPECT_NEAR(X(), 100, 1e-3);
    EXPECT_NEAR(go->transform().localPosition().y, 0, 1e-3);
    // 0.2 s is half of the 400 units: 100 along the first leg and 100 up the second.
    eng.Step(6);
    EXPECT_NEAR(go->transform().localPosition().y, 100, 1e-3);
    eng.Step(12);
    EXPECT_EQ(go->transform().localPosition(), (Vec3{100, 300, 0}));
    // Catmull-Rom passes through the waypoint and bends around it.
    go->transform().SetLocalPosition({0, 0, 0});
    Tweens::LocalPath(engine::Owner::Process(), go->transform(), {{100, 100, 0}, {200, 0, 0}}, 0.4f, PathType::CatmullRom).SetEase(Ease::Linear);
    // Start, waypoint and end form a symmetric arch, so the waypoint lies at half the path and is
    // reached at half the time, frame 12 of 24.
    eng.Step(12);
    EXPECT_NEAR(X(), 100, 0.5);
    EXPECT_NEAR(go->transform().localPosition().y, 100, 0.5);
    eng.Step(12);
    EXPECT_NEAR(X(), 200, 1e-3);
}

TEST_F(Tweening, LoopsRestartOrYoyo) {
    struct Case {
        LoopType type;
        // The x position a quarter into the second loop, and after both loops.
        float at1_25, end;
    };
    // Restart jumps back to 0 and has covered 25 of the second run. Yoyo runs back from 100, so
    // the same quarter leaves it at 75, and it finishes where it began, at 0.
    for (Case c : {Case{LoopType::Restart, 25, 100}, Case{LoopType::Yoyo, 75, 0}}) {
        // The previous case leaves the target at its own end value, and a tween begins from
        // wherever the target stands.
        go->transform().SetLocalPosition({0, 0, 0});
        int done = 0;
        Tween t = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.2f).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete([&] { ++done; });
        // A loop lasts 12 frames, so 15 frames are one loop and a quarter.
        eng.Step(15);  // 1.25 loops
        EXPECT_NEAR(X(), c.at1_25, 1e-3) << static_cast<int>(c.type);
        EXPECT_EQ(t.CompletedLoops(), 1);
        EXPECT_EQ(done, 0);
        eng.Step(9);  // 2 loops
        EXPECT_EQ(done, 1);
        EXPECT_NEAR(X(), c.end, 1e-3);
    }
}

TEST_F(Tweening, InfiniteLoopsRunUntilKilled) {
    int done = 0;
    Tween t = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.1f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++done; });
    // A loop lasts 6 frames: 180 frames are 30 loops. After an even number the yoyo is heading
    // from 0 to 100 again, and three frames more put it at 50.
    eng.Step(60 * 3 + 3);  // 30 loops and a half
    EXPECT_TRUE(t.IsActive());
    EXPECT_NEAR(X(), 50, 1e-2);
    // A plain kill leaves the target where it is and does not count as completion, so the action
    // stays unrun.
    t.Kill();
    eng.Step(3);
    EXPECT_NEAR(X(), 50, 1e-2);
    EXPECT_EQ(done, 0);
}

// What keeps the wall-clock loop at full rate: a tween with an end, playing past its delay.
TEST_F(Tweening, OnlyFiniteTweensPlayingPastTheirDelayCountAsAnimating) {
    EXPECT_FALSE(Tweens::AnyFinitePlaying());
    Tween endless = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.5f).SetLoops(-1, LoopType::Yoyo);
    eng.Step(2);
    EXPECT_FALSE(Tweens::AnyFinitePlaying()) << "an endless loop is ambient";
    // Added while the endless tween still runs, so from here on the answer depends on this tween
    // alone.
    Tween later = Tweens::Fade(engine::Owner::Process(), *go->AddComponent<Image>(), 0, 0.2f).SetDelay(0.5f);
    EXPECT_FALSE(Tweens::AnyFinitePlaying()) << "still in its delay";
    // The delay takes 30 frames; the 31st is the first in which the fade plays.
    eng.Step(31);
    EXPECT_TRUE(Tweens::AnyFinitePlaying());
    later.Pause();
    EXPECT_FALSE(Tweens::AnyFinitePlaying()) << "paused";
    // No frame passes between pause and play, so the remaining time is unchanged.
    later.Play();
    // The fade lasts 12 frames and has begun already, so 13 more cover the rest with a little to
    // spare.
    eng.Step(13);
    EXPECT_FALSE(later.IsActive());
    EXPECT_FALSE(Tweens::AnyFinitePlaying()) << "done";
    endless.Kill();
}

TEST_F(Tweening, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    Tween t = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.1f).SetEase(Ease::Linear).SetDelay(0.5f);
    eng.Step(10);
    EXPECT_FLOAT_EQ(X(), 0);
    go->transform().SetLocalPosition({60, 0, 0});  // moved during the delay
    // 33 frames in all: 30 of delay and 3 of the 6 that the move lasts. Half way from 60 to 100 is
    // 80; a start value taken at creation would have given 50.
    eng.Step(20 + 3);  // delay over, half way
    EXPECT_NEAR(X(), 80, 1e-2);
    eng.Step(3);
    EXPECT_FLOAT_EQ(X(), 100);
}

TEST_F(Tweening, KillStopsWhereItIsOrCompletes) {
    int done = 0, killed = 0;
    // One second is 60 frames, so the kill after 30 catches the target at 50.
    Tween a = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; }).OnKill([&] { ++killed; });
    eng.Step(30);
    a.Kill();
    EXPECT_NEAR(X(), 50, 1e-3);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(killed, 1);
    a.Kill(true);  // already dead: nothing
    EXPECT_EQ(done, 0);
    EXPECT_EQ(killed, 1);

    // Starts from 50, where the first tween was dropped. The default ease is in use, so the test
    // checks no position in between.
    Tween b = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 300, 1).OnComplete([&] { ++done; });
    eng.Step(3);
    // Killing with true jumps to the end value and runs the completion action at once, without
    // waiting for a frame.
    b.Kill(true);
    EXPECT_FLOAT_EQ(X(), 300);
    EXPECT_EQ(done, 1);

    // KillAll on the target: only its tweens.
    auto* other = GameObject::Create("Other");
    // Two tweens of different kinds on one target, and a third on another object that has to
    // survive KillAll.
    Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 0, 1);
    Tweens::Scale(engine::Owner::Process(), go->transform(), 2, 1);
    Tween keep = Tweens::LocalMoveX(engine::Owner::Process(), other->transform(), 10, 1);
    EXPECT_EQ(Tweens::KillAll(go), 2);
    EXPECT_TRUE(keep.IsActive());
    EXPECT_EQ(Tweens::CountOf(go), 0);
    // This tween has no target object, so its id is the means of finding it here.
    Tween idTween = Tweens::Float(engine::Owner::Process(), 0, 1, 1, [](float) {}).SetId("hint");
    EXPECT_EQ(Tweens::Kill("hint"), 1);
    EXPECT_FALSE(idTween.IsActive());
}

TEST_F(Tweening, ADestroyedTargetStopsItsTweensSafely) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* ui = GameObject::Create("Ui", canvas);
    auto* img = ui->AddComponent<Image>();
    int done = 0;
    Tween move = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.5f).OnComplete([&] { ++done; });
    Tween fade = Tweens::Fade(engine::Owner::Process(), *img, 0, 0.5f).OnComplete([&] { ++done; });
    eng.Step(5);
    // Takes effect at the end of the frame, so the tweens must cope with a target that disappears
    // between two of their updates.
    GameObject::Destroy(go);
    GameObject::Destroy(img);  // the component only; its object lives on
    // Twice the 30 frames that the tweens last, so a completion that was still going to run would
    // have done so.
    eng.Step(60);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    move.Kill(true);  // on a dead target: no action, no crash
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
}

// What runs when the target or the owner of a tween dies first, for every way it can die.
TEST_F(Tweening, ADeadTargetRunsTheKillActionNotTheCompletionAndADeadOwnerRunsNothing) {
    // Inside this test the local name hides engine::Owner, which is why the engine's type is
    // written with its namespace.
    struct Owner : Component {
        // Points at a counter of the current round. The callbacks reach it through the component,
        // so running them after the owner's death would go through a dead object.
        int* hits = nullptr;
    };
    // The last two values name the order of the Destroy calls within one frame, and that order
    // decides whether the kill action still runs.
    enum Who { Target, TargetComponent, Owning, OwnerThenTarget, TargetThenOwner };
    struct Case {
        const char* name;
        Who dies;
        bool immediate;  // DestroyImmediate, else the end-of-frame Destroy
        // False ties the tween to the process instead of the component, so no owner's death can
        // stop it.
        bool withOwner;
        int completes, kills;
    };
    const Case cases[] = {
        {"target, no owner", Target, false, false, 0, 1},
        {"target at once, no owner", Target, true, false, 0, 1},
        {"target, owner alive", Target, false, true, 0, 1},
        {"moved component", TargetComponent, false, true, 0, 1},
        {"owner", Owning, false, true, 0, 0},
        {"owner at once", Owning, true, true, 0, 0},
        {"owner, then target in the same frame", OwnerThenTarget, false, true, 0, 0},
        // The owner still lives when the target's destruction takes effect.
        {"target, then owner in the same frame", TargetThenOwner, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* target = GameObject::Create("Moved");
        // A Ref tests false once its object is gone, while the raw pointer would keep its old
        // value. The code below asks the Ref before using the pointer.
        Ref<GameObject> targetRef(target);
        auto* image = target->AddComponent<Image>();
        auto* ownerObj = GameObject::Create("Owner");
        Ref<GameObject> ownerRef(ownerObj);
        auto* owner = ownerObj->AddComponent<Owner>();
        int hits = 0, completes = 0, kills = 0;
        owner->hits = &hits;
        // The callbacks use the owner, as a component's own callbacks do.
        const engine::Owner by = c.withOwner ? engine::Owner(owner) : engine::Owner::Process();
        // The fade is aimed at the Image component, the move at the object's transform. That lets
        // TargetComponent kill a component while the object holding it lives on.
        Tween t = (c.dies == TargetComponent ? Tweens::Fade(by, *image, 0, 0.5f) : Tweens::LocalMoveX(by, target->transform(), 100, 0.5f))
                      .OnComplete([&completes, owner] { ++completes, ++*owner->hits; })
                      .OnKill([&kills, owner] { ++kills, ++*owner->hits; });
        // Five of 30 frames, so the tween is under way and far from its end when something dies.
        eng.Step(5);
        // Filled in the order of destruction: the owner goes in front for OwnerThenTarget and
        // Owning, and behind the target for TargetThenOwner.
        std::vector<Object*> doomed;
        if (c.dies == OwnerThenTarget || c.dies == Owning) doomed.push_back(ownerObj);
        if (c.dies == Target || c.dies == OwnerThenTarget || c.dies == TargetThenOwner) doomed.push_back(target);
        if (c.dies == TargetComponent) doomed.push_back(image);
        if (c.dies == TargetThenOwner) doomed.push_back(ownerObj);
        for (Object* o : doomed) c.immediate ? GameObject::DestroyImmediate(o) : GameObject::Destroy(o);
        if (!c.immediate) eng.Step();  // the destruction takes effect at the end of this frame
        EXPECT_EQ(kills, c.kills) << "killed as the destruction takes effect";
        // Read only if the target still exists; 0 is a filler for the cases that do not use the
        // value.
        const float xAtDeath = targetRef ? target->transform().localPosition().x : 0;
        eng.Step(60);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, c.kills);
        EXPECT_FALSE(t.IsActive());
        t.Kill(true);  // over: nothing more runs
        EXPECT_EQ(completes + kills, c.completes + c.kills);
        // The target outlives its tween in this case, so its position can be compared 60 frames
        // later to show that nothing kept moving it.
        if (c.dies == Owning) {
            EXPECT_FLOAT_EQ(target->transform().localPosition().x, xAtDeath) << "stopped";
        }
        // Clears whatever outlived the round, skipping objects already gone or waiting to be
        // destroyed, so that the next case starts without leftovers.
        for (const Ref<GameObject>& o : {targetRef, ownerRef})
            if (o && !o->destroyPending()) GameObject::DestroyImmediate(o.get());
        eng.Step();
    }
    // The owner alive and the target alive: the completion runs, the kill action does not.
    auto* ownerObj = GameObject::Create("Owner");
    // The hits pointer stays null here, which is fine because the callbacks below count in local
    // variables and leave the component alone.
    auto* owner = ownerObj->AddComponent<Owner>();
    int completes = 0, kills = 0;
    Tweens::LocalMoveX(owner, go->transform(), 100, 0.5f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    eng.Step(60);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 0);
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
    // Engine shutdown drops every tween unrun: no kill action reaches into torn-down state.
    Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.5f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    // Two of 30 frames, so the tween is still active when the engine shuts down. The counters must
    // keep the values from the tween before.
    eng.Step(2);
    Engine::Shutdown();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 0);
}

TEST_F(Tweening, PauseHoldsAndUnscaledTimeIgnoresTheTimeScale) {
    Tween t = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 1).SetEase(Ease::Linear);
    eng.Step(30);
    t.Pause();
    // As long as the whole remainder of the move, so a pause that merely delayed the display would
    // leave the target at 100 instead of 50.
    eng.Step(30);
    EXPECT_NEAR(X(), 50, 1e-3);
    t.Play();
    eng.Step(30);
    EXPECT_FLOAT_EQ(X(), 100);

    // Stops game time while frames go on. The two tweens below have the same length and differ in
    // SetUpdate, so one must stand still and the other finish in 30 frames.
    Time::SetTimeScale(0);
    auto* other = GameObject::Create("Other");
    Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 0, 0.5f).SetEase(Ease::Linear);
    Tweens::LocalMoveX(engine::Owner::Process(), other->transform(), 10, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    eng.Step(30);
    EXPECT_FLOAT_EQ(X(), 100) << "game-time tweens stand still at time scale 0";
    EXPECT_FLOAT_EQ(other->transform().localPosition().x, 10);
    // The scale is a static setting, so it is put back before the test ends.
    Time::SetTimeScale(1);
}

TEST_F(Tweening, ATweenStartedByACompletionActionBeginsNextFrame) {
    // Empty until the completion action assigns it, so ASSERT_TRUE(second) below proves that the
    // action ran. The lambda writes to it by reference.
    Tween second;
    Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 100, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        second = Tweens::LocalMoveX(engine::Owner::Process(), go->transform(), 200, 0.1f).SetEase(Ease::Linear);
    });
    eng.Step(6);
    EXPECT_FLOAT_EQ(X(), 100);
    ASSERT_TRUE(second);
    // Created during frame 6 while the tweens were being updated, yet that frame's time must not
    // count for it.
    EXPECT_FLOAT_EQ(second.Elapsed(), 0);
    // Three of its six frames: half way from 100 to 200. Had it also advanced in the frame of its
    // creation, it would stand at about 167.
    eng.Step(3);
    EXPECT_NEAR(X(), 150, 1e-3);
    eng.Step(3);
    EXPECT_FLOAT_EQ(X(), 200);
}

TEST_F(Tweening, ScrollViewsTweenTheirNormalisedPosition) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* view = GameObject::Create("View", canvas);
    view->transform().SetSizeDelta({400, 200});
    auto* content = GameObject::Create("Content", view);
    content->transform().SetAnchorMin({0, 0});
    content->transform().SetAnchorMax({0, 1});
    content->transform().SetPivot({0, 0.5f});
    content->transform().SetSizeDelta({1400, 0});
    // The content is 1400 wide in a view of 400, so x ranges from 0 to -1000, and -1000
    // corresponds to the normalised position 1.
    content->transform().SetAnchoredPosition({-1000, 0});  // right end shown
    auto* sr = view->AddComponent<ScrollRect>();
    sr->content = content;
    sr->vertical = false;
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 1, 1e-5);
    // Drives the scroll position and not the transform; the last check confirms that the content
    // itself has followed, back to x 0.
    Tweens::NormalizedPos(engine::Owner::Process(), *sr, {0, 0}, 0.2f);
    eng.Step(12);
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 0, 1e-5);
    EXPECT_NEAR(content->transform().anchoredPosition().x, 0, 1e-3);
}

}  // namespace
