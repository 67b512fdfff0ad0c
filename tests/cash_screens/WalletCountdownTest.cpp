// The 24-hour wallet countdown: where it starts, what it reads back after a restart, the one
// automatic cash-out prompt, and that the stored start is a UTC moment.
#include <gtest/gtest.h>

#include "WalletFixture.h"
#include "platform/core/Time.h"

namespace {

using PPSDK::PPWidgetConfig;
using wallettest::WalletTest;

using WalletCountdown = WalletTest;

TEST_F(WalletCountdown, FirstOpenStoresTheStartInUtcTextAndOpensTheTipPanel) {
    GetCutDownTime* c = StartCountdown();
    ASSERT_EQ(GetCutDownTime::Instance(), c);
    EXPECT_TRUE(c->canCut);
    EXPECT_EQ(c->leaveTime, 86400);
    EXPECT_EQ(Setting(PPWidgetConfig::startWalletDateKey), "2026-03-14T12:00:00.0000000Z");
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPTipCash"});
    // The numbers fix 60 steps to a second of game time: 61 steps cross one tick, and 600 more
    // cross ten, so 86400 - 1 - 10 = 86389.
    eng->Step(61);
    EXPECT_EQ(c->leaveTime, 86399) << "one tick per second of game time";
    eng->Step(600);
    EXPECT_EQ(c->leaveTime, 86389);
    EXPECT_TRUE(c->gameObject()->persistent()) << "kept across scenes";
}

TEST_F(WalletCountdown, ARestartReadsTheStoredStart) {
    struct Case {
        const char* name;
        double hoursAgo;
        float balance;
        bool pending;
        bool running;
        int leaveTime;
        bool prompt;
    };
    // leaveTime is 86400 less the seconds since the stored start, and it is not held at zero: 25
    // hours gives 86400 - 90000 = -3600. At exactly 0 the countdown already counts as over. The
    // 2^31 s row shows the elapsed time capped at 2^30, which keeps the subtraction inside an int.
    const Case cases[] = {
        {"within the day, short of the target", 1, 10, false, true, 86400 - 3600, false},
        {"within the day, target reached", 1, 100, false, true, 86400 - 3600, true},
        {"within the day, target reached, request pending", 1, 150, true, true, 86400 - 3600, false},
        {"25 hours later", 25, 0, false, false, 86400 - 25 * 3600, true},
        {"exactly a day", 24, 0, false, false, 0, true},
        // A start 2^31 s away either way: long over, or counted from now (never a longer lock).
        {"2^31 s ago", 2147483648.0 / 3600, 0, false, false, 86400 - 1073741824, true},
        {"2^31 s ahead", -2147483648.0 / 3600, 10, false, true, 86400, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // SetUp has already started an engine. Each row replaces it, because a stored prompt flag
        // or a live first instance left by the row before would decide this row's result.
        Stop();
        Start(true);
        StoreWalletStart(cs.hoursAgo);
        facade->cash["coin"] = cs.balance;
        if (cs.pending) facade->settled["coin"] = testsupport::InReviewRecord(15000);
        GetCutDownTime* c = StartCountdown();
        EXPECT_EQ(c->canCut, cs.running);
        EXPECT_EQ(c->leaveTime, cs.leaveTime);
        EXPECT_EQ(PanelOpen("PPCashOut"), cs.prompt);
        EXPECT_FALSE(PanelOpen("PPTipCash")) << "the tip panel is for the first start only";
        // The flag is written together with the panel, so a row that opens no prompt must leave it
        // at 0 for a later run.
        EXPECT_EQ(engine::Settings::GetInt(PPWidgetConfig::HadShowCashOutKey), cs.prompt ? 1 : 0);
    }
}

TEST_F(WalletCountdown, TheCashOutPromptShowsOncePerInstallation) {
    StoreWalletStart(30);
    StartCountdown();
    EXPECT_TRUE(PanelOpen("PPCashOut"));
    // Restart keeps the settings, and 30 hours is still past the day, so nothing but the stored
    // flag can hold the prompt back. The second round shows that a run without a prompt leaves the
    // flag set.
    for (int run = 0; run < 2; ++run) {
        Restart();
        StartCountdown();
        EXPECT_FALSE(PanelOpen("PPCashOut")) << "run " << run;
    }
}

TEST_F(WalletCountdown, APromptWhosePanelIsNotShippedIsStillOwed) {
    Stop();
    Start(false);
    StoreWalletStart(30);
    StartCountdown();
    // The flag records a prompt that was shown, not one that was tried, so a failed open leaves it
    // at 0.
    EXPECT_EQ(engine::Settings::GetInt(PPWidgetConfig::HadShowCashOutKey), 0);
    EXPECT_TRUE(eng->log().contains("the panel PPPrefabs/PPCashOut is not available"));
    EXPECT_TRUE(Panels().empty()) << "an automatic prompt raises no toast";
}

TEST_F(WalletCountdown, ATimeZoneChangeDoesNotMoveTheCountdown) {
    StoreWalletStart(2);
    const int before = StartCountdown()->leaveTime;
    Restart();
    // The offset changes between storing and reading. A start read as local time would move the
    // result by 7 * 3600 = 25200 seconds from the expected 79200.
    engine::Clock::SetLocalOffset(std::chrono::hours(-7));
    const int after = StartCountdown()->leaveTime;
    engine::Clock::ResetLocalOffset();
    EXPECT_EQ(before, 86400 - 7200);
    EXPECT_EQ(after, before);
}

TEST_F(WalletCountdown, DoesNotRunWhileTheCashLayerIsNotOpen) {
    // The status must be set before the countdown is created. The empty start setting checked
    // below means that the first start is still to come.
    facade->status = KovNS::KovStatus::INITING;
    GetCutDownTime* c = StartCountdown();
    eng->Step(120);
    EXPECT_FALSE(c->canCut);
    EXPECT_EQ(c->leaveTime, 0);
    EXPECT_EQ(Setting(PPWidgetConfig::startWalletDateKey), "");
    EXPECT_TRUE(Panels().empty());
}

TEST_F(WalletCountdown, AnUnreadableStartIsKeptAndHoldsNothingBack) {
    // Day-first text is not the form the countdown writes. It must neither lock the wallet nor be
    // replaced by a new start.
    SetSetting(PPWidgetConfig::startWalletDateKey, "14/03/2026 12:00:00");
    GetCutDownTime* c = StartCountdown();
    EXPECT_FALSE(c->canCut);
    EXPECT_EQ(c->leaveTime, 0);
    EXPECT_EQ(Setting(PPWidgetConfig::startWalletDateKey), "14/03/2026 12:00:00");
    EXPECT_TRUE(eng->log().contains("unreadable wallet start"));
    EXPECT_FALSE(eng->log().contains("14/03/2026")) << "stored text is not echoed into the log";
    EXPECT_TRUE(Panels().empty());
}

TEST_F(WalletCountdown, LaterInstancesStayPassive) {
    GetCutDownTime* first = StartCountdown();
    CloseAll();
    eng->Step();
    // Created directly, beside a live first instance. The 61 steps would give a second ticking
    // countdown time to show itself in canCut, in the first one's leaveTime or as a panel.
    auto* second = engine::GameObject::Create("Again")->AddComponent<GetCutDownTime>();
    eng->Step(61);
    EXPECT_EQ(GetCutDownTime::Instance(), first);
    EXPECT_FALSE(second->canCut);
    EXPECT_EQ(first->leaveTime, 86399);
    EXPECT_TRUE(Panels().empty()) << "no second tip panel";
    // The countdown ends below zero.
    first->leaveTime = 0;
    // One tick by hand, from 0 to below it, ends the run, and the static Running() has to agree
    // with the instance's canCut.
    first->CutDownTime();
    EXPECT_FALSE(first->canCut);
    EXPECT_FALSE(GetCutDownTime::Running());
}

}  // namespace
