// Actions and sequences on the scene's action controller, at fixed frame steps of 0.25 s.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/sequences/ClownController.h"
#include "framework/sequences/ClownSequence.h"
#include "framework/scenes/GameScene.h"
#include "platform/core/Time.h"

namespace {

using Vorelle::ClownController;
using Vorelle::ClownSequenceBuilder;
using Vorelle::Create;
using Vorelle::SceneRef;

// Stands in for the tween engine: records each tween with the frame it started in.
struct ImageStub : engine::Component {};

// Counts kills instead of ending anything. The fixture keeps a pointer to each tween, so the count
// can be read after the action that started it is disposed.
struct FakeTween : Vorelle::IClownTween {
    int kills = 0;
    void Kill() override { ++kills; }
};

// Records tweens and notes as pairs of frame number and text, so a test can compare a whole time
// line at once. The step of 0.25 s is exact in binary, so clock values such as 4.5 are reached
// without rounding drift.
class Clowns : public fwtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Boot("GameScene");
        // Set after Boot, so the boot frame still has the default length and only the frames
        // counted by Run are 0.25 s.
        dt = 0.25;
        // Both functions capture this fixture, so they must not outlive it; TearDown removes them.
        Vorelle::ClownTweens::Install(
            [this](engine::Owner, engine::Component&, float alpha, float duration) {
                return Record("alpha " + Num(alpha) + " over " + Num(duration));
            },
            [this](engine::Owner, engine::GameObject&, float scale, float duration) {
                return Record("scale " + Num(scale) + " over " + Num(duration));
            });
        target = engine::GameObject::Create("Target");
        image = target->AddComponent<ImageStub>();
    }
    void TearDown() override {
        // Removed before the engine shuts down, so nothing during that shutdown can call into the
        // fixture.
        Vorelle::ClownTweens::Install(nullptr, nullptr);
        SceneTest::TearDown();
    }
    static std::string Num(float v) { return Vorelle::Utility::String::Format("{0}", v); }
    std::shared_ptr<Vorelle::IClownTween> Record(const std::string& what) {
        events.push_back({frame, what});
        auto t = std::make_shared<FakeTween>();
        tweens.push_back(t);
        return t;
    }
    // Steps frames numbered from 1, until `done` or `max`.
    void Run(int max, const std::function<bool()>& done = [] { return false; }) {
        // The condition is tested before each step, so frame stops at the step that made it true.
        for (int i = 0; i < max && !done(); ++i) {
            // Raised before the step, so whatever is recorded during the step carries that step's
            // number.
            ++frame;
            Step();
        }
    }
    void Note(const std::string& what) { events.push_back({frame, what}); }

    int frame = 0;
    std::vector<std::pair<int, std::string>> events;
    std::vector<std::shared_ptr<FakeTween>> tweens;
    engine::GameObject* target = nullptr;
    engine::Component* image = nullptr;
};

