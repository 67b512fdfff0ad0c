// The start scene's tiles, the phone prize's reward list with its condition rows, the goods
// progress view and the rule text: their texts, countdowns and bars, and what a store without the
// items they name leaves them showing.
#include <gtest/gtest.h>

#include "WalletFixture.h"
#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPUtility.h"
#include "cash_screens/cashout/Cond_p.h"
#include "cash_screens/cashout/RulePanel.h"
#include "cash_screens/decor/StartScort_P.h"
#include "cash_screens/decor/TruthScort_P.h"
#include "cash_screens/rewards/WoodProgress_PP.h"
#include "platform/ui/widgets/Slider.h"

namespace {

using PPSDK::PPWidgetConfig;
using wallettest::WalletTest;

// The helpers here reach round the screens: one writes the count the video conditions read, the
// other reads back what a bar shows. A test sets up store, balance and countdown first and shows
// the tile last, so that the tile fills itself from the finished state.
class ProgressTiles : public WalletTest {
protected:
    // Writes the count straight to the settings and sends no event, so a test that wants a tile
    // already on screen to follow must send the event or refresh it itself.
    void Videos(int watched) { engine::Settings::SetInt("KOV_show_ad_number", watched); }
    // A missing child or a child without a slider gives -1. The fills expected here lie between 0
    // and 1, so a wrong path fails the comparison instead of passing for an empty bar.
    static float Fill(engine::GameObject* root, const std::string& path) {
        engine::GameObject* go = Child(root, path);
        auto* s = go ? go->GetComponent<engine::Slider>() : nullptr;
        return s ? s->value() : -1.0f;
    }
};

TEST_F(ProgressTiles, ThePayPalTileNamesTheTargetAndCountsDown) {
    // The countdown lasts 24 hours, so a start 2 hours ago leaves the 22h 00m 00s expected below.
    StoreWalletStart(2);
    StartCountdown();
    // The last check compares the whole list of open panels, so anything the start has opened must
    // be gone before the tap.
    CloseAll();
    engine::GameObject* tile = Show("PPPrefabs/PPStartScortP");
    eng->Step();
    EXPECT_EQ(TextOf(tile, "Tip"), "when you collect 100 it can be redeem immediately");
    EXPECT_TRUE(Child(tile, "TimeLine")->activeSelf());
    EXPECT_EQ(TextOf(tile, "TimeLine/Time"), "Time left:22h 00m 00s");
    // Enough frames to carry the label over one second boundary, from 22h 00m 00s to 21h 59m 59s.
    eng->Step(61);
    EXPECT_EQ(TextOf(tile, "TimeLine/Time"), "Time left:21h 59m 59s");
    // Sets the shared countdown to its end instead of stepping through 22 hours. The tile picks
    // the value up in the next frame, hence the Step before the label is read.
    GetCutDownTime::Instance()->leaveTime = 0;
    eng->Step();
    EXPECT_EQ(TextOf(tile, "TimeLine/Time"), "Collect to all");
    // A tap with the balance short and the countdown at its end opens the wallet.
    Tap(tile);
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPWalletPanel"});
}

TEST_F(ProgressTiles, ThePayPalTileHidesItsCountdownForGoodOnceATargetIsReachedOrPending) {
    struct Case {
        const char* name;
        float balance;
        bool pending;
    };
    for (const Case c : {Case{"target reached", 100, false}, Case{"request pending", 0, true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh start, so the end state the first case leaves on its tile and in
        // the facade cannot make the second one pass.
        Stop();
        Start(true);
        StoreWalletStart(2);
        // 100 is exactly the target the tile names, so reaching it counts without going over. The
        // second case keeps the balance at 0, which leaves the review record as the sole reason
        // for hiding the countdown.
        facade->cash["coin"] = c.balance;
        if (c.pending) facade->settled["coin"] = testsupport::InReviewRecord(300);
        StartCountdown();
        CloseAll();
        engine::GameObject* tile = Show("PPPrefabs/PPStartScortP");
        // More than a second of frames: a tick of the countdown that switched the line on again
        // would show up here.
        eng->Step(90);
        EXPECT_FALSE(Child(tile, "TimeLine")->activeSelf());
        // The flag is what makes the tap go to the wallet: about 22 hours are still left, and
        // without it the same tap would open the tip panel, as the next test shows.
        EXPECT_TRUE(tile->GetComponent<StartScort_P>()->timeOver);
        Tap(tile);
        EXPECT_TRUE(PanelOpen("PPWalletPanel"));
    }
}

TEST_F(ProgressTiles, ThePayPalTileWithTheCountdownRunningOpensTheTipPanel) {
    StoreWalletStart(2);
    StartCountdown();
    CloseAll();
    // Nothing has ended the countdown here and no target is reached, so the tap stops at the tip
    // panel and the wallet stays closed.
    Tap(Show("PPPrefabs/PPStartScortP"));
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPTipCash"});
}

TEST_F(ProgressTiles, TheGiftCardTileNamesTheFirstCardAndCountsDown) {
    // 23.5 of the 24 hours have gone, which leaves the half hour the tile shows.
    StoreWalletStart(23.5);
    StartCountdown();
    CloseAll();
    engine::GameObject* tile = Show("PPPrefabs/PPStartScortA");
    EXPECT_EQ(TextOf(tile, "Condition"), "Collect $25 to redeem $25 Amazon Card");
    EXPECT_EQ(TextOf(tile, "Time"), "Redeem in:00h 30m 00s");
    Tap(tile);
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPAmazonPanel"});
}

TEST_F(ProgressTiles, ThePhonePrizeTileShowsWatchedVideosAgainstTheTarget) {
    struct Case {
        int target, watched;
        const char* text;
        float fill;
    };
    // The count is capped at the target: 12 of 10 reads 10/10 with a full bar, while 7 of 10 fills
    // 0.7. The last row would divide by zero if the fill were plainly watched over target.
    const Case cases[] = {
        {10, 7, "7/10", 0.7f},
        {10, 12, "10/10", 1.0f},
        {10, 10, "10/10", 1.0f},
        {10, 0, "0/10", 0.0f},
        {0, 0, "0/0", 1.0f},  // a target of 0 is met
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Replaces the whole list for the prize with one item and one condition. It has to happen
        // before Show, as the tile's texts are read right after it.
        facade->items["iPhone12Pro"] = {wallettest::Item("iPhone12Pro", "iPhone12Pro", 100, {{"show_ad_number", c.target, "", ">="}})};
        Videos(c.watched);
        engine::GameObject* tile = Show("PPPrefabs/PPTruthScort");
        EXPECT_EQ(TextOf(tile, "Progress"), c.text);
        EXPECT_NEAR(Fill(tile, "Bar"), c.fill, 1e-5f);
        EXPECT_EQ(TextOf(tile, "Condition"),
                  "Receive <color=#FF8A01>" + std::to_string(c.target) + "</color> video rewards to redeem iphone 12 pro");
        // The old tile goes and a frame passes before the item and the count change, so each case
        // reads a tile of its own.
        engine::GameObject::Destroy(tile);
        eng->Step();
    }
}

TEST_F(ProgressTiles, ThePhonePrizeTileRefreshesAfterARewardedVideo) {
    Videos(3);
    engine::GameObject* tile = Show("PPPrefabs/PPTruthScort");
    EXPECT_EQ(TextOf(tile, "Progress"), "3/10");
    Videos(4);
    PPSDK::ADEventBase ev;
    // The text is checked with no Step in between, so the tile has to refresh inside the event
    // call and not in a later frame.
    GI::EventCtrl()->SendEvent(ev);
    EXPECT_EQ(TextOf(tile, "Progress"), "4/10");
    Tap(Child(tile, "List"));
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPTruthRewardList"});
}

TEST_F(ProgressTiles, AStoreWithoutTheNamedItemsLeavesTheTilesAsTheyAre) {
    facade->items.clear();
    StartCountdown();
    CloseAll();
    engine::GameObject* p = Show("PPPrefabs/PPStartScortP");
    engine::GameObject* a = Show("PPPrefabs/PPStartScortA");
    engine::GameObject* t = Show("PPPrefabs/PPTruthScort");
    eng->Step(5);
    // The missing item is logged, but not as an error: the last check of this test wants the error
    // list empty.
    EXPECT_TRUE(eng->log().contains("not find item index:0"));
    EXPECT_EQ(TextOf(p, "Tip"), "Collect cash to redeem");
    EXPECT_TRUE(Child(p, "TimeLine")->activeSelf()) << "no target: not reached, the countdown shows";
    EXPECT_EQ(TextOf(a, "Condition"), "Collect gift-card cash to redeem an Amazon Card");
    EXPECT_EQ(TextOf(t, "Progress"), "0/0");
    // The empty bar tells the prefab's own 0/0 from a computed one: a real target of 0 counts as
    // met and would fill the bar to 1.
    EXPECT_NEAR(Fill(t, "Bar"), 0.0f, 1e-5f);
    // A prize item without conditions changes nothing either.
    facade->items["iPhone12Pro"] = {wallettest::Item("iPhone12Pro", "iPhone12Pro", 100)};
    // Now the item is found but its condition list is empty, so a refresh that took the first
    // condition unchecked would read past the end.
    t->GetComponent<TruthScort_P>()->Refresh();
    EXPECT_EQ(TextOf(t, "Progress"), "0/0");
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(ProgressTiles, TheRewardListShowsARowPerConditionAndNeverRedeems) {
    // Two rows share a condition name but not a target. With 30 videos watched the first shows
    // 30/120, a fill of 0.25, and the last is capped at 5/5, so each row must use its own target.
    facade->items["iPhone12Pro"] = {wallettest::Item("iPhone12Pro", "iPhone12Pro", 100,
                                                     {{"show_ad_number", 120, "", ">="},
                                                      {"active_day", 10, "", ">="},
                                                      {"cp_level", 0, "", ">="},
                                                      {"show_ad_number", 5, "", ">="}})};
    Videos(30);
    engine::GameObject* list = Open(PPWidgetConfig::PPTruthRewardList);
    engine::GameObject* rows = Child(list, "Conditions");
    // Stops the test on a wrong count, because the row lookups below take their children by index.
    ASSERT_EQ(rows->transform().childCount(), 4);
    auto row = [&](int i) { return rows->transform().GetChild(i)->gameObject(); };
    EXPECT_EQ(TextOf(row(0), "Content"), "Receive 120 video rewards");
    EXPECT_EQ(TextOf(row(0), "Progress"), "30/120");
    EXPECT_NEAR(Fill(row(0), "Bar"), 0.25f, 1e-5f);
    EXPECT_EQ(TextOf(row(1), "Content"), "Continuous login 10 days");
    EXPECT_EQ(TextOf(row(2), "Content"), "Complete 0 puzzles");
    EXPECT_EQ(TextOf(row(2), "Progress"), "0/0");
    EXPECT_NEAR(Fill(row(2), "Bar"), 1.0f, 1e-5f);
    // A fourth row shows its progress but keeps the row template's text.
    EXPECT_EQ(TextOf(row(3), "Progress"), "5/5");
    EXPECT_EQ(TextOf(row(3), "Content"), "Receive video rewards");
    // 30 of 120 videos leaves the first condition unmet, so the tap may end only in the alert.
    Tap(Child(list, "Redeem"));
    EXPECT_TRUE(PanelOpen("Alert:Condition not met"));
    Tap(Child(list, "Close"));
    EXPECT_FALSE(PanelOpen("PPTruthRewardList"));
}

TEST_F(ProgressTiles, TheGoodsProgressViewShowsCashAgainstItsTarget) {
    int closed = 0;
    // The callback belongs to the Get button: the count must be 1 after the tap, which also
    // catches a view that calls back twice.
    PPSDK::PPUtility::ShowProgressView({{"id", "7"}, {"name", "Teapot"}}, [&] { ++closed; });
    eng->Step();
    engine::GameObject* view = Child(UIManager::Instance().MainCanvas(), "PPTruthProgress");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(view, "Title"), "Teapot Puzzles * 0");
    EXPECT_EQ(TextOf(view, "Progress"), "0.00/0");
    EXPECT_NEAR(Fill(view, "Bar"), 1.0f, 1e-5f) << "a target of 0 is met";
    EXPECT_EQ(TextOf(view, "Desc"), "Collect 0 puzzles of Teapot to redeem");
    Tap(Child(view, "Get"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(UIManager::Instance().MainCanvas()->FindChild("PPTruthProgress"), nullptr);
}

TEST_F(ProgressTiles, TheRuleTextBreaksLinesAtWrittenBackslashN) {
    engine::GameObject* panel = Show("PPPrefabs/PPRulePanel");
    auto* rule = panel->GetComponent<RulePanel>();
    // In the C++ literal the doubled backslash stands for one, so the panel receives a backslash
    // followed by the letter n, two characters, and must turn each pair into a real line break.
    rule->SetContent("Collect cash.\\nRedeem it.\\nWait for the review.");
    EXPECT_EQ(TextOf(panel, "Scroll/Viewport/Content/Text"), "Collect cash.\nRedeem it.\nWait for the review.");
    const float height = GameUtility::UI::GetHeight(Child(panel, "Scroll/Viewport/Content"));
    // The scrolled content has to grow with its text, or the last lines could not be reached. The
    // lower bound after it rules out both heights agreeing on a collapsed text.
    EXPECT_NEAR(height, rule->contentText->preferredHeight(), 0.5f);
    EXPECT_GT(height, 100.0f) << "three lines";
    Tap(Child(panel, "Close"));
    EXPECT_EQ(UIManager::Instance().MainCanvas()->FindChild("PPRulePanel"), nullptr);
}

}  // namespace

namespace {

// The tile keeps its promise only while nothing but the balance stands between the player and the
// item: with a condition still unmet it names what is left instead.
TEST(StartTileTip, PromisesImmediatelyOnlyWithNoConditionShort) {
    // TipFor is static and takes the number of unmet conditions as given, so no engine or tile is
    // needed. The price is in cents: 10000 appears in the tip as 100.
    PPSDK::KovItem item;
    item.name = "PayPal100";
    item.price = engine::Cents(10000);
    const std::pair<int, const char*> cases[] = {
        {0, "when you collect 100 it can be redeem immediately"},
        {1, "collect 100 and meet 1 condition to redeem"},
        {2, "collect 100 and meet 2 conditions to redeem"},
    };
    for (const auto& [unmet, tip] : cases) EXPECT_EQ(StartScort_P::TipFor(item, unmet), tip) << unmet;
}

}  // namespace
