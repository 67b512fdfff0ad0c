// The wallets, the prize list and the start scene with its tiles and ticker, drawn headless as
// the player sees them (wallet_*.png in the test binary folder), checked where pixels can tell,
// and the start scene's cash objects on a store that lacks every item they name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WalletFixture.h"
#include "cash_screens/decor/LoopMailBar.h"
#include "cash_screens/wallet/PageViewCtrl.h"
#include "platform/core/Time.h"
#include "support/HeadlessDisplay.h"

namespace {

using PPSDK::PPWidgetConfig;
using wallettest::WalletTest;

// Weighted sum whose factors add up to 1, so white gives 1 and black 0. A full orange of (1, 0.5,
// 0.1) gives about 0.58, well under the 0.9 and 0.95 the white checks ask for.
float Lum(engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// The green band does the sorting: red falls below 0.3, while yellow, white and light grey lie
// above 0.75. The blue cap also turns pale tints away.
bool IsOrange(engine::Color c) { return c.r > 0.75f && c.g > 0.3f && c.g < 0.75f && c.b < 0.35f; }

// Gives each test a display and default balances on top of the wallet fixture. Tests overwrite the
// balances or the start time before they open a panel, then compare texts from live objects with
// pixels from a shot.
class WalletLook : public WalletTest {
protected:
    void SetUp() override {
        // The base comes first, since the facade filled in below is used straight after it.
        WalletTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("wallet_");
        ASSERT_TRUE(display->up());
        facade->cash["coin"] = 42.5f;
        facade->cash["Amazon"] = 7.25f;
        SetSetting("paypal_PayPal300_key", "300");
        // The argument is hours since the start, against a 24 hour lock: 30 is past it, while 3
        // leaves 21 hours and 5 leaves 19.
        StoreWalletStart(30);
    }
    void TearDown() override {
        // Released before the base tears down, the reverse of the order in SetUp.
        display.reset();
        WalletTest::TearDown();
    }
    // Picks a point by fractions of the object's rectangle, between the opposite corners 0 and 2:
    // with x from 100 to 300, an fx of 0.04 reads x = 108. The corners are those of the live
    // object but the colour is from the given image, so the shot must be taken after the last move
    // or change. A missing object fails the test and yields a default colour instead of a crash.
    static engine::Color PixelOf(const engine::FrameImage& f, engine::GameObject* go, float fx = 0.5f, float fy = 0.5f) {
        EXPECT_NE(go, nullptr);
        if (!go) return {};
        engine::Vec3 c[4];
        go->transform().GetWorldCorners(c);
        return f.At(engine::Vec2{c[0].x + (c[2].x - c[0].x) * fx, c[0].y + (c[2].y - c[0].y) * fy});
    }
    // Looks at errors alone; other log lines do not fail it, and the whole log is printed when it
    // does.
    void ExpectCleanLog() { EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump(); }
    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

TEST_F(WalletLook, PayPalWalletBothPages) {
    engine::GameObject* w = Open(PPWidgetConfig::PPWalletPanel);
    eng->Step(20);
    engine::FrameImage f = display->Shot("paypal");
    ExpectCleanLog();
    EXPECT_EQ(TextOf(w, "BalanceCard/Balance"), "$42.50");
    EXPECT_GT(Lum(PixelOf(f, w, 0.03f, 0.5f)), 0.95f) << "white card";
    EXPECT_TRUE(IsOrange(PixelOf(f, Child(w, "Pager/Viewport/Content/Page1/Item1/Redeem"), 0.04f, 0.5f)));
    EXPECT_TRUE(IsOrange(PixelOf(f, Child(w, "Pager/Viewport/Content/Page1/CashOut"), 0.05f, 0.5f)));
    // The redeemed item shows its mark where its button was.
    EXPECT_TRUE(Child(w, "Pager/Viewport/Content/Page1/Item2/Done")->activeSelf());
    EXPECT_FALSE(IsOrange(PixelOf(f, Child(w, "Pager/Viewport/Content/Page1/Item2/Done"), 0.5f, 0.5f)));

    // Pages count from 0 here, so 1 brings up Page2. The earlier image still shows the first page,
    // hence a second shot.
    Child(w, "Pager")->GetComponent<PageViewCtrl>()->pageTo(1);
    eng->Step(3);
    engine::FrameImage f2 = display->Shot("paypal_page2");
    EXPECT_TRUE(IsOrange(PixelOf(f2, Child(w, "Pager/Viewport/Content/Page2/Item3/Redeem"), 0.04f, 0.5f)));
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page2/Item3/Value"), "$500");
}

TEST_F(WalletLook, GiftCardWalletCountingDown) {
    // Replaces the 30 hours from SetUp, and has to come before the countdown starts: 24 - 3 leaves
    // the 21 hours expected below.
    StoreWalletStart(3);
    StartCountdown();
    CloseAll();
    engine::GameObject* w = Open(PPWidgetConfig::PPAmazonPanel);
    eng->Step(20);
    engine::FrameImage f = display->Shot("amazon");
    ExpectCleanLog();
    EXPECT_EQ(TextOf(w, "BalanceCard/Balance"), "$7.25");
    EXPECT_EQ(TextOf(w, "Pages/Page1/Item1/Desc"), "Redeem in:21h 00m 00s");
    // This wallet puts a space after the dollar sign; the PayPal one writes "$500" without it.
    EXPECT_EQ(TextOf(w, "Pages/Page1/Item2/Value"), "$ 50");
    EXPECT_TRUE(IsOrange(PixelOf(f, Child(w, "Pages/Page1/Item2/Redeem"), 0.04f, 0.5f)));
    // The gift cards' call to action is locked, and looks it.
    EXPECT_EQ(TextOf(w, "Pages/Page1/CashOut/Label"), "Unlocks in 21:00:00");
    EXPECT_FALSE(IsOrange(PixelOf(f, Child(w, "Pages/Page1/CashOut"), 0.05f, 0.5f)));
}

// The gift cards' call to action while a card is in review (past the review time: no verdict yet),
// then with the verdict: greyed while there is nothing to tap, orange once there is.
TEST_F(WalletLook, GiftCardWalletInReviewThenTheVerdict) {
    facade->cash["Amazon"] = 57.94f;
    StoreWalletStart(30);
    StartCountdown();
    CloseAll();
    // Read once, so that both records below carry the same time and differ only in the verdict
    // fields.
    const int64_t now = engine::Clock::UnixSeconds();
    // The amount is in cents, 5000 for $50, and 10 * 86400 seconds sets the record ten days back.
    facade->settled["Amazon"] = testsupport::InReviewRecord(5000, now - 10 * 86400);
    engine::GameObject* w = Open(PPWidgetConfig::PPAmazonPanel);
    eng->Step(20);
    engine::FrameImage review = display->Shot("amazon_in_review");
    ExpectCleanLog();
    EXPECT_EQ(TextOf(w, "Pages/Page1/CashOut/Label"), "In review");
    EXPECT_FALSE(IsOrange(PixelOf(review, Child(w, "Pages/Page1/CashOut"), 0.05f, 0.5f)));

    KovNS::SettledCashOut decided = testsupport::InReviewRecord(5000, now - 10 * 86400);
    decided.verdict = KovNS::Verdict::Rejected;
    decided.reason = "shared account";
    decided.returned = engine::Cents(5000);
    // No event is posted and the wallet is not reopened, so the open panel has to pick up the
    // verdict by itself within the next frames.
    facade->settled["Amazon"] = decided;
    eng->Step(20);
    engine::FrameImage verdict = display->Shot("amazon_not_approved");
    EXPECT_EQ(TextOf(w, "Pages/Page1/CashOut/Label"), "Not approved");
    EXPECT_TRUE(IsOrange(PixelOf(verdict, Child(w, "Pages/Page1/CashOut"), 0.05f, 0.5f)));
}

TEST_F(WalletLook, PayPalWalletLockedThenReadyToCashOut) {
    StoreWalletStart(3);
    StartCountdown();
    CloseAll();
    engine::GameObject* w = Open(PPWidgetConfig::PPWalletPanel);
    eng->Step(20);
    engine::FrameImage f = display->Shot("paypal_locked");
    ExpectCleanLog();
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/CashOut/Label"), "Unlocks in 21:00:00");
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/Item1/Tip"), "Unlocks in 21:00:00 or at $100.00");
    EXPECT_FALSE(IsOrange(PixelOf(f, Child(w, "Pager/Viewport/Content/Page1/CashOut"), 0.05f, 0.5f)));

    // The lock opens by time or by amount. 21 hours still remain, so it is the step from $42.50 to
    // $123.45, past the $100.00 of the tip, that frees the button.
    facade->cash["coin"] = 123.45f;  // booked: the scene hears it
    GI::EventCtrl()->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>("coin"));
    eng->Step(20);
    engine::FrameImage ready = display->Shot("paypal_cashout");
    EXPECT_EQ(TextOf(w, "BalanceCard/Balance"), "$123.45");
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/CashOut/Label"), "Cash out $123.45");
    EXPECT_TRUE(IsOrange(PixelOf(ready, Child(w, "Pager/Viewport/Content/Page1/CashOut"), 0.05f, 0.5f)));
}

TEST_F(WalletLook, PrizeRewardList) {
    // Two conditions on the item, hence the two children expected under Conditions.
    facade->items["iPhone12Pro"] = {wallettest::Item("iPhone12Pro", "iPhone12Pro", 100,
                                                     {{"show_ad_number", 120, "", ">="}, {"active_day", 10, "", ">="}})};
    engine::Settings::SetInt("KOV_show_ad_number", 45);
    engine::GameObject* list = Open(PPWidgetConfig::PPTruthRewardList);
    eng->Step(20);
    engine::FrameImage f = display->Shot("prize_list");
    ExpectCleanLog();
    EXPECT_EQ(Child(list, "Conditions")->transform().childCount(), 2);
    // The button is orange although only 45 of the 120 ads are counted, so its colour does not
    // wait for the conditions.
    EXPECT_TRUE(IsOrange(PixelOf(f, Child(list, "Redeem"), 0.05f, 0.5f)));
}

class StartSceneCash : public WalletLook {
protected:
    // Loads the scene and returns once the countdown runs and no panel is left open. Balances,
    // items and the start time must be set before the call. It returns void because the ASSERT
    // macros need that.
    void BootStart() {
        engine::SceneManager::LoadScene("StartScene");
        eng->Step(2);
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "StartScene") << eng->log().dump();
        // The instance is tested first, so Running is not asked before the object exists.
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [] { return GetCutDownTime::Instance() && GetCutDownTime::Running(); }))
            << eng->log().dump();
        // Panels opened during the start would otherwise show up in the exact Panels() lists
        // compared after a tap.
        CloseAll();
        eng->Step(30);
    }
};

