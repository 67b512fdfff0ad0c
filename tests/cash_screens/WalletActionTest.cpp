// Each wallet's one call to action: the state its label names decides what a tap does (a table of
// facts for every state), the wallets' buttons and rows shown with the facade's records and the
// countdown, and the rows' tips, which never promise what the lock or the conditions withhold.
#include <gtest/gtest.h>

#include "WalletFixture.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/wallet/AmazonPage.h"
#include "cash_screens/wallet/PayPalItem.h"
#include "cash_screens/wallet/PayPalPage.h"
#include "cash_screens/wallet/WalletAction.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"

namespace {

using cash_screens::WalletCta;
using cash_screens::WalletFacts;
using PPSDK::PPWidgetConfig;
using wallettest::WalletTest;

// The item carries no conditions. In the table below the number still unmet is given as a fact of
// its own, so it does not have to agree with the item.
KovNS::KovItem Priced(const std::string& currency, const std::string& name, float value) {
    return wallettest::Item(currency, name, value);
}

// The decision is a plain function from facts to action, tested without engine, facade or panels.
// The wallet tests further down check that the pages feed it the right facts.
TEST(WalletAction, EachStateSaysWhatATapDoes) {
    struct Case {
        const char* name;
        WalletFacts facts;
        WalletCta state;
        const char* label;
        bool interactable;
        int64_t amount;  // CashOut: what a tap sends, in cents
    };
    // A wallet that pays out its whole balance: no best item is set, and the first item's 25 is
    // only the threshold to reach.
    auto coin = [](int64_t cents, int unmet = 0) {
        WalletFacts f;
        f.currency = "coin";
        f.balance = engine::Cents(cents);
        f.first = Priced("coin", "PayPal25", 25);
        f.unmetConditions = unmet;
        return f;
    };
    // Takes the facts by value and hands back the edited copy, so each table row stays one
    // expression and cannot affect another.
    auto with = [](WalletFacts f, auto edit) {
        edit(f);
        return f;
    };
    // Both fields matter: the row with the countdown at zero sets only the first and is not
    // locked. 3600 seconds become the label's 01:00:00.
    auto locked = [](WalletFacts& f) {
        f.countdownRuns = true;
        f.leftSeconds = 3600;
    };
    // A gift card wallet sends one card, the best one allowed, and not the balance. Without a best
    // card one condition counts as unmet, yet at 700 cents the label still asks for the balance:
    // being below the first card is decided before the conditions.
    auto gift = [](int64_t cents, std::optional<KovNS::KovItem> best) {
        WalletFacts f;
        f.currency = "Amazon";
        f.balance = engine::Cents(cents);
        f.first = Priced("Amazon", "Amazon25", 25);
        f.best = std::move(best);
        f.unmetConditions = best ? 0 : 1;
        return f;
    };
    // The rows also fix which fact wins when several hold. A request on its way beats the lock, a
    // verdict beats the review flag, and a balance at the first item's value beats a running
    // countdown: 2500 cents against a price of 25 already cashes out. A review leaves the PayPal
    // button active but the gift card button disabled, because only the former has a panel to
    // open.
    const Case cases[] = {
        {"locked below the first item", with(coin(1000), locked), WalletCta::Locked, "Unlocks in 01:00:00", false, 0},
        {"the lock lifts at the first item's value", with(coin(2500), locked), WalletCta::CashOut, "Cash out $25.00", true,
         2500},
        {"the countdown at zero holds nothing", with(coin(1000), [](WalletFacts& f) { f.countdownRuns = true; }),
         WalletCta::NeedsBalance, "Cash out at $25.00", true, 0},
        {"below the first item", coin(1000), WalletCta::NeedsBalance, "Cash out at $25.00", true, 0},
        {"one condition short", coin(5794, 1), WalletCta::NeedsConditions, "Meet 1 condition to cash out", true, 0},
        {"two conditions short", coin(5794, 2), WalletCta::NeedsConditions, "Meet 2 conditions to cash out", true, 0},
        {"the whole balance", coin(5794), WalletCta::CashOut, "Cash out $57.94", true, 5794},
        {"on its way, even locked", with(coin(4250), [&](WalletFacts& f) { locked(f); f.onItsWay = true; }),
         WalletCta::InReview, "Request on its way", true, 0},
        {"in review", with(coin(0), [](WalletFacts& f) { f.inReview = true; }), WalletCta::InReview, "In review", true, 0},
        {"approved", with(coin(0), [](WalletFacts& f) { f.inReview = true; f.verdict = cash_screens::WalletVerdict{true, "", {}, "sub-1"}; }), WalletCta::Verdict,
         "Approved", true, 0},
        {"not approved", with(coin(0), [](WalletFacts& f) { f.verdict = cash_screens::WalletVerdict{false, "shared account", {}, "sub-1"}; }),
         WalletCta::Verdict, "Not approved", true, 0},
        {"no store item", WalletFacts{"coin", engine::Cents(5000), {}, 0, {}, false, 0, false, false, {}},
         WalletCta::Locked, "Nothing to redeem yet", false, 0},
        {"a gift card: the largest allowed", gift(5700, Priced("Amazon", "Amazon50", 50)), WalletCta::CashOut,
         "Redeem $50.00", true, 5000},
        {"a gift card short of conditions", gift(5700, std::nullopt), WalletCta::NeedsConditions,
         "Meet 1 condition to redeem", true, 0},
        {"a gift card below the first", gift(700, std::nullopt), WalletCta::NeedsBalance, "Redeem at $25.00", true, 0},
        {"a gift card in review has no panel to open", with(gift(0, std::nullopt), [](WalletFacts& f) { f.inReview = true; }),
         WalletCta::InReview, "In review", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cash_screens::WalletAction a = cash_screens::DecideWalletAction(c.facts);
        EXPECT_EQ(a.state, c.state);
        EXPECT_EQ(a.label, c.label);
        EXPECT_EQ(a.interactable, c.interactable);
        // Every state other than CashOut expects 0 here, so an amount left over in a state that
        // sends nothing would fail.
        EXPECT_EQ(a.amount.count(), c.amount);
    }
    EXPECT_EQ(cash_screens::ConditionCount(0), "0 conditions");
    EXPECT_EQ(cash_screens::ConditionCount(1), "1 condition");
    EXPECT_EQ(cash_screens::ConditionCount(2), "2 conditions");
}

// The two openers return the page inside the panel, whose button and label the tests read. Each
// call opens the panel anew, so a page from an earlier call must not be used once its panel has
// been closed.
class WalletActions : public WalletTest {
protected:
    // Returns null if the page is not found, so callers check it before they touch the button.
    PayPalPage* PayPal() {
        wallet = Open(PPWidgetConfig::PPWalletPanel);
        auto* go = Child(wallet, "Pager/Viewport/Content/Page1");
        return go ? go->GetComponent<PayPalPage>() : nullptr;
    }
    AmazonPage* Gift() {
        wallet = Open(PPWidgetConfig::PPAmazonPanel);
        auto* go = Child(wallet, "Pages/Page1");
        return go ? go->GetComponent<AmazonPage>() : nullptr;
    }
    engine::GameObject* wallet = nullptr;
};

TEST_F(WalletActions, ThePayPalButtonLeadsWhereItsLabelSays) {
    struct Case {
        const char* name;
        double startedHoursAgo;  // < 24: the countdown runs
        float balance;
        int activeDays;  // the first item asks for 3 here
        bool pending;    // a review is running
        const char* label;
        std::vector<std::string> opens;  // above the wallet
    };
    // The first item costs 100 here and asks for 3 active days. A start 3 hours ago leaves 21 of
    // the 24 hours, one 30 hours ago leaves none. 123.45 passes the price, so it lifts the lock
    // even at 3 hours, while 2 active days leave one condition short.
    const Case cases[] = {
        {"locked", 3, 42.5f, 3, false, "Unlocks in 21:00:00", {}},
        {"below the first item", 30, 42.5f, 3, false, "Cash out at $100.00", {"PPCashConditon"}},
        {"a condition short", 30, 123.45f, 2, false, "Meet 1 condition to cash out", {"PPCashConditon"}},
        {"the whole balance", 30, 123.45f, 3, false, "Cash out $123.45", {"PPCashOut"}},
        {"the lock lifted by the balance", 3, 123.45f, 3, false, "Cash out $123.45", {"PPCashOut"}},
        {"in review", 30, 0, 3, true, "In review", {"PPReviewProgress"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        // The facade's records are set after the restart and before the wallet opens, so each case
        // begins from the same store and changes only what its row names.
        facade->items["coin"][0].conditions = {{"active_day", 3, "", ">="}};
        facade->counts["active_day"] = c.activeDays;
        facade->cash["coin"] = c.balance;
        // The balance is 0 in this case, which alone would ask for more cash: the review record
        // has to come first.
        if (c.pending) facade->settled["coin"] = testsupport::InReviewRecord(2500);
        StoreWalletStart(c.startedHoursAgo);
        StartCountdown();
        CloseAll();
        PayPalPage* page = PayPal();
        ASSERT_NE(page, nullptr);
        // One frame lets the page bring its label and button up to date before they are read.
        eng->Step();
        EXPECT_EQ(page->activityText->text, c.label);
        // Locked is the one row that opens nothing, so an empty list stands for a disabled button
        // too. The tap is made all the same, to show that a disabled button does nothing.
        EXPECT_EQ(page->activityBtn->interactable, !c.opens.empty());
        Tap(page->activityBtn->gameObject());
        // The list runs from the bottom panel to the top one, so the wallet comes first and must
        // still be open beneath whatever the tap adds.
        std::vector<std::string> expected{"PPWalletPanel"};
        expected.insert(expected.end(), c.opens.begin(), c.opens.end());
        EXPECT_EQ(Panels(), expected);
        EXPECT_TRUE(Sent().empty()) << "the button opens the panels; the panels send";
    }
}

TEST_F(WalletActions, TheGiftCardButtonSendsTheCardItShows) {
    // The mail account is on record before the page opens, since the tap here is meant to send the
    // request at once.
    SetSetting(PPWidgetConfig::mailAccountKey, "ann.lee@example.com");
    facade->cash["coin"] = 500;  // not the gift cards' balance
    // 57.94 covers the 50 card, so the label and the request must both name that one. Had the page
    // read the other balance of 500, the amount would not be limited by this figure.
    facade->cash["Amazon"] = 57.94f;
    StoreWalletStart(30);
    StartCountdown();
    CloseAll();
    AmazonPage* page = Gift();
    ASSERT_NE(page, nullptr);
    eng->Step();
    EXPECT_EQ(page->activityText->text, "Redeem $50.00");
    Tap(page->activityBtn->gameObject());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].currency, "Amazon");
    // Ends the test if the request has no item, before the next line reads through it.
    ASSERT_TRUE(Sent()[0].item);
    EXPECT_EQ(Sent()[0].item->name, "Amazon50");
    // On its way: the button says so and sends nothing more.
    KovNS::PendingCashOut held = testsupport::OnItsWayRecord(5000);
    // The helper's record is made to match this wallet: currency, card and the key it is filed
    // under all name the gift card, as the page looks up its own currency.
    held.currency = "Amazon";
    held.itemName = "Amazon50";
    facade->pending["Amazon"] = held;
    eng->Step();
    EXPECT_EQ(page->activityText->text, "Request on its way");
    EXPECT_FALSE(page->activityBtn->interactable);
    // A second tap while the request is held must leave the count of sent requests at 1, or the
    // player could ask twice for one balance.
    Tap(page->activityBtn->gameObject());
    EXPECT_EQ(Sent().size(), 1u);
}

// The SDK's record decides, not the review time: an accepted cash-out is in review however long the
// operator takes (the server takes no second one before the verdict), then the wallet shows the
// verdict once, then its next call to action.
TEST_F(WalletActions, InReviewUntilTheVerdictThenTheVerdictThenTheNextCallToAction) {
    // Both balances lie above their first item, so that once a verdict has been seen each wallet
    // has a cash-out to go on to.
    facade->cash["coin"] = 123.45f;
    facade->cash["Amazon"] = 57.94f;
    // 100 hours is long past the 24 of the countdown, which keeps the lock out of every label
    // below.
    StoreWalletStart(100);
    StartCountdown();
    CloseAll();
    const int64_t now = engine::Clock::UnixSeconds();
    struct Case {
        const char* name;
        const char* currency;
        bool approved;
        int64_t returnedCents;
        const char* verdictLabel;
        std::vector<std::string> verdictOpens;  // above the wallet, after a tap on the verdict
        const char* next;
    };
    // A gift card's verdict opens an alert that must carry the reason and what came back, $50.00
    // for 5000 cents or nothing. A PayPal verdict opens the review panel instead.
    const Case cases[] = {
        {"gift card approved", "Amazon", true, 0, "Approved", {"Alert:Approved"}, "Redeem $50.00"},
        {"gift card not approved, returned", "Amazon", false, 5000, "Not approved",
         {"Alert:Not approved: shared account. $50.00 back in your balance"}, "Redeem $50.00"},
        {"gift card not approved, forfeited", "Amazon", false, 0, "Not approved",
         {"Alert:Not approved: shared account. Nothing went back to your balance"}, "Redeem $50.00"},
        {"PayPal approved", "coin", true, 0, "Approved", {"PPReviewProgress"}, "Cash out $123.45"},
        {"PayPal not approved", "coin", false, 2500, "Not approved", {"PPReviewProgress"}, "Cash out $123.45"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool gift = std::string(c.currency) == "Amazon";
        PayPalPage* paypal = nullptr;
        AmazonPage* card = nullptr;
        // Closes everything, opens the wallet again and returns the button's label. It also points
        // the page variable at the new page, and the tap further down relies on that: the earlier
        // page went with its closed panel.
        auto reopen = [&]() -> std::string {
            CloseAll();
            eng->Step(2);
            if (gift)
                card = Gift();
            else
                paypal = PayPal();
            eng->Step();
            if (gift ? !card : !paypal) return "no page";
            return gift ? card->activityText->text : paypal->activityText->text;
        };
        // A new id for each case is needed because a seen verdict is remembered per cash-out. With
        // one id for all, the second gift card verdict would count as seen and never show.
        const std::string id = "sub-" + std::to_string(++n);
        // Drops the record of the previous case, which may belong to the other currency.
        facade->settled.clear();
        facade->settled[c.currency] = testsupport::InReviewRecord(5000, now - 60, id);
        EXPECT_EQ(reopen(), "In review") << "just accepted";
        // Ten days on, well past the review time, and still no verdict.
        facade->settled[c.currency] = testsupport::InReviewRecord(5000, now - 10 * 86400, id);
        EXPECT_EQ(reopen(), "In review") << "no verdict yet";

        // Same id and same start as the record under review, so this is the verdict on that
        // cash-out and not a new one.
        KovNS::SettledCashOut decided = testsupport::InReviewRecord(5000, now - 10 * 86400, id);
        decided.verdict = c.approved ? KovNS::Verdict::Approved : KovNS::Verdict::Rejected;
        decided.reason = c.approved ? "" : "shared account";
        decided.returned = engine::Cents(c.returnedCents);
        // For a rejection the returned and the forfeited part add up to the 5000 sent: 2500 back
        // leaves 2500 forfeited. An approval forfeits nothing.
        decided.forfeited = engine::Cents(c.approved ? 0 : 5000 - c.returnedCents);
        decided.decidedAt = now - 30;
        facade->settled[c.currency] = decided;
        EXPECT_EQ(reopen(), c.verdictLabel);
        // Opening the wallet twice shows that looking at the label does not mark the verdict as
        // seen; the tap below does.
        EXPECT_EQ(reopen(), c.verdictLabel) << "shown until the player has seen it";
        engine::Button* btn = gift ? card->activityBtn.get() : paypal->activityBtn.get();
        EXPECT_TRUE(btn->interactable);
        Tap(btn->gameObject());
        std::vector<std::string> expected{gift ? "PPAmazonPanel" : "PPWalletPanel"};
        expected.insert(expected.end(), c.verdictOpens.begin(), c.verdictOpens.end());
        EXPECT_EQ(Panels(), expected);
        // The test leaves the facade's balances alone, so the next label is the same whether or
        // not the record says that money was returned.
        EXPECT_EQ(reopen(), c.next) << "seen: the next cash-out";
        EXPECT_TRUE(Sent().empty()) << "nothing sent by the taps";
    }
    // A later cash-out's verdict is shown again: what was seen is kept per cash-out.
    KovNS::SettledCashOut later = testsupport::InReviewRecord(5000, now - 60, "sub-later");
    later.verdict = KovNS::Verdict::Approved;
    facade->settled["Amazon"] = later;
    CloseAll();
    eng->Step(2);
    // This page stays open for the refusal below, where a changed record and one Step must be
    // enough to change its label.
    AmazonPage* page = Gift();
    eng->Step();
    EXPECT_EQ(page->activityText->text, "Approved");

    // A refusal leaves nothing under review and no verdict to show.
    KovNS::SettledCashOut refused = testsupport::InReviewRecord(5000, 0, "sub-refused");
    // A settled record exists, but it was not accepted. The wallet must look at that flag, since
    // the mere presence of a record would lock the player into a review that never ends.
    refused.accepted = false;
    refused.message = "price not reached";
    facade->settled["Amazon"] = refused;
    eng->Step();
    EXPECT_EQ(page->activityText->text, "Redeem $50.00");
}

TEST_F(WalletActions, ARowsTipNeverPromisesWhatTheLockOrTheConditionsWithhold) {
    // Only the second item gets conditions. With both counts at 1, short of 7 and 60, it has two
    // unmet, the number its tip must give later.
    facade->items["coin"][1].conditions = {{"active_day", 7, "", ">="}, {"cp_level", 60, "", ">="}};
    facade->counts = {{"active_day", 1}, {"cp_level", 1}};
    facade->cash["coin"] = 42.5f;
    StoreWalletStart(3);
    StartCountdown();
    CloseAll();
    Open(PPWidgetConfig::PPWalletPanel);
    // The wallet was opened last, so it is the last panel in the list.
    engine::GameObject* w = UIManager::Instance().GetAllPanel().back()->gameObject();
    eng->Step();
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/Item1/Tip"), "Unlocks in 21:00:00 or at $100.00");
    // The second row costs 300 but also names $100.00: the lock covers the whole wallet and lifts
    // at the first item's value, not at the row's own.
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/Item2/Tip"), "Unlocks in 21:00:00 or at $100.00");
    auto* row = Child(w, "Pager/Viewport/Content/Page1/Item1")->GetComponent<PayPalItem>();
    // A row's own button has to respect the lock as well, and answers with an alert.
    Tap(row->redeemBtn->gameObject());
    EXPECT_TRUE(PanelOpen("Alert:later please"));

    // The balance reaches the first item: the lock lifts, each tip says what is left.
    facade->cash["coin"] = 150;
    // The wallet stays open, so the rows must follow the new balance in the next frame. 150 lies
    // between the two prices: the first row has nothing left to wait for, while the second still
    // needs its 300 and both conditions.
    eng->Step();
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/Item1/Tip"), "when you collect $100 it can be redeem immediately");
    EXPECT_EQ(TextOf(w, "Pager/Viewport/Content/Page1/Item2/Tip"), "collect $300 and meet 2 conditions to redeem");
}

}  // namespace
