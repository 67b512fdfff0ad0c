// Timers and delayed calls at fixed frame steps.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/tasks/CoroutineManager.h"
#include "framework/scenes/StartScene.h"
#include "framework/tasks/Timer.h"
#include "platform/core/Time.h"

namespace {

// SceneTest::SetUp runs first and Boot second, so each test body starts with the fixture prepared
// and booted and only has to choose dt and call Step.
class Timers : public fwtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Boot();
    }
};

TEST_F(Timers, FiresWhenDurationReachedDroppingTheOvershootAtMostOncePerFrame) {
    dt = 0.4;
    std::vector<int> firedAtFrame;
    int frame = 0;
    auto timer = GI::StartTimer(engine::Owner::Process(), [&](Vorelle::ITimer&) { firedAtFrame.push_back(frame); }, 1.0f);
    for (frame = 1; frame <= 6; ++frame) Step();
    // 0.4, 0.8, 1.2 -> fire, reset to 0 (not 0.2); 0.4, 0.8, 1.2 -> fire.
    EXPECT_EQ(firedAtFrame, (std::vector<int>{3, 6}));
    EXPECT_EQ(timer->GetCount(), 2);
    EXPECT_NEAR(timer->GetRunTime(), 2.4f, 1e-5);

    // One long frame fires once, however many periods it covers.
    dt = 3.5;
    Step();
    EXPECT_EQ(timer->GetCount(), 3);
}

TEST_F(Timers, SixtyFramesOfASixtiethMakeOneSecond) {
    int fired = 0;
    auto timer = GI::StartTimer(engine::Owner::Process(), [&](Vorelle::ITimer&) { ++fired; }, 1.0f);
    Step(59);
    EXPECT_EQ(fired, 0);
    Step();
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, PauseContinueRestartStopAndParam) {
    dt = 0.25;
    auto timer = GI::StartTimer(engine::Owner::Process(), nullptr, 1.0f, std::string("payload"));
    Step(4);
    EXPECT_EQ(timer->GetCount(), 1);
    timer->Pause();
    EXPECT_FALSE(timer->Running());
    Step(8);
    EXPECT_EQ(timer->GetCount(), 1);
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 1.0f);
    timer->Continue();
    Step(4);
    EXPECT_EQ(timer->GetCount(), 2);
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 2.0f);
    timer->Restart();
    EXPECT_EQ(timer->GetCount(), 0);
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 0.0f);
    Step(2);
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 0.5f);
    EXPECT_EQ(std::any_cast<std::string>(timer->GetParam()), "payload");
    timer->Stop();
    Step(8);
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 0.5f) << "a stopped timer is never updated again";
    EXPECT_TRUE(timer->Running()) << "Running keeps its last value";
    EXPECT_TRUE(timer == nullptr);
}

TEST_F(Timers, CreatedInAFrameIsFirstUpdatedInTheNext) {
    dt = 0.5;
    Vorelle::SceneRef<Vorelle::ITimer> timer;
    auto spawner = Vorelle::Create<fwtest::Probe>();
    spawner->onUpdate = [&](fwtest::Probe&) {
        if (!timer.get()) timer = GI::StartTimer(engine::Owner::Process(), nullptr, 10.0f);
    };
    Step();
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 0.0f);
    Step();
    EXPECT_FLOAT_EQ(timer->GetRunTime(), 0.5f);
}

class Delays : public fwtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Boot();
    }
};

TEST_F(Delays, CallsOnceOnTheFirstFrameAfterTheWait) {
    dt = 0.1;
    std::vector<std::pair<double, int>> calls;
    // Taken before the delay is requested, so the recorded times are relative to the request: four
    // steps reach 0.4 and the fifth reaches 0.5.
    const double start = engine::Time::time();
    auto h = GI::CoroutineMgr().Delay(
        0.5f, [&](const std::any& p) { calls.emplace_back(engine::Time::time() - start, std::any_cast<int>(p)); }, 7);
    EXPECT_TRUE(h);
    EXPECT_TRUE(calls.empty());
    Step(4);
    EXPECT_TRUE(calls.empty());
    Step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].first, 0.5, 1e-6);
    EXPECT_EQ(calls[0].second, 7);
    // Another full second of frames shows that the call is not repeated every 0.5.
    Step(10);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Delays, ZeroStillWaitsForALaterFrameAndNullCallbackOnlyWaits) {
    int calls = 0;
    GI::CoroutineMgr().Delay(0.0f, [&](const std::any&) { ++calls; });
    EXPECT_EQ(calls, 0);
    // With no callback the handle is the only sign of progress: it stops reporting running once
    // the wait is over.
    auto quiet = GI::CoroutineMgr().Delay(0.0f, nullptr);
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(quiet.running());
}

TEST_F(Delays, StopByHandleCancels) {
    int calls = 0;
    auto h = GI::CoroutineMgr().Delay(0.2f, [&](const std::any&) { ++calls; });
    // Three default frames come to about 0.05 of the 0.2 wait, so the delay is still pending when
    // it is stopped.
    Step(3);
    GI::CoroutineMgr().StopCoroutine(h);
    Step(60);
    EXPECT_EQ(calls, 0);
}

TEST_F(Delays, PendingDelayNeverFiresAfterLoadScene) {
    int calls = 0, sceneCalls = 0;
    // Two routes are covered, the shared manager and the current scene's own Delay. No Step runs
    // before LoadScene, so both are still waiting when the scene is replaced.
    GI::CoroutineMgr().Delay(0.05f, [&](const std::any&) { ++calls; });
    GI::SceneCtrl().CurScene()->Delay(0.05f, [&](const std::any&) { ++sceneCalls; });
    GI::SceneCtrl().LoadScene<StartScene>();
    Step(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sceneCalls, 0);
    // The new scene's own delays run.
    GI::CoroutineMgr().Delay(0.05f, [&](const std::any&) { ++calls; });
    Step(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(Delays, WithoutATaskHostNothingRunsAndTheErrorIsLogged) {
    auto* scene = fwtest::AttachBare();  // a scene no loader gave a host
    ASSERT_NE(scene, nullptr);
    int calls = 0;
    // The call does not throw without a host: it returns a handle that tests false and logs one
    // error. The later frames add no further line, hence the exact count of 1.
    auto h = GI::CoroutineMgr().Delay(0.0f, [&](const std::any&) { ++calls; });
    EXPECT_FALSE(h);
    Step(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(eng->log().count("has no task host", engine::LogLevel::Error), 1);
}

}  // namespace
