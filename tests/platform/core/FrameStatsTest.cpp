// Frame statistics: the spread of per-frame update and draw times, and what Engine::Step feeds it.
#include <gtest/gtest.h>


#include "CallLog.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

struct StatsOn {
    StatsOn() {
        FrameStats::Reset();
        FrameStats::Enable(true);
    }
    ~StatsOn() {
        FrameStats::Enable(false);
        FrameStats::Reset();
    }
};

TEST(FrameStatsTest, NearestRankPercentiles) {
    struct Case {
        std::vector<double> samples;
        double p, expected;
    } cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.5, 7},
        {{7}, 0.99, 7},
        {{3, 1, 2}, 0.5, 2},
        {{4, 1, 3, 2}, 0.5, 2},          // even count: the lower middle, a sample that occurred
        {{4, 1, 3, 2}, 1.0, 4},
        {{4, 1, 3, 2}, 0.76, 4},
        {{4, 1, 3, 2}, 0.75, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameStats::Percentile(c.samples, c.p), c.expected) << c.p;
    // The 99th of 100 frames ignores the one worst frame, of 1000 the ten worst.
    std::vector<double> hundred, thousand;
    for (int i = 1; i <= 100; ++i) hundred.push_back(i);
    for (int i = 1; i <= 1000; ++i) thousand.push_back(1001 - i);
    EXPECT_EQ(FrameStats::Percentile(hundred, 0.99), 99);
    EXPECT_EQ(FrameStats::Percentile(hundred, 0.5), 50);
    EXPECT_EQ(FrameStats::Percentile(thousand, 0.99), 990);
}

TEST(FrameStatsTest, SummaryKeepsTheWorstFrameAndAddsTheTwoPhases) {
    StatsOn on;
    const double upd[] = {0.001, 0.002, 0.010, 0.003, 0.001};
    const double drw[] = {0.004, 0.000, 0.001, 0.009, 0.002};
    for (int i = 0; i < 5; ++i) FrameStats::Record(upd[i], drw[i]);
    const FrameStats::Summary s = FrameStats::Summarize();
    EXPECT_EQ(s.frames, 5);
    EXPECT_NEAR(s.update.median, 2.0, 1e-9);
    EXPECT_NEAR(s.update.worst, 10.0, 1e-9);
    EXPECT_EQ(s.update.worstFrame, 3);
    EXPECT_NEAR(s.draw.worst, 9.0, 1e-9);
    EXPECT_EQ(s.draw.worstFrame, 4);
    // Frame 4 (3 + 9 ms) is the slowest whole frame, though neither of its phases is the slowest.
    EXPECT_NEAR(s.frame.worst, 12.0, 1e-9);
    EXPECT_EQ(s.frame.worstFrame, 4);
    EXPECT_NEAR(s.frame.median, 5.0, 1e-9);

    const auto lines = FrameStats::Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "frame-stats: frames 5");
    EXPECT_NE(lines[1].find("update median 2.000 ms, p99 10.000 ms, worst 10.000 ms (frame 3)"), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[3].find("worst 12.000 ms (frame 4)"), std::string::npos) << lines[3];
}

TEST(FrameStatsTest, OffRecordsNothing) {
    FrameStats::Reset();
    FrameStats::Enable(false);
    testsupport::TestEngine eng;
    eng.Step(3);
    FrameStats::Record(1, 1);
    EXPECT_EQ(FrameStats::Summarize().frames, 0);
    EXPECT_EQ(FrameStats::Summarize().update.worstFrame, 0);
}

// A slow Update counts as update time, a slow draw hook as draw time, each in its own frame. The
// phases are timed on a stand-in clock that only the slow parts move: no real sleep decides.
TEST(FrameStatsTest, StepTimesTheUpdateAndDrawPhasesApart) {
    testsupport::TestEngine eng;
    StatsOn on;
    double now = 100;
    FrameStats::SetClock([&now] { return now; });
    struct RealClockAfter {
        ~RealClockAfter() { FrameStats::SetClock({}); }
    } restore;
    int frame = 0;
    auto* rec = GameObject::Create("Slow")->AddComponent<coretest::Recorder>();
    rec->hook = [&](coretest::Recorder&, const std::string& what) {
        if (what == "Update") now += frame == 2 ? 0.040 : 0.001;
    };
    Engine::AddDrawHook(Owner::Process(), [&] { now += frame == 4 ? 0.100 : 0.002; });
    for (frame = 1; frame <= 6; ++frame) eng.Step(1);
    const FrameStats::Summary s = FrameStats::Summarize();
    EXPECT_EQ(s.frames, 6);
    EXPECT_NEAR(s.update.worst, 40.0, 1e-6);
    EXPECT_EQ(s.update.worstFrame, 2);
    EXPECT_NEAR(s.update.median, 1.0, 1e-6);
    EXPECT_NEAR(s.draw.worst, 100.0, 1e-6);
    EXPECT_EQ(s.draw.worstFrame, 4);
    EXPECT_NEAR(s.draw.median, 2.0, 1e-6);
    EXPECT_EQ(s.frame.worstFrame, 4);
    EXPECT_NEAR(s.frame.worst, 101.0, 1e-6);
}

// Work spread over frames reads how much of the current frame is gone: it counts from the
// frame's start, across everything that ran before it in the frame, and starts again each frame.
// The stand-in clock moves only where the test says time passes.
TEST(FrameStatsTest, TheFrameClockCountsFromEachFramesStart) {
    testsupport::TestEngine eng;
    double now = 500;
    FrameStats::SetClock([&now] { return now; });
    struct RealClockAfter {
        ~RealClockAfter() { FrameStats::SetClock({}); }
    } restore;
    std::vector<double> seen;
    auto* first = GameObject::Create("First")->AddComponent<coretest::Recorder>();
    first->hook = [&](coretest::Recorder&, const std::string& what) {
        if (what == "Update" && seen.empty()) now += 0.030;
    };
    auto* second = GameObject::Create("Second")->AddComponent<coretest::Recorder>();
    second->hook = [&](coretest::Recorder&, const std::string& what) {
        if (what == "Update") seen.push_back(Time::realtimeSinceFrameStart());
    };
    eng.Step(1);
    now += 0.040;  // between frames: not counted
    eng.Step(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 0.030, 1e-9) << "the slow update ran before it in the same frame";
    EXPECT_NEAR(seen[1], 0.0, 1e-9) << "the second frame had no slow update, and the pause came before it";
}

}  // namespace
