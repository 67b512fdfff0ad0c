// The balance counters and the redeem items of both wallets: where a tap leads, what an item
// shows, and the cash-out submission (what is stored before, after an answer, and what is never
// sent twice).
#include <gtest/gtest.h>

#include <functional>

#include "WalletFixture.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/wallet/AmazonItem.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "cash_screens/wallet/PPAmazonIcon.h"
#include "cash_screens/wallet/PPPaypalIcon.h"
#include "cash_screens/wallet/PayPalItem.h"
#include "framework/scenes/EventLoop.h"
#include "redeem_sdk/KovCallbackManager.h"
#include "platform/ui/widgets/Button.h"

namespace {

using PPSDK::PPWidgetConfig;
using wallettest::WalletTest;

// Adds to the wallet fixture what the item tests share: opening either wallet and picking an item
// by number, binding a mail, and recording the currencies announced on the scene. Most tests
// follow one order: set the stored start, balances and SDK records, start the countdown, close
// whatever it opened by itself, then open a wallet and tap. The request then waits in Sent() until
// the test answers it through its success or fail callback.
class WalletItems : public WalletTest {
protected:
    // The PayPal wallet's first item (store item 0, $100) and the gift-card wallet's first ($25).
    PayPalItem* PayPal(int n = 1) {
        // Kept in the fixture so that a test can look up sibling items in the same open wallet. It
        // is replaced at each opening and is stale once the panel is closed.
        wallet = Open(PPWidgetConfig::PPWalletPanel);
        // Items 1 and 2 sit on the first page and later ones on the second, yet the item number
        // runs on across pages: n = 3 gives Page2/Item3.
        auto* go = Child(wallet, "Pager/Viewport/Content/Page" + std::to_string(n < 3 ? 1 : 2) + "/Item" + std::to_string(n));
        return go ? go->GetComponent<PayPalItem>() : nullptr;
    }
    AmazonItem* Gift(int n = 1) {
        wallet = Open(PPWidgetConfig::PPAmazonPanel);
        // Unlike the PayPal wallet, the cards looked up here are all taken from the first page.
        auto* go = Child(wallet, "Pages/Page1/Item" + std::to_string(n));
        return go ? go->GetComponent<AmazonItem>() : nullptr;
    }
    // Writes the setting directly, without the bind panel. Stop and Start begin with fresh
    // settings, so a table row that needs a mail binds it again after them.
    void Bind(const std::string& mail = "ann.lee@example.com") { SetSetting(PPWidgetConfig::mailAccountKey, mail); }
    // Currencies announced on the scene.
    std::vector<std::string> refreshes;
    void Watch() {
        // The cast relies on the registration below, which is for RefreshCashProgress alone.
        // Registering this handler for another event type would make the cast invalid.
        handler = Vorelle::EventHandler::Bind(this, "Watch", [this](Vorelle::BaseEvent& e) {
            refreshes.push_back(static_cast<PPSDK::PPDLREvent::RefreshCashProgress&>(e).currency);
        });
        GI::EventCtrl()->AddEvent<PPSDK::PPDLREvent::RefreshCashProgress>(handler);
    }
    Vorelle::EventHandler handler;
    engine::GameObject* wallet = nullptr;
};

TEST_F(WalletItems, ThePayPalCounterLeadsToTheTipPanelTheWalletOrItsChosenWallet) {
    struct Case {
        const char* name;
        float balance;
        bool pending;
        double startedHoursAgo;
        bool noTarget;
        const char* opens;
    };
    // The target is the first coin item's value, $100, and reaching it exactly is enough. A
    // pending request leads to the wallet even with a balance of 0 and the countdown running.
    // Without coin items there is no target, so even $1000 counts as short.
    const Case cases[] = {
        {"short, countdown running", 40, false, 1, false, "PPTipCash"},
        {"short, countdown over", 40, false, 30, false, "PPWalletPanel"},  // walletObj of the template
        {"target reached", 100, false, 1, false, "PPWalletPanel"},
        {"request pending", 0, true, 1, false, "PPWalletPanel"},
        {"no cash-out target configured", 1000, false, 1, true, "PPTipCash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        StoreWalletStart(c.startedHoursAgo);
        facade->cash["coin"] = c.balance;
        // Must come before the counter is created and tapped, and after Start, which stocks the
        // items anew.
        if (c.noTarget) facade->items.erase("coin");
        if (c.pending) facade->settled["coin"] = testsupport::InReviewRecord(1200);
        StartCountdown();
        // Starting the countdown can open the tip panel or the cash-out prompt by itself. Closing
        // them leaves the tap as the sole source of what Panels() lists.
        CloseAll();
        // Show places the counter straight under the canvas, not through the panel manager, so it
        // does not appear in Panels() itself.
        engine::GameObject* counter = Show("PPPrefabs/PPPaypalCounter");
        ASSERT_EQ(counter->name(), "PPPaypalIcon") << "the collect panel's fly-in finds it by name";
        Tap(counter);
        EXPECT_EQ(Panels(), std::vector<std::string>{c.opens});
        EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
    }
}

TEST_F(WalletItems, CountersShowTheirBalanceAndFollowBookings) {
    facade->cash["coin"] = 12.5f;
    facade->cash["Amazon"] = 3;
    engine::GameObject* pp = Show("PPPrefabs/PPPaypalCounter");
    engine::GameObject* am = Show("PPPrefabs/PPAmazonCounter");
    EXPECT_EQ(am->name(), "PPAmazonIcon");
    EXPECT_EQ(TextOf(pp, "Amount"), "$12.50");
    EXPECT_EQ(TextOf(am, "Amount"), "$3.00");
    // Changing the facade's balance announces nothing; the event does. The text is checked with no
    // frame in between, so the counter has to update inside SendEvent.
    facade->cash["coin"] = 13.75f;
    PPSDK::PPDLREvent::RefreshCashProgress ev("coin");
    GI::EventCtrl()->SendEvent(ev);
    EXPECT_EQ(TextOf(pp, "Amount"), "$13.75");
    Tap(am);
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPAmazonPanel"});
}

TEST_F(WalletItems, TheGiftCardCounterStartsTheWalletClockOnlyWhenNothingDid) {
    Show("PPPrefabs/PPAmazonCounter");
    // The start is written after the counter's time request is answered, so the setting cannot be
    // checked before the request has ended.
    Settle(Child(UIManager::Instance().MainCanvas(), "PPAmazonIcon")->GetComponent<PPAmazonIcon>());
    EXPECT_EQ(Setting(PPWidgetConfig::startWalletDateKey), "2026-03-14T12:00:00.0000000Z");
    Restart();
    // A date four days before the fixture's clock: an overwritten start would read as 14 March and
    // be noticed.
    SetSetting(PPWidgetConfig::startWalletDateKey, "2026-03-10T08:00:00.0000000Z");
    Show("PPPrefabs/PPAmazonCounter");
    // Gives a write that must not happen thirty frames in which to show itself.
    eng->Step(30);
    EXPECT_EQ(Setting(PPWidgetConfig::startWalletDateKey), "2026-03-10T08:00:00.0000000Z");
}

// Both ask the time server on a first start; whichever answer comes first, the countdown's own
// start (and with it the first tip) is not pre-empted by the counter's.
TEST_F(WalletItems, TheGiftCardCounterLeavesTheStartToARunningCountdown) {
    // Show runs a frame, so the counter has a head start on the countdown. That is the order in
    // which its answer could take the first start away.
    Show("PPPrefabs/PPAmazonCounter");
    auto* counter = Child(UIManager::Instance().MainCanvas(), "PPAmazonIcon")->GetComponent<PPAmazonIcon>();
    GetCutDownTime* c = StartCountdown();
    Settle(counter);
    EXPECT_EQ(Setting(PPWidgetConfig::startWalletDateKey), "2026-03-14T12:00:00.0000000Z");
    EXPECT_EQ(c->leaveTime, 86400);
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPTipCash"}) << "the first start shows the wallet tip";
}

TEST_F(WalletItems, PayPalItemsShowTheirStoreItemAndTheRedeemedMark) {
    // The mark must be stored before the wallet opens, since the item looks for it as it comes up.
    // The key is built from the store item's name, and the value is its price in whole dollars.
    SetSetting("paypal_PayPal300_key", "300");
    PayPalItem* first = PayPal(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TextOf(first->gameObject(), "Value"), "$100");
    EXPECT_EQ(TextOf(first->gameObject(), "Tip"), "when you collect $100 it can be redeem immediately");
    EXPECT_FALSE(Child(first->gameObject(), "Done")->activeSelf());
    EXPECT_TRUE(first->redeemBtn->interactable);
    // Looked up in the wallet that PayPal(1) opened. Calling PayPal(2) would go through the panel
    // manager again.
    auto* second = Child(wallet, "Pager/Viewport/Content/Page1/Item2")->GetComponent<PayPalItem>();
    EXPECT_EQ(second->overStr, "300");
    EXPECT_TRUE(Child(second->gameObject(), "Done")->activeSelf());
    EXPECT_FALSE(second->redeemBtn->interactable);
}

TEST_F(WalletItems, AnItemBeyondTheStoreListStaysInertAndAMissingListShowsNothing) {
    // Item n takes store entry n - 1, so with two entries left the third item asks for index 2 and
    // finds nothing.
    facade->items["coin"].resize(2);
    PayPalItem* third = PayPal(3);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->item);
    EXPECT_TRUE(eng->log().contains("设置的金额不存在"));
    EXPECT_EQ(TextOf(third->gameObject(), "Value"), "$0") << "template text kept";
    Tap(third->redeemBtn->gameObject());
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPWalletPanel"}) << "a tap does nothing";

    CloseAll();
    // A currency with no list at all is a different case from a list that is too short, so the
    // gift-card wallet is tried with the whole map empty.
    facade->items.clear();
    AmazonItem* gift = Gift(1);
    ASSERT_NE(gift, nullptr);
    EXPECT_FALSE(gift->item);
    Tap(gift->redeemBtn->gameObject());
    EXPECT_EQ(Panels(), std::vector<std::string>{"PPAmazonPanel"});
    // Neither case may be logged as an error: the message about the missing amount has to stay
    // below that level.
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(WalletItems, ARedeemTapLeadsWhereTheItemsStateSays) {
    struct Case {
        const char* name;
        double startedHoursAgo;  // < 24: the countdown runs
        bool pending;
        float balance;
        bool mail;
        std::vector<std::string> opens;  // above the wallet
        size_t sends;
    };
    // With a first item of $100, a balance of $50 is stopped by the countdown at 1 hour and by the
    // conditions at 30 hours. At $150 the item is redeemable, so a missing mail is the next thing
    // that can stop it. The expected sends show that a tap which leads to a panel or toast submits
    // nothing.
    const Case cases[] = {
        {"countdown running", 1, false, 50, true, {"Alert:later please"}, 0},
        // The lock lifts at the first item's value, as the cash-out prompt opens by itself then.
        {"countdown running, first item reached", 1, false, 150, true, {}, 1},
        {"conditions not met", 30, false, 50, true, {"PPCashConditon"}, 0},
        {"no mail bound", 30, false, 150, false, {"PPBindMail"}, 0},
        {"redeemable", 30, false, 150, true, {}, 1},
        // Under review it gets through the countdown to the review, and sends nothing.
        {"under review", 1, true, 150, true, {"PPReviewProgress"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        // The start, balance, mail and record are all in place before the countdown and the wallet
        // exist, as both read them when they come up.
        StoreWalletStart(c.startedHoursAgo);
        facade->cash["coin"] = c.balance;
        if (c.mail) Bind();
        if (c.pending) facade->settled["coin"] = testsupport::InReviewRecord(100);
        StartCountdown();
        // At $150, or after 30 hours, the countdown may have opened its cash-out prompt, which
        // would otherwise lie among the expected panels.
        CloseAll();
        PayPalItem* item = PayPal(1);
        Tap(item->redeemBtn->gameObject());
        // Panels() lists the oldest first, so the wallet leads and whatever the tap opened follows
        // it.
        std::vector<std::string> expected{"PPWalletPanel"};
        expected.insert(expected.end(), c.opens.begin(), c.opens.end());
        EXPECT_EQ(Panels(), expected);
        EXPECT_EQ(Sent().size(), c.sends);
    }
}

TEST_F(WalletItems, APayPalItemSendsItsValueNotTheBalanceStoresItFirstAndMarksTheItemOnAcceptance) {
    StoreWalletStart(30);
    // Deliberately not a round amount and above the item's price: sending the balance would show
    // up as something other than the 10000 cents checked below.
    facade->cash["coin"] = 123.456f;
    Bind();
    StartCountdown();
    CloseAll();
    Watch();
    PayPalItem* item = PayPal(1);
    // Called directly, past the button, so the item itself has to drop the second call while its
    // first request is unanswered.
    item->CashOutReview();
    item->CashOutReview();  // a second tap while the request is on its way
    ASSERT_EQ(Sent().size(), 1u) << "the balance is never sent twice";
    EXPECT_EQ(Sent()[0].email, "ann.lee@example.com");
    EXPECT_EQ(Sent()[0].account, "ann.lee@example.com");
    EXPECT_EQ(Sent()[0].currency, "coin");
    ASSERT_TRUE(Sent()[0].item) << "the item, not the whole balance";
    EXPECT_EQ(Sent()[0].item->name, "PayPal100");
    EXPECT_EQ(Sent()[0].item->price, engine::Cents(10000));
    // The request is still open here because the facade holds the callbacks until the test calls
    // one of them.
    EXPECT_TRUE(item->submitting());
    EXPECT_FALSE(eng->log().contains("ann.lee@example.com")) << "the mail is masked in the log";
    EXPECT_TRUE(eng->log().contains("a***@e***.com"));

    // The callback ends the request. The redeemed mark, the refresh event and the success panel
    // all follow from it and not from the tap.
    Sent()[0].success("review-1", 1773489600);
    eng->Step();
    EXPECT_FALSE(item->submitting());
    EXPECT_EQ(Setting("paypal_PayPal100_key"), "100");
    EXPECT_EQ(refreshes, std::vector<std::string>{"Amazon"});
    EXPECT_TRUE(PanelOpen("PPCashOutSuccess"));
}

TEST_F(WalletItems, ARefusedCashOutClearsThePendingAmountAndTellsThePlayer) {
    StoreWalletStart(30);
    facade->cash["coin"] = 150;
    Bind();
    StartCountdown();
    CloseAll();
    PayPalItem* item = PayPal(1);
    item->CashOutReview();
    ASSERT_EQ(Sent().size(), 1u);
    // The wallet is closed before the answer comes: the answer still settles the amount.
    CloseAll();
    // Lets the closed wallet finish going away before the answer arrives. The item pointer must
    // not be used after this point.
    eng->Step();
    Sent()[0].fail(-1, "review is not pass right now.");
    // The mark that makes an item look redeemed must stay empty, or the refused item could not be
    // redeemed again.
    EXPECT_EQ(Setting("paypal_PayPal100_key"), "");
    // The toast is the fixed words "Submit Fail " followed by the SDK's message. It has to appear
    // although the wallet that sent the request is gone.
    EXPECT_EQ(Panels(), std::vector<std::string>{"Alert:Submit Fail review is not pass right now."});
}

TEST_F(WalletItems, AnItemSendsNothingWhileTheSdkIsClosedOrStillHoldsARequest) {
    struct Case {
        const char* name;
        bool gift;
        bool closed;      // the redeem SDK is not open
        bool sdkPending;  // the SDK still holds an unanswered cash-out
        std::vector<std::string> opens;
    };
    // Built from the flow's own constants, so a change of wording does not break the test while a
    // different toast does.
    const std::string notOpen = std::string("Alert:") + cashout::CashOutRequest::kNotOpen;
    const Case cases[] = {
        {"PayPal, closed", false, true, false, {notOpen}},
        {"gift card, closed", true, true, false, {notOpen}},
        {"PayPal, request held", false, false, true, {"PPReviewProgress"}},
        // The review panel is the PayPal cash's: a gift card's request on its way is a toast.
        {"gift card, request held", true, false, true, {std::string("Alert:") + cashout::CashOutRequest::kOnItsWay}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        // A bound mail and balances above both first items, $150 against $100 and $50 against $25,
        // leave the SDK's state as the one thing that can stop the request.
        Bind();
        facade->cash["coin"] = 150;
        facade->cash["Amazon"] = 50;
        const std::string currency = c.gift ? "Amazon" : "coin";
        if (c.sdkPending) {
            KovNS::PendingCashOut held = testsupport::OnItsWayRecord(9000);
            // The helper makes a record without knowing the wallet. Its currency has to match the
            // key it is stored under, or the record would contradict itself.
            held.currency = currency;
            facade->pending[currency] = held;
        }
        engine::GameObject* panel = nullptr;
        engine::Component* item = nullptr;
        if (c.gift) {
            AmazonItem* g = Gift(1);
            panel = wallet;
            item = g;
            // The SDK closes after the wallet is open, so the check has to happen at the moment of
            // the cash-out and not just when the panel comes up.
            if (c.closed) facade->status = KovNS::KovStatus::KOV_CLOSE;
            // Called directly because a held card disables the row's button, and a tap would then
            // never reach the check under test.
            g->CashOutReview();
        } else {
            PayPalItem* pp = PayPal(1);
            panel = wallet;
            item = pp;
            if (c.closed) facade->status = KovNS::KovStatus::KOV_CLOSE;
            pp->CashOutReview();
        }
        ASSERT_NE(item, nullptr);
        eng->Step();
        EXPECT_TRUE(Sent().empty());
        // The wallet's own name comes first, as the two kinds of item live in different panels.
        std::vector<std::string> expected{panel->name()};
        expected.insert(expected.end(), c.opens.begin(), c.opens.end());
        EXPECT_EQ(Panels(), expected);
    }
}

TEST_F(WalletItems, AnItemsRequestEndsAsItsAnswerSaysEvenWithTheWalletClosed) {
    struct Case {
        const char* name;
        bool gift;
        long code;  // the failure the SDK reports; 0: accepted
        const char* toast;
        const char* markAfter;  // of the PayPal item
    };
    // Accepted requests raise no toast here, because the wallet is closed. Refusals name the
    // reason, and an unknown outcome says that the request is still on its way, since it may yet
    // be accepted. The PayPal mark appears for a definite acceptance and for nothing else.
    const Case cases[] = {
        {"PayPal accepted", false, 0, nullptr, "100"},
        {"PayPal unknown", false, KovNS::KovCallbackManager::REVIEW_UNKNOWN, cashout::CashOutRequest::kOnItsWay, ""},
        {"gift card accepted", true, 0, nullptr, ""},
        {"gift card refused", true, KovNS::KovCallbackManager::REVIEW_REFUSED, "Submit Fail no", ""},
        {"gift card unknown", true, KovNS::KovCallbackManager::REVIEW_UNKNOWN, cashout::CashOutRequest::kOnItsWay, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        StoreWalletStart(30);
        facade->cash["coin"] = 150;
        facade->cash["Amazon"] = 50;
        Bind();
        StartCountdown();
        CloseAll();
        // The list belongs to the fixture and survives Stop and Start, so the events of the row
        // before have to be dropped by hand.
        refreshes.clear();
        Watch();
        if (c.gift) {
            Gift(1)->CashOutReview();
        } else {
            PayPal(1)->CashOutReview();
        }
        ASSERT_EQ(Sent().size(), 1u);
        // Closing the wallet and running a frame before the answer means that the request must
        // finish without its item.
        CloseAll();
        eng->Step();
        if (c.code == 0) {
            Sent()[0].success("review-9", 1773489600);
        } else {
            const std::string currency = c.gift ? "Amazon" : "coin";
            // After an unknown outcome the SDK goes on holding the request. The record must be in
            // the facade before fail is called, so that the flow finds that state when it handles
            // the answer.
            if (c.code == KovNS::KovCallbackManager::REVIEW_UNKNOWN)
                {
                    KovNS::PendingCashOut held = testsupport::OnItsWayRecord(2500, "sub-9");
                    held.currency = currency;
                    held.itemName = "Item";
                    facade->pending[currency] = held;
                }
            Sent()[0].fail(c.code, "no");
        }
        eng->Step();
        EXPECT_EQ(Setting("paypal_PayPal100_key"), c.markAfter);
        // Gift cards are never marked as redeemed, whatever the answer, so this key stays empty in
        // every row.
        EXPECT_EQ(Setting("paypal_Amazon25_key"), "");
        std::vector<std::string> toasts;
        for (const std::string& p : Panels())
            if (p.rfind("Alert:", 0) == 0) toasts.push_back(p.substr(6));
        EXPECT_EQ(toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{})
            << "an acceptance is shown only by a screen still open";
        // An acceptance announces exactly one refresh, and it carries "Amazon" for either kind of
        // item. A refusal or an unknown outcome announces none.
        EXPECT_EQ(refreshes, c.code == 0 ? std::vector<std::string>{"Amazon"} : std::vector<std::string>{});
    }
}

TEST_F(WalletItems, TheGiftCardItemSendsItsCardFromTheGiftCardBalanceAndMarksNothing) {
    StoreWalletStart(30);
    // The two balances pull apart on purpose: $30 covers the $25 card, while the $40 of coin would
    // not cover the first PayPal item.
    facade->cash["coin"] = 40;
    facade->cash["Amazon"] = 30;
    Bind();
    StartCountdown();
    CloseAll();
    Watch();
    AmazonItem* gift = Gift(1);
    // The card's label has a space after the dollar sign, unlike the PayPal item's "$100".
    EXPECT_EQ(TextOf(gift->gameObject(), "Value"), "$ 25");
    Tap(gift->redeemBtn->gameObject());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].currency, "Amazon");
    ASSERT_TRUE(Sent()[0].item);
    EXPECT_EQ(Sent()[0].item->name, "Amazon25");
    Sent()[0].success("review-2", 0);
    eng->Step();
    EXPECT_EQ(refreshes, std::vector<std::string>{"Amazon"});
    // A card's acceptance is shown as a toast. The success panel belongs to the PayPal cash, so it
    // must stay closed.
    EXPECT_TRUE(PanelOpen("Alert:Submit success"));
    EXPECT_FALSE(PanelOpen("PPCashOutSuccess"));
    EXPECT_EQ(Setting("paypal_Amazon25_key"), "");
}

// The log says what happened to a cash-out: "asked" at the tap, "sent for review" only once the
// SDK's checks let it go (never for a refusal before sending), then its answer.
TEST_F(WalletItems, TheCashOutLogSaysSentForReviewOnlyOnceTheRequestLeft) {
    using C = KovNS::ReviewCodes;
    struct Case {
        const char* name;
        bool atOnce;  // the SDK answers before the send returns
        long code;    // its failure; 0: accepted
        bool sent;
        const char* answer;  // the answer's line
    };
    // The number in brackets is the SDK's code. Codes -4, -5 and -6 are refusals made before
    // anything leaves, so no "sent for review" line may appear. With -3 and -7 an earlier request
    // stands in the way, so the answer is not a refusal, yet nothing new was sent either. Code -1
    // comes from the server and -2 means its answer is unknown; both follow a request that did
    // leave.
    const Case cases[] = {
        {"a condition not met", true, C::REVIEW_NOT_MET, false, "refused (-6)"},
        {"the balance short", true, C::REVIEW_NOT_ENOUGH, false, "refused (-4)"},
        {"not stored", true, C::REVIEW_NOT_STORED, false, "refused (-5)"},
        {"an earlier one pending", true, C::REVIEW_PENDING, false, "no definite answer yet (-3)"},
        {"a review open", true, C::REVIEW_OPEN, false, "no definite answer yet (-7)"},
        {"accepted at once", true, 0, true, "accepted as review rv-1"},
        {"refused by the server at once", true, C::REVIEW_REFUSED, true, "refused (-1)"},
        {"no answer yet, then accepted", false, 0, true, "accepted as review rv-1"},
        {"no answer yet, then unknown", false, C::REVIEW_UNKNOWN, true, "no definite answer yet (-2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        StoreWalletStart(30);
        facade->cash["coin"] = 150;
        Bind();
        StartCountdown();
        CloseAll();
        // One function serves both timings: the facade runs it inside the send, or the test runs
        // it later on the recorded request.
        auto answer = [&c](testsupport::FakeCashFacade::Review& r) {
            if (c.code == 0) r.success("rv-1", 1773489600);
            else r.fail(c.code, "no");
        };
        // Must be set before CashOutReview, since the facade then answers before that call
        // returns.
        if (c.atOnce) facade->answerAtOnce = answer;
        PayPalItem* item = PayPal(1);
        // Drops what the countdown and the opening wallet logged, so the lines gathered below
        // belong to this request.
        eng->log().clear();
        item->CashOutReview();
        // The facade records the call even when its answer is a refusal before sending, so this
        // count cannot tell whether a request left. The log lines have to.
        ASSERT_EQ(Sent().size(), 1u);
        if (!c.atOnce) {
            // Checked before the answer is given: the line must come from the request leaving, not
            // be added once the outcome is known.
            EXPECT_TRUE(eng->log().contains("sent for review")) << eng->log().dump();
            answer(Sent()[0]);
        }
        eng->Step();
        std::vector<std::string> said;
        // Lines are picked by the item's amount, so other messages about the cash-out do not upset
        // the count.
        for (const std::string& t : eng->log().texts())
            if (t.find("cash-out: $100.00") != std::string::npos) said.push_back(t);
        // The expected lines in order: a short balance gives "asked" and "refused (-4)", while an
        // acceptance gives "asked", "sent for review" and "accepted as review rv-1".
        std::vector<std::string> expected{"asked"};
        if (c.sent) expected.push_back("sent for review");
        expected.push_back(c.answer);
        // Stops the test on a wrong count, because the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(said.size(), expected.size()) << eng->log().dump();
        for (size_t i = 0; i < said.size(); ++i) EXPECT_NE(said[i].find(expected[i]), std::string::npos) << said[i];
        EXPECT_FALSE(item->submitting()) << "the answer ends the request";
    }
}

// A gift-card row can send nothing while a card is on its way or under review: it looks disabled
// then (the call to action's look), and active again once the verdict is in. Per currency.
TEST_F(WalletItems, GiftCardRowsLookDisabledWhileACardIsOnItsWayOrUnderReview) {
    // A rejected review has its amount returned, here the full 2500 cents, so the row can be used
    // again.
    auto rejected = [] {
        KovNS::SettledCashOut s = testsupport::InReviewRecord(2500);
        s.verdict = KovNS::Verdict::Rejected;
        s.returned = engine::Cents(2500);
        return s;
    };
    auto approved = [] {
        KovNS::SettledCashOut s = testsupport::InReviewRecord(2500);
        s.verdict = KovNS::Verdict::Approved;
        return s;
    };
    // Built from an empty record and not from one in review: the request was settled with a
    // message but never got a review. Such a record must not be taken for an open review.
    auto refused = [] {
        KovNS::SettledCashOut s;
        s.submissionId = "sub-1";
        s.message = "no";
        return s;
    };
    struct Case {
        const char* name;
        const char* currency;  // whose record the SDK holds; nullptr: none
        bool onItsWay;         // a pending record, else a settled one
        std::function<KovNS::SettledCashOut()> settled;
        bool active;
    };
    // Two states disable the rows: a pending record, and a settled one still without a verdict.
    // The last row holds the same open review under coin, which must leave the gift cards active.
    const Case cases[] = {
        {"nothing open", nullptr, false, nullptr, true},
        {"a card on its way", "Amazon", true, nullptr, false},
        {"a card under review", "Amazon", false, [] { return testsupport::InReviewRecord(2500); }, false},
        {"approved", "Amazon", false, approved, true},
        {"not approved", "Amazon", false, rejected, true},
        {"refused before review", "Amazon", false, refused, true},
        {"the PayPal cash under review", "coin", false, [] { return testsupport::InReviewRecord(2500); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        Start(true);
        StoreWalletStart(30);
        // $80 covers both the $25 and the $50 card, so a disabled row cannot be put down to a
        // short balance.
        facade->cash["Amazon"] = 80;
        Bind();
        StartCountdown();
        CloseAll();
        if (c.currency && c.onItsWay) {
            KovNS::PendingCashOut held = testsupport::OnItsWayRecord(2500);
            held.currency = c.currency;
            facade->pending[c.currency] = held;
        } else if (c.currency) {
            facade->settled[c.currency] = c.settled();
        }
        AmazonItem* first = Gift(1);
        auto* second = Child(wallet, "Pages/Page1/Item2")->GetComponent<AmazonItem>();
        // The rows bring their look up to date as frames run, so one has to pass before the button
        // and label are read.
        eng->Step();
        // Both rows are checked because the block is per currency: one open card disables its
        // neighbour too.
        for (AmazonItem* row : {first, second}) {
            EXPECT_EQ(row->redeemBtn->interactable, c.active);
            EXPECT_EQ(row->Waiting(), !c.active);
            const engine::Color label = Child(row->gameObject(), "Redeem/Label")->GetComponent<engine::Text>()->color;
            EXPECT_EQ(label == engine::Color::white(), c.active) << "white when active, dark when not";
        }
        // Taps the second row although no request was made through it. An active row sends one
        // request, and a disabled one swallows the tap without a toast.
        Tap(second->redeemBtn->gameObject());
        EXPECT_EQ(Sent().size(), c.active ? 1u : 0u);
        EXPECT_FALSE(PanelOpen(std::string("Alert:") + cashout::CashOutRequest::kOnItsWay)) << "no tap to answer";
    }
}

// One row's own tap: disabled from the moment it leaves, through the review, until the verdict.
TEST_F(WalletItems, AGiftCardRowIsDisabledFromItsTapToTheVerdict) {
    StoreWalletStart(30);
    facade->cash["Amazon"] = 80;
    Bind();
    StartCountdown();
    CloseAll();
    AmazonItem* first = Gift(1);
    auto* second = Child(wallet, "Pages/Page1/Item2")->GetComponent<AmazonItem>();
    eng->Step();
    ASSERT_TRUE(first->redeemBtn->interactable);
    Tap(first->redeemBtn->gameObject());
    ASSERT_EQ(Sent().size(), 1u);
    // From here the row is disabled by its own unanswered request, as the facade holds no record
    // for the card yet.
    eng->Step();
    EXPECT_FALSE(first->redeemBtn->interactable) << "its request is on its way";
    KovNS::SettledCashOut review = testsupport::InReviewRecord(2500);
    // The review is recorded before the answer is delivered, as the answer ends the row's own
    // request. Without a record the row would turn active again between the two states.
    facade->settled["Amazon"] = review;
    Sent()[0].success(review.reviewId, review.timestamp);
    eng->Step();
    EXPECT_FALSE(first->redeemBtn->interactable) << "under review";
    EXPECT_FALSE(second->redeemBtn->interactable) << "under review";
    review.verdict = KovNS::Verdict::Approved;
    // The facade holds a copy, so the changed verdict has to be stored again. No event is sent:
    // the rows must notice it by themselves within the next frame.
    facade->settled["Amazon"] = review;
    eng->Step();
    EXPECT_TRUE(first->redeemBtn->interactable);
    EXPECT_TRUE(second->redeemBtn->interactable);
}

TEST_F(WalletItems, TheFirstGiftCardCountsDownToTheWalletAndTheOthersDoNot) {
    StoreWalletStart(1);
    StartCountdown();
    CloseAll();
    AmazonItem* first = Gift(1);
    auto* second = Child(wallet, "Pages/Page1/Item2")->GetComponent<AmazonItem>();
    // The second card's text is remembered, not spelled out, since the test is about it staying
    // the same while the first one counts.
    const std::string secondBefore = TextOf(second->gameObject(), "Desc");
    eng->Step();
    // One hour gone leaves 86400 - 3600 = 82800 seconds, which is 23h 00m 00s. After 61 more
    // steps, one tick later, 82799 seconds read as 22h 59m 59s.
    EXPECT_EQ(TextOf(first->gameObject(), "Desc"), "Redeem in:23h 00m 00s");
    eng->Step(61);
    EXPECT_EQ(TextOf(first->gameObject(), "Desc"), "Redeem in:22h 59m 59s");
    EXPECT_EQ(TextOf(second->gameObject(), "Desc"), secondBefore);
    Tap(first->redeemBtn->gameObject());
    EXPECT_TRUE(PanelOpen("Alert:later please"));
    // Sets the end directly instead of running 23 hours of frames. The text must change at 0
    // within one frame, before any tick has ended the countdown.
    GetCutDownTime::Instance()->leaveTime = 0;
    eng->Step();
    EXPECT_EQ(TextOf(first->gameObject(), "Desc"), "Collect to all");
}

TEST_F(WalletItems, APanelOfTheFlowThatIsNotShippedIsAToastNotACrash) {
    Stop();
    Start(false);
    StoreWalletStart(30);
    // $10 is short of the $100 item, so after the countdown the tap leads to the conditions panel,
    // one of those that cannot be opened.
    facade->cash["coin"] = 10;
    StartCountdown();
    PayPalItem* item = PayPal(1);
    Tap(item->redeemBtn->gameObject());
    // One toast, from the tap. The automatic prompt at the start of the countdown could not open
    // its panel either, but it stays silent, which is why nothing needs closing first.
    EXPECT_EQ(Panels(), (std::vector<std::string>{"PPWalletPanel", "Alert:Not available yet"}));
    EXPECT_TRUE(eng->log().contains("the panel PPPrefabs/PPCashConditon is not available"));
}

}  // namespace