TEST_F(Clowns, CallbackClownRunsOnceCompletesAndIsDisposedInOneControllerUpdate) {
    int calls = 0, completions = 0;
    auto c = Create<Vorelle::CallbackClown>(engine::Owner::Process(), [&] { ++calls; });
    c->OnComplete([&] { ++completions; });
    c->Run();
    EXPECT_FALSE(GI::ClownCtrl()->IsEmpty());
    EXPECT_EQ(calls, 0) << "it starts at the controller's next update";
    Run(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(c->IsCompleted());
    // The handle compares equal to null once its object is disposed, yet it still keeps the
    // object. That is why members such as IsCompleted, or Placed in a later test, can be read
    // afterwards.
    EXPECT_TRUE(c == nullptr) << "disposed";
    EXPECT_TRUE(GI::ClownCtrl()->IsEmpty());
    Run(4);
    EXPECT_EQ(calls, 1);
}

TEST_F(Clowns, WorkedTimeLineStartsEachActionOnTheSequenceClock) {
    // Controller (slot 0) starts the sequence, then the sequence's own update adds the frame:
    // in frame k the clock reads 0.25 k.
    auto seq = ClownSequenceBuilder(engine::Owner::Process())
                   .Append(Create<Vorelle::ScaleClown>(engine::Owner::Process(), &target->transform(), 1.5f, 2.0f))
                   .AppendCallback([&] { Note("callback"); })
                   .AppendInterval(2)
                   .Insert(2, Create<Vorelle::AlphaClown>(engine::Owner::Process(), image, 2.0f, 0.0f))
                   .Insert(3, Create<Vorelle::ScaleClown>(engine::Owner::Process(), &target->transform(), 1.5f, 1.0f))
                   .OnComplete([&] { Note("complete"); })
                   .Build();
    // The length is the latest end on the line. The appended part ends at 1.5 + 2 = 3.5, the
    // inserted actions at 2 + 2 = 4 and 3 + 1.5 = 4.5.
    EXPECT_FLOAT_EQ(seq->BlockTime(), 4.5f);
    seq->Run();
    // The cap of 40 frames makes a sequence that is never disposed fail the test instead of
    // hanging it.
    Run(40, [&] { return seq == nullptr; });
    const std::vector<std::pair<int, std::string>> want = {
        {1, "scale 2 over 1.5"},   // time 0: starts with the sequence
        {6, "callback"},           // clock 1.5
        {8, "alpha 0 over 2"},     // clock 2
        {12, "scale 1 over 1.5"},  // clock 3
        {19, "complete"},          // first clock above 4.5: 4.75
    };
    EXPECT_EQ(events, want);
    // The sequence completes in its own update in frame 19, after the controller has had its turn,
    // so the controller acts on it in frame 20.
    EXPECT_EQ(frame, 20) << "disposed by the controller's next update";
    for (auto& t : tweens) EXPECT_EQ(t->kills, 0) << "disposal does not kill running tweens";
}

TEST_F(Clowns, SequenceCompletesOnItsOwnClockWhileALateActionStillRuns) {
    // Placed at 0.3 for 2.1 s: the line ends at 2.4. The sequence's clock reaches 0.3 only at 0.5
    // (frame 2), so the action runs on its own clock 0.2 s behind and is still running when the
    // sequence passes 2.4 (frame 10, clock 2.5); disposing the sequence then disposes it.
    auto late = Create<Vorelle::ScaleClown>(engine::Owner::Process(), &target->transform(), 2.1f, 3.0f);
    int lateDone = 0, seqDone = 0;
    bool lateRunningAtEnd = false;
    late->OnComplete([&] { ++lateDone; });
    auto seq = ClownSequenceBuilder(engine::Owner::Process())
                   .Insert(0.3f, late)
                   .OnComplete([&] {
                       ++seqDone;
                       // Must be read inside the callback, since the action is disposed soon
                       // after. Started in frame 2, it has counted frames 3 to 10, which is 2.0 s
                       // of its 2.1 s.
                       lateRunningAtEnd = late->Started() && !late->IsCompleted();
                       Note("complete");
                   })
                   .Build();
    seq->Run();
    Run(20, [&] { return seq == nullptr; });
    EXPECT_EQ(events, (std::vector<std::pair<int, std::string>>{{2, "scale 3 over 2.1"}, {10, "complete"}}));
    EXPECT_EQ(seqDone, 1);
    EXPECT_TRUE(lateRunningAtEnd);
    // Being disposed along with its sequence does not count as completing, so its own callback
    // stays silent.
    EXPECT_EQ(lateDone, 0);
    EXPECT_TRUE(late == nullptr);
    EXPECT_EQ(tweens[0]->kills, 0);
}

// A sequence ends only when its clock is strictly greater than its length, so landing exactly on
// 1.0 is not enough.
TEST_F(Clowns, OnlyIntervalCompletesInTheFirstUpdatePastIt) {
    int done = 0;
    auto seq = ClownSequenceBuilder(engine::Owner::Process()).AppendInterval(1).OnComplete([&] { ++done; }).Build();
    seq->Run();
    Run(4);  // clock 1.0: not past
    EXPECT_EQ(done, 0);
    Run(1);  // 1.25
    EXPECT_EQ(done, 1);
    Run(3);
    EXPECT_EQ(done, 1);
}

TEST_F(Clowns, CallbackInsertedPastAnEmptyTimeLineNeverRuns) {
    int calls = 0, done = 0;
    auto seq = ClownSequenceBuilder(engine::Owner::Process()).InsertCallback(0.5f, [&] { ++calls; }).OnComplete([&] { ++done; }).Build();
    // An inserted callback does not lengthen the line. With length 0 the sequence is over at its
    // first clock value, 0.25, before the callback's 0.5 is reached.
    EXPECT_FLOAT_EQ(seq->BlockTime(), 0.0f);
    seq->Run();
    Run(8);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(seq == nullptr);
    ASSERT_EQ(seq->Placed().size(), 1u);
    EXPECT_TRUE(seq->Placed()[0] == nullptr) << "its unstarted callback action went with it";
}

TEST_F(Clowns, KillStopsRunningActionsAndNothingElseStarts) {
    int done = 0, secondStarted = 0;
    auto first = Create<Vorelle::AlphaClown>(engine::Owner::Process(), image, 2.0f, 0.5f);
    first->OnComplete([&] { ++done; });
    auto seq = ClownSequenceBuilder(engine::Owner::Process())
                   .Append(first)
                   .AppendCallback([&] { ++secondStarted; })
                   .OnComplete([&] { ++done; })
                   .Build();
    seq->Run();
    // The clock stands at 0.5 s here, well inside the 2 s action, so the kill hits a running
    // tween.
    Run(2);
    ASSERT_EQ(tweens.size(), 1u);
    seq->Kill();
    EXPECT_TRUE(seq->IsCompleted());
    EXPECT_TRUE(first->IsCompleted());
    EXPECT_EQ(tweens[0]->kills, 1);
    EXPECT_EQ(first->Tween(), nullptr);
    // The appended callback would have been due at 2 s, eight frames into the sequence. Twenty
    // more frames prove that it was dropped and not just late.
    Run(20);
    EXPECT_EQ(secondStarted, 0);
    EXPECT_EQ(done, 0) << "a kill calls no completion";
    EXPECT_TRUE(seq == nullptr);
}

TEST_F(Clowns, DestroyLeavesTheTweenRunningKillStopsIt) {
    auto a = Create<Vorelle::AlphaClown>(engine::Owner::Process(), image, 1.0f, 0.0f);
    a->Run();
    Run(1);
    ASSERT_EQ(tweens.size(), 1u);
    // Destroy takes the action off the controller immediately: it is empty with no step in
    // between.
    a->Destroy();
    EXPECT_EQ(tweens[0]->kills, 0);
    EXPECT_TRUE(GI::ClownCtrl()->IsEmpty());

    auto b = Create<Vorelle::ScaleClown>(engine::Owner::Process(), &target->transform(), 1.0f, 3.0f);
    b->Run();
    Run(1);
    b->Kill();
    // The last recorded tween is the one started for b; the first belongs to the destroyed action.
    EXPECT_EQ(tweens.back()->kills, 1);
}

TEST_F(Clowns, ActionWithoutTweenEngineStillBlocksForItsDuration) {
    Vorelle::ClownTweens::Install(nullptr, nullptr);
    int done = 0;
    auto a = Create<Vorelle::AlphaClown>(engine::Owner::Process(), image, 1.0f, 0.0f);
    a->OnComplete([&] { ++done; });
    a->Run();
    // A lone action is done when its clock reaches its duration, unlike a sequence, which must go
    // past its length.
    Run(4);  // started in frame 1 (clock 0.25 after that frame's own update): 1.0 at frame 4
    EXPECT_EQ(done, 1);
    auto gone = Create<Vorelle::AlphaClown>(engine::Owner::Process(), nullptr, 0.5f, 0.0f);  // no image: nothing to tween
    // Half a second is used up in two frames, and the third gives the controller time to dispose
    // the action.
    gone->Run();
    EXPECT_NO_THROW(Run(3));
    EXPECT_TRUE(gone == nullptr);
}

TEST_F(Clowns, ControllerIsClearedWhenTheSceneGoesAndRebuiltByTheNextInit) {
    // Copying the shared pointer keeps the old controller alive, so the new one cannot get the
    // same address and the last comparison is reliable.
    auto before = ClownController::Instance;
    ASSERT_TRUE(before);
    GI::SceneCtrl().LoadScene<GameScene>();
    EXPECT_EQ(GI::ClownCtrl(), nullptr);
    Run(1);
    ASSERT_NE(GI::ClownCtrl(), nullptr);
    EXPECT_NE(ClownController::Instance.get(), before.get());
}

}  // namespace
