/*
 * Checks energy that runs from 0 to 5 and regains one point every five minutes of wall-clock time.
 * DataManager keeps CurPow and NextRecoverTime, stores both and credits missed intervals when it
 * loads; PowCountdown turns the stored time into a running display and credits points as it
 * reaches zero. The tests drive the clock through SetNow and Advance. State is read at load, so
 * Store and the clock setting have to come before Restart. powEvents counts the energy changes
 * reported.
 */
#include <gtest/gtest.h>

#include "GameDataFixture.h"
#include "game/energy/PowCountdown.h"

using engine::Settings;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

class EnergyTest : public GameDataFixture {
protected:
    // The state the game was closed with.
    static void Store(int pow, UtcDateTime next) {
        // Written straight to Settings, so a live instance does not notice; the values take effect
        // at the next Restart.
        Settings::SetInt("CurPow", pow);
        Settings::SetString("NextRecoverTime", next.ToString());
    }
    // The result of FromParts is dereferenced without a check, so the parts must form a real time
    // of day.
    static UtcDateTime At(int h, int m, int s = 0) { return *UtcDateTime::FromParts(2026, 3, 14, h, m, s); }
};

// Catch-up at start: every interval that passed while the game was closed, keeping the phase.
TEST_F(EnergyTest, StartCreditsTheIntervalsThatPassedWhileClosed) {
    const UtcDateTime T = At(12, 5);
    const UtcDateTime min = UtcDateTime::MinValue();
    struct Case {
        const char* what;
        int pow;
        UtcDateTime next, now;
        int expectPow;
        UtcDateTime expectNext;
    };
    // Once the stored time is reached, the points due are the whole intervals since then plus one.
    // In the first row 12:05 to 12:17:30 holds two, so three points are credited and the next is
    // due at 12:20, not five minutes from now. A stored time more than one interval ahead means
    // the clock went back, and the wait restarts at now plus five; three minutes ahead is still
    // plausible and is kept.
    const Case cases[] = {
        {"three points due at 12:05, 12:10, 12:15", 0, T, At(12, 17, 30), 3, At(12, 20)},
        {"two due at T and T+5", 2, T, T.AddMinutes(6), 4, T.AddMinutes(10)},
        {"an hour away from 4 fills up", 4, T, T.AddMinutes(60), 5, min},
        {"a week away from 0 fills up", 0, T, T.AddMinutes(7 * 24 * 60), 5, min},
        {"exactly on the boundary counts", 2, T, T, 3, T.AddMinutes(5)},
        {"exactly on the third boundary", 1, T, T.AddMinutes(10), 4, T.AddMinutes(15)},
        {"one tick before the boundary does not", 2, T, T.AddTicks(-1), 2, T},
        {"nothing due yet", 3, T, At(12, 1), 3, T},
        {"full energy stays idle", 5, min, T.AddMinutes(60), 5, min},
        {"clock moved back a little", 1, T, At(12, 2), 1, T},
        {"clock moved back by days", 1, T, T.AddMinutes(-3 * 24 * 60), 1, T.AddMinutes(-3 * 24 * 60 + 5)},
        {"pending with no time credits the point", 4, min, T, 5, min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::DeleteAll();
        Store(c.pow, c.next);
        // The clock has to be set before Restart, because the catch-up happens during loading.
        SetNow(c.now);
        DataManager& dm = Restart();
        EXPECT_EQ(dm.CurPow, c.expectPow);
        EXPECT_EQ(dm.NextRecoverTime, c.expectNext) << dm.NextRecoverTime.ToString();
        EXPECT_EQ(Settings::GetInt("CurPow", -1), c.expectPow);
        EXPECT_EQ(StoredRecoverTime(), c.expectNext);
        EXPECT_EQ(powEvents, 0);  // loading is not an energy change for the display
    }
}

TEST_F(EnergyTest, ClockMovedBackIsLoggedAndCountsOneIntervalFromNow) {
    Store(0, At(12, 0).AddMinutes(365 * 24 * 60));
    DataManager& dm = Restart();
    EXPECT_EQ(dm.NextRecoverTime, At(12, 5));
    EXPECT_EQ(Problems().size(), 1u);
    // The restarted wait ends exactly five minutes later, and reaching the boundary counts as due.
    Advance(minutes(5));
    EXPECT_EQ(Restart().CurPow, 1);
}

TEST_F(EnergyTest, UnreadableRecoverTimeNeverStopsTheStart) {
    // The fourth text lacks the seven fraction digits that the stored form carries, and the fifth
    // has the right form but names 30 February.
    const char* bad[] = {"", "garbage", "3/14/2026 12:05:00 PM", "2026-03-14T12:05:00Z", "2026-02-30T12:05:00.0000000Z"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        for (int pow : {0, 4, 5}) {
            Settings::DeleteAll();
            ClearLog();
            Settings::SetInt("CurPow", pow);
            Settings::SetString("NextRecoverTime", text);
            DataManager& dm = Restart();
            // Below full energy an unreadable time costs at most one interval, because a new one
            // starts from now. At full energy nothing is pending, so the minimum time is stored.
            const UtcDateTime expect = pow < 5 ? Noon().AddMinutes(5) : UtcDateTime::MinValue();
            EXPECT_EQ(dm.CurPow, pow);
            EXPECT_EQ(dm.NextRecoverTime, expect);
            EXPECT_EQ(StoredRecoverTime(), expect);
            ASSERT_EQ(Problems().size(), 1u);
            EXPECT_NE(Problems()[0].find("NextRecoverTime"), std::string::npos) << Problems()[0];
        }
    }
    // A recover time under another kind of value reads as unreadable too.
    Settings::DeleteAll();
    Settings::SetInt("CurPow", 2);
    Settings::SetInt("NextRecoverTime", 7);
    EXPECT_EQ(Restart().NextRecoverTime, Noon().AddMinutes(5));
}

TEST_F(EnergyTest, EnergyOffTheScaleIsBroughtBack) {
    const struct {
        int stored, expect;
    } cases[] = {{-3, 0}, {9, 5}, {2147483647, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Settings::DeleteAll();
        ClearLog();
        // The recover time lies three minutes ahead, so no point is credited on loading and the
        // value seen is the bound itself: -3 reads as 0, not 1.
        Store(c.stored, Noon().AddMinutes(3));
        DataManager& dm = Restart();
        EXPECT_EQ(dm.CurPow, c.expect);
        EXPECT_FALSE(Problems().empty());
    }
}

TEST_F(EnergyTest, FullEnergyDropsAStaleRecoverTime) {
    // If the half-hour-old time were kept, the point spent below would be due at once instead of
    // in five minutes.
    Store(5, Noon().AddMinutes(-30));
    DataManager& dm = Restart();
    EXPECT_TRUE(dm.NextRecoverTime.IsMin());
    ASSERT_TRUE(dm.UsePow());
    EXPECT_EQ(dm.NextRecoverTime, Noon().AddMinutes(5));
}

TEST_F(EnergyTest, SpendingStartsTheCountdownOnceAndStopsAtZero) {
    DataManager& dm = DataManager::Instance();
    ASSERT_TRUE(dm.UsePow());
    EXPECT_EQ(dm.CurPow, 4);
    EXPECT_EQ(dm.NextRecoverTime, Noon().AddMinutes(5));
    EXPECT_EQ(Settings::GetInt("CurPow", -1), 4);
    EXPECT_EQ(StoredRecoverTime(), Noon().AddMinutes(5));
    EXPECT_EQ(powEvents, 1);

    // Spending more while counting keeps the phase.
    Advance(seconds(100));
    // The due time was set by the first spend. Four more spends 100 seconds later must leave it at
    // noon plus five and not restart the wait.
    for (int left = 3; left >= 0; --left) {
        ASSERT_TRUE(dm.UsePow());
        EXPECT_EQ(dm.CurPow, left);
    }
    EXPECT_EQ(dm.NextRecoverTime, Noon().AddMinutes(5));
    EXPECT_EQ(powEvents, 5);

    // At 0 the spend is refused: nothing changes, and no sixth event is raised.
    EXPECT_FALSE(dm.UsePow());
    EXPECT_EQ(dm.CurPow, 0);
    EXPECT_EQ(Settings::GetInt("CurPow", -1), 0);
    EXPECT_EQ(powEvents, 5);
}

TEST_F(EnergyTest, RecoveryByTimeAdvancesOneIntervalUntilFull) {
    Store(3, Noon());
    // One tick before the due time, so loading credits nothing and both points are left for
    // AddPowInTime.
    SetNow(Noon().AddTicks(-1));
    DataManager& dm = Restart();
    ASSERT_EQ(dm.CurPow, 3);
    // The result tells whether another point is still pending: true at 4, false once 5 is reached.
    // The method does not consult the clock, as the second call at the same instant credits a
    // point too, so the caller decides when one is due.
    EXPECT_TRUE(dm.AddPowInTime());
    EXPECT_EQ(dm.CurPow, 4);
    EXPECT_EQ(dm.NextRecoverTime, Noon().AddMinutes(5));
    EXPECT_EQ(StoredRecoverTime(), Noon().AddMinutes(5));
    EXPECT_FALSE(dm.AddPowInTime());
    EXPECT_EQ(dm.CurPow, 5);
    EXPECT_TRUE(dm.NextRecoverTime.IsMin());
    EXPECT_TRUE(StoredRecoverTime().IsMin());
    EXPECT_EQ(Settings::GetInt("CurPow", -1), 5);
    EXPECT_EQ(powEvents, 2);
}

TEST_F(EnergyTest, AVideoRefillsFromAnyLevel) {
    for (int pow = 0; pow <= 5; ++pow) {
        SCOPED_TRACE(pow);
        Settings::DeleteAll();
        Store(pow, pow < 5 ? Noon().AddMinutes(2) : UtcDateTime::MinValue());
        DataManager& dm = Restart();
        // Reset after loading, so only the refill is counted. It raises one event even when energy
        // was already 5.
        powEvents = 0;
        dm.AddPowInVideo();
        EXPECT_EQ(dm.CurPow, 5);
        EXPECT_TRUE(dm.NextRecoverTime.IsMin());
        EXPECT_EQ(Settings::GetInt("CurPow", -1), 5);
        EXPECT_TRUE(StoredRecoverTime().IsMin());
        EXPECT_EQ(powEvents, 1);
    }
}

TEST(PowCountdownText, ShowsMinutesAndSecondsWithTheTrailingBlank) {
    // Seconds are cut, not rounded: 61.99 shows 1 M 1 S. Below one minute the minutes part is left
    // out, and nothing is shown when no countdown runs.
    const struct {
        bool needMove;
        float t;
        const char* text;
    } cases[] = {
        {false, 120.0f, ""},
        {true, 300.0f, "next in:5 M 0 S "},
        {true, 299.0f, "next in:4 M 59 S "},
        {true, 60.0f, "next in:1 M 0 S "},
        {true, 59.5f, "next in:59 S "},
        {true, 0.4f, "next in:0 S "},
        {true, 61.99f, "next in:1 M 1 S "},
        {true, 3599.0f, "next in:59 M 59 S "},
    };
    for (const auto& c : cases) EXPECT_EQ(PowCountdown::NextInText(c.needMove, c.t), c.text) << c.t;
}

TEST_F(EnergyTest, CountdownFollowsTheStoredTimeAndCreditsPoints) {
    DataManager& dm = DataManager::Instance();
    PowCountdown countdown;
    countdown.Begin(dm);
    EXPECT_FALSE(countdown.NeedMove);
    EXPECT_EQ(countdown.NextInText(), "");

    ASSERT_TRUE(dm.UsePow());
    ASSERT_TRUE(dm.UsePow());
    countdown.StartMove(dm);  // the TimeEvent handler
    ASSERT_TRUE(countdown.NeedMove);
    EXPECT_FLOAT_EQ(countdown.timer, 300.0f);
    // The wall clock and the frame time are separate inputs: Advance moves the first and Update
    // takes the second, so both have to move by the same second.
    Advance(seconds(1));
    countdown.Update(dm, 1.0f);
    EXPECT_EQ(countdown.NextInText(), "next in:4 M 59 S ");

    // The rest of the first interval at 60 frames a second, the wall clock keeping pace.
    const UtcDateTime start = Noon().AddSeconds(1);
    // 299 seconds remain at 60 frames each. The two spare frames allow for rounding in the summed
    // frame times, and the loop ends as soon as the point is credited.
    for (int frame = 1; frame <= 299 * 60 + 2 && dm.CurPow == 3; ++frame) {
        // Worked out from the start on each frame, so the loss from the whole-number division
        // stays below one tick and does not build up.
        SetNow(start.AddTicks(frame * UtcDateTime::kTicksPerSecond / 60));
        countdown.Update(dm, 1.0f / 60.0f);
    }
    EXPECT_EQ(dm.CurPow, 4);
    EXPECT_EQ(dm.NextRecoverTime, Noon().AddMinutes(10));
    EXPECT_TRUE(countdown.NeedMove);
    // The countdown starts again from the stored time, so it is close to 300 but may already be
    // slightly below it.
    EXPECT_GT(countdown.timer, 290.0f);
    EXPECT_LE(countdown.timer, 300.0f);

    // A long stall: the late point is credited, and the next one follows from the stored time.
    SetNow(Noon().AddMinutes(10));
    // This credits the fifth point. With energy full the countdown stops, and a further StartMove
    // has nothing to start.
    countdown.Update(dm, 300.0f);
    EXPECT_EQ(dm.CurPow, 5);
    EXPECT_FALSE(countdown.NeedMove);
    EXPECT_TRUE(dm.NextRecoverTime.IsMin());
    countdown.StartMove(dm);
    EXPECT_EQ(countdown.NextInText(), "");
}

TEST_F(EnergyTest, ReopenedMidCountdownResumesFromTheStoredPhase) {
    // Energy 2 at T, reopened at T + 6 min: energy 4 and four minutes to go.
    Store(2, Noon());
    // The points due at noon and at noon plus five are credited, which leaves the next at noon
    // plus ten. That is four minutes away, so the countdown begins at 240 and not at a full 300.
    SetNow(Noon().AddMinutes(6));
    DataManager& dm = Restart();
    ASSERT_EQ(dm.CurPow, 4);
    PowCountdown countdown;
    countdown.Begin(dm);
    EXPECT_TRUE(countdown.NeedMove);
    EXPECT_FLOAT_EQ(countdown.timer, 240.0f);
    EXPECT_EQ(countdown.NextInText(), "next in:4 M 0 S ");
}

}  // namespace