TEST_F(StartSceneCash, TilesCountersAndTickerOnTheStartScene) {
    facade->cash["coin"] = 12.5f;
    StoreWalletStart(5);
    engine::Settings::SetInt("KOV_show_ad_number", 4);
    BootStart();
    engine::FrameImage f = display->Shot("start");
    ExpectCleanLog();
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    EXPECT_EQ(TextOf(canvas, "CashTop/PPPaypalIcon/Amount"), "$12.50");
    // Seconds may pass while the scene starts, so anything from 19h down to 18h 59m 00s is
    // accepted.
    EXPECT_THAT(TextOf(canvas, "CashTop/StartScortP/TimeLine/Time"),
                ::testing::MatchesRegex("Time left:(19h 00m 00s|18h 59m [0-9][0-9]s)"));
    // The $7.25 from SetUp is still short of the $25 target.
    EXPECT_EQ(TextOf(canvas, "CashTop/StartScortA/Condition"), "Collect $25 to redeem $25 Amazon Card");
    EXPECT_EQ(TextOf(canvas, "truth1/TruthScort/Progress"), "4/10");
    auto* ticker = Child(canvas, "CashTop/LoopMailBar")->GetComponent<LoopMailBar>();
    EXPECT_EQ(ticker->mails.size(), 5u);
    EXPECT_GT(ticker->mailConfig.size(), 200u) << "the shipped name list";
    EXPECT_GT(Lum(PixelOf(f, Child(canvas, "CashTop/StartScortP"), 0.97f, 0.5f)), 0.9f) << "white tile";
    // A tap on the counter with the countdown running opens the tip panel.
    Tap(engine::GameObject::Find("PPPaypalIcon"));
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPTipCash"});
}

TEST_F(StartSceneCash, AStoreWithoutAnyItemStillStarts) {
    // Emptied before the scene loads, so its cash objects find no item from their first frame on.
    facade->items.clear();
    StoreWalletStart(5);
    BootStart();
    display->Shot("start_no_items");
    ExpectCleanLog();
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    EXPECT_TRUE(Child(canvas, "CashTop/StartScortP/TimeLine")->activeSelf()) << "no target counts as not reached";
    EXPECT_TRUE(Child(canvas, "CashTop/LoopMailBar")->GetComponent<LoopMailBar>()->mails.empty());
    // The missing item is logged, yet not as an error, as the clean log check above still holds.
    EXPECT_TRUE(eng->log().contains("not find item index:0"));
    Tap(engine::GameObject::Find("PPPaypalIcon"));
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPTipCash"});
}

}  // namespace
