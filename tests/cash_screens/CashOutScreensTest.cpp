// The cash-out screens: the review countdown, the condition rows, the mail binding, the address
// form and what a submission's three outcomes leave in the store and on screen.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "CashOutFixture.h"
#include "cash_screens/cashout/AddressItem_P.h"
#include "cash_screens/cashout/AddressPanelCtr_P.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "cash_screens/cashout/CashOut_P.h"
#include "cash_screens/cashout/CashSuccess_P.h"
#include "cash_screens/cashout/Cash_P.h"
#include "cash_screens/cashout/Cond_p.h"
#include "cash_screens/cashout/Mail_P.h"
#include "cash_screens/wallet/PPTipCash.h"
#include "cash_screens/cashout/ReviewPro_P.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Slider.h"
#include "redeem_sdk/KovCallbackManager.h"

using cashtest::CashScreens;
using PPSDK::PPWidgetConfig;
using KovNS::KovCallbackManager;

namespace {

// Tests store this mail straight in the settings, past the mail panel's checks. Its masked form is
// a***@e***.com, so a test can search the log for that form and also make sure that the full text
// is absent.
constexpr const char* kMail = "alice.smith@example.com";

// A panel that closed is destroyed at the end of its frame: tests hold it by handle.
template <class T>
bool Closed(const engine::Ref<T>& panel) {
    // Two states count as closed: the handle is empty because the panel has been destroyed, or the
    // object is still there this frame but no longer runs. The empty check has to come first,
    // because the second test goes through the handle.
    return !panel || !panel->IsRunning();
}

// Builds a store item by hand. The currency is fixed to "coin", the same key under which the tests
// set balances, items and records on the facade, so an item made here is measured against
// facade->cash["coin"].
KovNS::KovItem Item(const std::string& name, float value, std::vector<KovNS::KovItemCondition> conditions = {}) {
    KovNS::KovItem item;
    item.currency = "coin";
    item.name = name;
    // The conversion result is dereferenced without a check, so a caller must pass a value that
    // fits in cents. The tests pass plain amounts such as 10, 25 and 100.
    item.price = *engine::Cents::FromFloat(value);
    item.conditions = std::move(conditions);
    return item;
}

KovNS::KovItemCondition Condition(const std::string& name, int value) {
    KovNS::KovItemCondition c;
    c.name = name;
    c.value = value;
    return c;
}

}  // namespace

// ---- masking and money text ----

TEST(CashOutText, PersonalDataIsMaskedAndMoneyHasTwoDecimals) {
    struct Case {
        std::string mail, masked;
    } cases[] = {
        {"alice@example.com", "a***@e***.com"},
        {"bob.jones@mail.co.uk", "b***@m***.uk"},
        {"x@y", "x***@y***"},
        {"not-a-mail", "n***"},
        {"", "***"},
        {"@example.com", "***@e***.com"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cashout::MaskMail(c.mail), c.masked) << c.mail;
        if (c.mail.size() > 3) {
            EXPECT_EQ(cashout::MaskMail(c.mail).find(c.mail.substr(1, 3)), std::string::npos) << c.mail;
        }
    }
    // The values sit on the edges of rounding: 0.005 is half a cent and goes up to 0.01, 99.994999
    // is just under the half and stays at 99.99, and negative zero must not show a minus sign.
    struct Money {
        double value;
        const char* text;
    } money[] = {{12.5, "12.50"}, {0, "0.00"}, {0.005, "0.01"}, {99.994999, "99.99"}, {150.25f, "150.25"}, {-0.0, "0.00"}};
    // FromAmount may give no value. The fallback of minus one cent turns such a failure into a
    // failed comparison, since no expected text is a negative amount.
    for (const auto& m : money)
        EXPECT_EQ(engine::MoneyDisplay(engine::Cents::FromAmount(m.value).value_or(engine::Cents(-1)), ""), m.text)
            << m.value;
}

TEST(CashOutText, AVerdictsDayIsThePlayersCalendarDay) {
    // Three hours past midnight UTC lets the offsets fall on different sides of the day. Five
    // hours back is 22:00 on the 2nd, nine forward is noon on the 3rd, and 21 forward is exactly
    // midnight, which already belongs to the 4th.
    const int64_t t = 1798934400 + 3 * 3600;  // 2027-01-03T03:00:00Z
    struct Case {
        int hours;
        const char* day;
    } cases[] = {{0, "2027-01-03"}, {-5, "2027-01-02"}, {9, "2027-01-03"}, {21, "2027-01-04"}};
    for (const Case& c : cases) {
        engine::Clock::SetLocalOffset(std::chrono::hours(c.hours));
        EXPECT_EQ(cash_screens::DateText(t), c.day) << c.hours;
    }
    // The offset is set on the clock class and not on an object of this test, so it would carry
    // over into later tests. The loop uses EXPECT and not ASSERT, so a failed comparison still
    // reaches this reset.
    engine::Clock::ResetLocalOffset();
}

// ---- the cash-out as the screens derive it from the SDK's records ----

TEST_F(CashScreens, TheCashOutStateIsWhatTheSdkRecordsSay) {
    using Phase = cash_screens::CashOutState::Phase;
    // Takes an accepted record of 1250 cents and changes nothing but the verdict, so a different
    // phase in the table can come from the verdict alone.
    auto decided = [](KovNS::Verdict v) {
        auto r = testsupport::InReviewRecord(1250);
        r.verdict = v;
        return r;
    };
    // A refusal at submission is told by the accepted flag being false, with the verdict left as
    // the helper made it. It has to end in phase Refused and not Rejected, which stands for a
    // verdict after a review.
    auto refused = testsupport::InReviewRecord(1250);
    refused.accepted = false;
    refused.message = "price not reached";
    struct Case {
        const char* name;
        std::optional<KovNS::PendingCashOut> pending;
        std::optional<KovNS::SettledCashOut> settled;
        Phase phase;
        bool open;  // the review panel stands in for a new cash-out
        const char* amount;
    } cases[] = {
        {"nothing yet", std::nullopt, std::nullopt, Phase::None, false, "$"},
        {"on its way", testsupport::OnItsWayRecord(990), std::nullopt, Phase::OnItsWay, true, "$9.90"},
        {"on its way after an earlier verdict", testsupport::OnItsWayRecord(990), decided(KovNS::Verdict::Approved),
         Phase::OnItsWay, true, "$9.90"},
        {"under review", std::nullopt, testsupport::InReviewRecord(1250), Phase::InReview, true, "$12.50"},
        {"approved", std::nullopt, decided(KovNS::Verdict::Approved), Phase::Approved, false, "$12.50"},
        {"rejected", std::nullopt, decided(KovNS::Verdict::Rejected), Phase::Rejected, false, "$12.50"},
        {"refused at submission", std::nullopt, refused, Phase::Refused, false, "$12.50"},
    };
    // Both records are cleared for each row because one facade serves the whole table. The row
    // with both records shows the precedence: the pending 990 cents win over the approved 1250, so
    // the state is OnItsWay with $9.90.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        facade->pending.clear();
        facade->settled.clear();
        if (c.pending) facade->pending["coin"] = *c.pending;
        if (c.settled) facade->settled["coin"] = *c.settled;
        const cash_screens::CashOutState st = cash_screens::CashOut();
        EXPECT_EQ(st.phase, c.phase);
        EXPECT_EQ(st.Open(), c.open);
        EXPECT_EQ(cash_screens::RequestPending(), c.open);
        EXPECT_EQ(st.AmountText(), c.amount);
        // PendingAmount is the amount without its dollar sign, and it is empty as soon as nothing
        // is open. An approved cash-out therefore still shows $12.50 in its state but has no
        // pending amount.
        EXPECT_EQ(cashout::PendingAmount(), c.open ? std::string(c.amount).substr(1) : "");
    }
}

// ---- review countdown ----

static int64_t UnixOf(engine::Clock::TimePoint t) {
    // The cast drops fractions of a second, so acceptance times made from the fake clock are whole
    // seconds, the unit in which the records keep them.
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Each row dates the acceptance back from the fake clock by its elapsed seconds, opens a new panel
// and reads what it shows once it counts. The whole span is 72 hours, or 259200 seconds, so 3600
// seconds elapsed leave 71:00:00.
TEST_F(CashScreens, ReviewCountsDownFromTheAcceptanceTime) {
    struct Case {
        int64_t elapsed;       // seconds since the server accepted the cash-out
        bool seenOpen;         // the server said it is still open
        const char* text;      // shown at once
        bool completed;
    } cases[] = {
        {0, false, "review completed within 72:00:00", false},
        {3600, false, "review completed within 71:00:00", false},
        {71 * 3600 + 59 * 60 + 30, false, "review completed within 00:00:30", false},
        {72 * 3600, false, "review completed", true},
        {73 * 3600, false, "review completed", true},
        // A server that answers on reviews said it is open: it is not completed.
        {73 * 3600, true, "still under review", false},
        // A start after now is counted from now.
        {-(int64_t{1} << 31), false, "review completed within 72:00:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // Subtracting a negative elapsed time puts the acceptance 2^31 seconds into the future.
        // The panel must then show the full 72:00:00 and an empty bar, not a longer wait or a
        // negative fill.
        auto record = testsupport::InReviewRecord(1250, UnixOf(eng->clock().Now()) - c.elapsed);
        record.seenOpen = c.seenOpen;
        facade->settled["coin"] = record;
        // The facade's counter runs on across the rows, so the test compares against the value
        // from just before this panel opened.
        const int asks = facade->statusAsks;
        auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
        ASSERT_NE(review, nullptr);
        // counting() also holds for a countdown that has already run out, as the rows of 72 and 73
        // hours show. It means that the panel has an acceptance time to work from, not that time
        // is left.
        ASSERT_TRUE(eng->StepUntil([&] { return review->counting(); }, 30));
        EXPECT_EQ(facade->statusAsks, asks + 1) << "opening asks the server for the verdict";
        EXPECT_EQ(review->progressText->text, c.text);
        EXPECT_EQ(review->MoneyUnitText->text, "$12.50");
        EXPECT_EQ(review->progressNode->activeSelf(), c.completed);
        EXPECT_EQ(review->NeedColor->text, ReviewPro_P::kPaymentStep) << "ticked only when approved";
        if (c.completed) {
            EXPECT_FLOAT_EQ(review->progressImage->fillAmount, 1.0f);
            EXPECT_EQ(review->NeedColor->color, (engine::Color{0.5176471f, 0.3137255f, 0.16078432f, 1.0f}));
        } else if (!c.seenOpen) {
            // The bar is the elapsed share of the 72 hours: 3600 / 259200 is about 0.0139. The
            // tolerance of 1e-5 equals some 2.6 seconds, which leaves room for the frames spent
            // waiting. The max mirrors the rule that a start in the future counts as zero elapsed.
            EXPECT_NEAR(review->progressImage->fillAmount, static_cast<float>(std::max<int64_t>(c.elapsed, 0)) / 259200.0f, 1e-5f);
        }
        // The panel is closed and given two frames to go before the next row opens another of the
        // same class.
        review->Close();
        Step(2);
    }
}

TEST_F(CashScreens, ReviewThirtySecondsBeforeTheEndCompletesThirtySecondsLater) {
    // 71:59:30 have passed, which leaves 30 seconds. That is short enough to step through the end
    // of the countdown frame by frame.
    facade->settled["coin"] = testsupport::InReviewRecord(500, UnixOf(eng->clock().Now()) - (71 * 3600 + 59 * 60 + 30));
    auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
    ASSERT_TRUE(eng->StepUntil([&] { return review->counting(); }, 30));
    // The extra half second keeps the reading away from the moment when the number changes. The
    // next 20 seconds then bring the total to 30.5, just past the end.
    Seconds(10.5);
    EXPECT_EQ(review->progressText->text, "review completed within 00:00:20");
    EXPECT_FALSE(review->progressNode->activeSelf());
    Seconds(20);
    EXPECT_EQ(review->progressText->text, "review completed");
    EXPECT_TRUE(review->progressNode->activeSelf());
    // Over is over: the text stays.
    Seconds(5);
    EXPECT_EQ(review->progressText->text, "review completed");
}

TEST_F(CashScreens, ReviewWithoutAnAcceptanceTimeShowsOnlyTheAmount) {
    struct Case {
        const char* name;
        bool hasAmount;
        const char* amount;
    } cases[] = {{"an amount", true, "$3.25"}, {"a record kept before amounts were", false, "$"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng->log().clear();
        // An acceptance time of 0 stands for none known. The panel must not take it as a date,
        // which would lie decades back and show a completed review.
        auto record = testsupport::InReviewRecord(325, 0);
        // Drops the amount from the record, so the text is the bare dollar sign and not $0.00,
        // which would claim a known amount.
        if (!c.hasAmount) record.amount.reset();
        facade->settled["coin"] = record;
        auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
        // Two seconds of frames pass before the checks, so a countdown that starts a little late
        // would be caught as well.
        Seconds(2);
        EXPECT_FALSE(review->counting());
        EXPECT_EQ(review->MoneyUnitText->text, c.amount);
        EXPECT_EQ(review->progressText->text, "");
        EXPECT_FALSE(review->progressNode->activeSelf());
        EXPECT_TRUE(eng->log().contains("+++++++++startReiew:"));
        review->Close();
        Step(2);
    }
}

TEST_F(CashScreens, ReviewSaysARequestIsOnItsWayUntilItIsAnswered) {
    facade->pending["coin"] = testsupport::OnItsWayRecord(1250);
    auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
    Seconds(3);
    EXPECT_TRUE(review->onItsWay());
    EXPECT_EQ(review->progressText->text, cashout::CashOutRequest::kOnItsWay);
    EXPECT_EQ(review->MoneyUnitText->text, "$12.50");
    EXPECT_FALSE(review->counting());
    // The resend was accepted: the SDK's record says so and the countdown takes over.
    facade->pending.clear();
    facade->settled["coin"] = testsupport::InReviewRecord(1250, UnixOf(eng->clock().Now()));
    // The panel is not opened again here. It has to notice the changed records by itself while it
    // is up, and that is what the wait allows for.
    ASSERT_TRUE(eng->StepUntil([&] { return review->counting(); }, 120));
    EXPECT_EQ(review->progressText->text, "review completed within 72:00:00");
}

TEST_F(CashScreens, ReviewShowsTheVerdictAndTicksThePaymentOnlyWhenApproved) {
    const int64_t decided = 1798934400;  // 2027-01-03T00:00:00Z
    // The returned and forfeited cents decide the text of a rejection: 1250 returned gives "$12.50
    // back in your balance", 1250 forfeited gives the forfeited text. The tick is set just for the
    // approval, although the finished node shows in all three rows.
    struct Case {
        const char* name;
        KovNS::Verdict verdict;
        int64_t returned, forfeited;
        const char* reason;
        std::string status, done;
        bool tick;
    } cases[] = {
        {"approved", KovNS::Verdict::Approved, 0, 0, "", "Approved on " + cash_screens::DateText(decided),
         "Paid to a***@e***.com", true},
        {"rejected, returned", KovNS::Verdict::Rejected, 1250, 0, "account closed", "Not approved: account closed",
         "$12.50 back in your balance", false},
        {"rejected, forfeited", KovNS::Verdict::Rejected, 0, 1250, "fraud", "Not approved: fraud",
         ReviewPro_P::kForfeited, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open at first; the verdict arrives while the panel is up.
        facade->settled["coin"] = testsupport::InReviewRecord(1250, UnixOf(eng->clock().Now()) - 3600);
        auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
        ASSERT_TRUE(eng->StepUntil([&] { return review->counting(); }, 30));
        // Works on a copy of the stored record, so the amount and the acceptance time stay the
        // same and the panel still shows $12.50 after the verdict.
        auto decidedRecord = facade->settled["coin"];
        decidedRecord.verdict = c.verdict;
        decidedRecord.decidedAt = decided;
        decidedRecord.reason = c.reason;
        decidedRecord.returned = engine::Cents(c.returned);
        decidedRecord.forfeited = engine::Cents(c.forfeited);
        facade->settled["coin"] = decidedRecord;
        // Forgets earlier refresh events, so what the watcher holds afterwards was caused by the
        // verdict.
        refresh.currencies.clear();
        Seconds(1.5);
        // Money that goes back changes the balance, so exactly one event for "coin" is expected.
        // An approval or a forfeit leaves the balance alone and must send none.
        EXPECT_EQ(refresh.currencies, c.returned ? std::vector<std::string>{"coin"} : std::vector<std::string>{})
            << "the balance labels hear of what went back";
        EXPECT_FALSE(review->counting());
        EXPECT_EQ(review->progressText->text, c.status);
        EXPECT_EQ(review->MoneyUnitText->text, "$12.50");
        EXPECT_TRUE(review->progressNode->activeSelf());
        EXPECT_EQ(review->doneText->text, c.done);
        EXPECT_EQ(review->doneCheck->activeSelf(), c.tick);
        EXPECT_EQ(review->NeedColor->text, c.tick ? ReviewPro_P::kPaidStep : ReviewPro_P::kPaymentStep);
        // It stays as it is, and the panel no longer counts.
        Seconds(3);
        EXPECT_EQ(review->progressText->text, c.status);
        review->Close();
        Step(2);
    }
}

// ---- condition rows ----

TEST_F(CashScreens, ConditionRowsShowProgressAndWhatTheyAskFor) {
    auto* cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon);
    ASSERT_NE(cash, nullptr);
    const std::string templateText = "Condition";  // the row template's own text
    // Progress is cut off at the target: a count of 90 for a target of 80 shows 80/80 and a full
    // slider. A target of 0 also gives a full slider, so the share must not come from a plain
    // division. The content depends on the condition's name and on the row: cp_level in the fourth
    // row keeps the template's text.
    struct Case {
        int index;
        std::string name;
        int now, target;
        float slider;
        std::string progress, content;  // empty content: the template's text stays
    } cases[] = {
        {0, "cp_level", 4, 20, 0.2f, "4/20", "Complete 20 puzzles"},
        {1, "active_day", 3, 3, 1.0f, "3/3", "Continuous login 3 days"},
        {2, "show_ad_number", 90, 80, 1.0f, "80/80", "Receive 80 video rewards"},
        {0, "active_day", 0, 0, 1.0f, "0/0", "Continuous login 0 days"},  // a target of 0 is met
        {3, "cp_level", 1, 2, 0.5f, "1/2", ""},                           // a fourth row
        {1, "golden_key", 0, 5, 0.0f, "0/5", ""},                         // a name the game does not know
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " row " + std::to_string(c.index));
        facade->counts = {{c.name, c.now}};
        // The row is made from the panel's own row template but filled directly, which lets the
        // test choose index and condition freely. Rows of earlier cases stay in the node, so the
        // checks use this pointer and not a child index.
        auto* row = cash->conditonItemObj.Instantiate(cash->conditonNode.get())->GetComponent<Cond_p>();
        ASSERT_NE(row, nullptr);
        row->SetItemData(c.index, Condition(c.name, c.target));
        EXPECT_FLOAT_EQ(row->progressSlider->value(), c.slider);
        EXPECT_EQ(row->progressText->text, c.progress);
        EXPECT_EQ(row->contentText->text, c.content.empty() ? templateText : c.content);
    }
}

TEST_F(CashScreens, ConditionsPanelBuildsTheBalanceRowThenOneRowPerConditionFromThePlayersCounts) {
    facade->cash["coin"] = 57.94f;
    facade->counts = {{"cp_level", 12}, {"active_day", 5}, {"show_ad_number", 3}};
    // cp_level appears twice with different targets. Both get a row of their own and read the same
    // count of 12, shown as 12/20 and 12/50; rows are not merged by name.
    auto item = Item("PayPal100", 100,
                     {Condition("active_day", 3), Condition("cp_level", 20), Condition("show_ad_number", 80),
                      Condition("cp_level", 50)});
    auto* cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, item);
    ASSERT_NE(cash, nullptr);
    std::vector<Cond_p*> rows;
    for (int i = 0; i < cash->conditonNode->transform().childCount(); ++i) {
        rows.push_back(cash->conditonNode->transform().GetChild(i)->gameObject()->GetComponent<Cond_p>());
    }
    // Four conditions plus the balance row make five. The balance counts as a condition in the
    // panel's texts too, which is why they say "meeting 5 conditions".
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->contentText->text, "Balance");
    EXPECT_EQ(rows[0]->progressText->text, "$57.94 / $100.00");
    // 57.94 of 100.00 gives a slider of 0.5794. The comparison allows a small error because the
    // balance is set as a float.
    EXPECT_NEAR(rows[0]->progressSlider->value(), 0.5794f, 1e-4);
    EXPECT_FALSE(rows[0]->met());
    EXPECT_EQ(rows[1]->progressText->text, "3/3");
    EXPECT_EQ(rows[1]->contentText->text, "Continuous login 3 days");
    EXPECT_TRUE(rows[1]->met());
    EXPECT_EQ(rows[2]->progressText->text, "12/20");
    EXPECT_EQ(rows[3]->contentText->text, "Receive 80 video rewards");
    EXPECT_EQ(rows[4]->progressText->text, "12/50");
    EXPECT_EQ(cash->moneyUnitText->text, "$100");
    EXPECT_EQ(cash->withdrawTipText->text, "Withdraw cash after meeting 5 conditions");
    EXPECT_EQ(cash->tipText->text, "Withdraw cash after meeting 5 conditions");

    // Not met: the button is disabled (and looks it), a tap sends nothing.
    EXPECT_FALSE(cash->goToRedeemBtn->interactable);
    Tap(cash->goToRedeemBtn.get());
    EXPECT_TRUE(facade->reviews.empty());
}

TEST_F(CashScreens, ConditionsPanelOfAnItemWithoutConditionsShowsItsBalanceAndRedeemsOnlyOnceItIsMet) {
    facade->cash["coin"] = 0;
    // With a mail already bound, a missing mail cannot be the reason that the first tap sends
    // nothing; what holds it is the balance of 0 against 25.
    engine::Settings::SetString(PPWidgetConfig::mailAccountKey, kMail);
    auto* cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, Item("PayPal25", 25));
    ASSERT_NE(cash, nullptr);
    ASSERT_EQ(cash->conditonNode->transform().childCount(), 1);
    auto* row = cash->conditonNode->transform().GetChild(0)->gameObject()->GetComponent<Cond_p>();
    EXPECT_EQ(row->progressText->text, "$0.00 / $25.00");
    EXPECT_EQ(cash->withdrawTipText->text, "Withdraw cash after meeting 1 condition");
    EXPECT_FALSE(cash->goToRedeemBtn->interactable);
    Tap(cash->goToRedeemBtn.get());
    EXPECT_TRUE(facade->reviews.empty());

    // Booked meanwhile: the button follows the balance.
    facade->cash["coin"] = 57.94f;
    // The balance changes while the panel is open, and frames are needed for the panel to notice.
    // The button must follow the balance and not the state it had on opening.
    Step(2);
    EXPECT_TRUE(cash->goToRedeemBtn->interactable);
    Tap(cash->goToRedeemBtn.get());
    ASSERT_EQ(facade->reviews.size(), 1u);
    ASSERT_TRUE(facade->reviews[0].item);
    EXPECT_EQ(facade->reviews[0].item->name, "PayPal25");
    EXPECT_TRUE(eng->log().contains("cash-out: $25.00 for")) << "the item's value, not the balance";
    EXPECT_FALSE(cash->goToRedeemBtn->interactable) << "disabled while it is on its way";
}

TEST_F(CashScreens, ConditionsPanelSuccessMarksTheItemAndStartsNoReview) {
    facade->cash["coin"] = 150.25f;
    facade->counts = {{"active_day", 3}};
    engine::Settings::SetString(PPWidgetConfig::mailAccountKey, kMail);
    auto* cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, Item("PayPal100", 100, {Condition("active_day", 3)}));
    Tap(cash->goToRedeemBtn.get());
    ASSERT_EQ(facade->reviews.size(), 1u);
    EXPECT_EQ(facade->reviews[0].email, kMail);
    EXPECT_EQ(facade->reviews[0].account, kMail);
    EXPECT_EQ(facade->reviews[0].currency, "coin");
    // A second tap while it is on its way sends nothing.
    Tap(cash->goToRedeemBtn.get());
    EXPECT_EQ(facade->reviews.size(), 1u);

    // The test plays the SDK and calls the stored success callback itself. The three steps after
    // it let the posted refresh event arrive and the success panel open.
    facade->reviews[0].success("review-1", 1704067200);
    Step(3);
    // The key is built around the item's name and holds its value as text, without decimals. The
    // refresh event here names "Amazon" and not "coin", unlike the one sent by the cash-out panel.
    EXPECT_EQ(Stored("paypal_PayPal100_key"), "100");
    EXPECT_EQ(refresh.currencies, std::vector<std::string>{"Amazon"});
    EXPECT_NE(Top<CashSuccess_P>(), nullptr);
    EXPECT_TRUE(cash->IsRunning());  // stays open beneath
}

// ---- mail binding ----

TEST_F(CashScreens, MailPanelStoresOnlyAConfirmedValidMail) {
    // The first field decides between the two messages. A bad mail gives the check message even
    // when both fields agree, as with alice@example, which has no dot in its domain. A good mail
    // with a different or empty confirmation gives the mismatch message.
    struct Case {
        std::string mail, confirm, toast;  // empty toast: stored and closed
    } cases[] = {
        {"", "", Mail_P::kCheckMail},
        {"alice", "alice", Mail_P::kCheckMail},
        {"alice@example", "alice@example", Mail_P::kCheckMail},
        {"alice@example.com", "alice@example.org", Mail_P::kMismatch},
        {"alice@example.com", "", Mail_P::kMismatch},
        {"alice@example.com", "alice@example.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail + " / " + c.confirm);
        // The stored mail is removed first, so each case starts unbound and an empty store
        // afterwards shows that nothing was written.
        engine::Settings::DeleteKey(PPWidgetConfig::mailAccountKey);
        int closed = 0;
        auto* mail = Open<Mail_P>(PPWidgetConfig::PPBindMail, {}, [&](const std::any&) { ++closed; });
        ASSERT_NE(mail, nullptr);
        mail->mailInput->SetText(c.mail);
        mail->confirmInput->SetText(c.confirm);
        Tap(mail->okBtn.get());
        Step(1);
        if (c.toast.empty()) {
            EXPECT_EQ(Stored(PPWidgetConfig::mailAccountKey), c.confirm);
            EXPECT_EQ(closed, 1);
        } else {
            EXPECT_TRUE(Toasted(c.toast));
            EXPECT_EQ(Stored(PPWidgetConfig::mailAccountKey), "");
            // Has to be read before the test closes the panel itself, since that close may run the
            // same callback and raise the counter.
            EXPECT_EQ(closed, 0);
            mail->Close();
        }
        Seconds(2.5);  // the toasts go
        // An empty text is found in any log, and a word as short as "alice" says little, so mails
        // of up to five characters are swapped for a byte that is not expected there. The log is
        // not cleared between cases, so the check also covers the earlier ones.
        EXPECT_FALSE(eng->log().contains(c.mail.size() > 5 ? c.mail : std::string("\x01")));
    }
}

TEST_F(CashScreens, MailPanelShowsTheBoundMailAndItsCloseStoresNothing) {
    engine::Settings::SetString(PPWidgetConfig::mailAccountKey, kMail);
    // Held by handle because the tap on the close button destroys the panel, and a raw pointer
    // could not be asked about it afterwards.
    engine::Ref<Mail_P> mail = Open<Mail_P>(PPWidgetConfig::PPBindMail);
    EXPECT_EQ(mail->mailInput->text(), kMail);
    EXPECT_EQ(mail->confirmInput->text(), kMail);
    // The fields hold a valid and matching pair, so the OK button would store it. That makes the
    // unchanged old mail proof that closing discards the input.
    mail->mailInput->SetText("other@example.com");
    mail->confirmInput->SetText("other@example.com");
    Tap(mail->closeBtn.get());
    EXPECT_TRUE(Closed(mail));
    EXPECT_EQ(Stored(PPWidgetConfig::mailAccountKey), kMail);
}

// ---- address form ----

TEST_F(CashScreens, AddressFormSavesNineFilledFieldsOnly) {
    engine::Ref<AddressPanelCtr_P> form = Open<AddressPanelCtr_P>(PPWidgetConfig::PPAddressPanel);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->itemParent->transform().childCount(), 9);
    std::vector<AddressItem_P*> rows;
    // The rows are raw pointers into the form and hold as long as it is open. The first save fails
    // and leaves the form up, so the test can go on using them to fill the ninth field.
    for (int i = 0; i < 9; ++i) rows.push_back(form->itemParent->transform().GetChild(i)->gameObject()->GetComponent<AddressItem_P>());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)]->Title(), AddressPanelCtr_P::Titles()[static_cast<size_t>(i)]);
        EXPECT_EQ(rows[static_cast<size_t>(i)]->Content(), "");
    }
    // One empty field (the last): nothing is stored.
    for (int i = 0; i < 8; ++i) rows[static_cast<size_t>(i)]->inputFeild->SetText("v" + std::to_string(i));
    Tap(form->saveBtm.get());
    EXPECT_TRUE(Toasted(AddressPanelCtr_P::kFillAll));
    EXPECT_TRUE(form->IsRunning());
    EXPECT_EQ(Stored(PPWidgetConfig::PPAddressListKey), "");

    rows[8]->inputFeild->SetText("10115");
    Tap(form->saveBtm.get());
    EXPECT_TRUE(Closed(form));
    EXPECT_TRUE(Toasted(AddressPanelCtr_P::kSaved));
    auto stored = AddressPanelCtr_P::ReadStored(Stored(PPWidgetConfig::PPAddressListKey));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)[0].at("title"), "Name");
    EXPECT_EQ((*stored)[0].at("content"), "v0");
    EXPECT_EQ((*stored)[8].at("title"), "Post Code");
    EXPECT_EQ((*stored)[8].at("content"), "10115");

    // Read back into a new form.
    Seconds(2.5);
    auto* again = Open<AddressPanelCtr_P>(PPWidgetConfig::PPAddressPanel);
    auto* row3 = again->itemParent->transform().GetChild(3)->gameObject()->GetComponent<AddressItem_P>();
    EXPECT_EQ(row3->Content(), "v3");
    EXPECT_EQ(again->data.size(), 9u);
}

TEST_F(CashScreens, AddressFormTreatsATamperedStoreAsEmptyAndKeepsIt) {
    // Nine entries, so the count is right, but the fifth has the number 5 as its content. One
    // value of the wrong type must make the whole list unreadable, not just that row.
    std::string nineWithNumber = "[";
    for (int i = 0; i < 9; ++i) nineWithNumber += std::string(i ? "," : "") + R"({"title":"T","content":)" + (i == 4 ? "5" : "\"c\"") + "}";
    nineWithNumber += "]";
    std::string eight = "[";
    for (int i = 0; i < 8; ++i) eight += std::string(i ? "," : "") + R"({"title":"T","content":"c"})";
    eight += "]";
    // Count and types are right here, but each entry carries a key besides title and content. A
    // reader that merely looked up the two known keys would accept it, while this test expects the
    // read error.
    std::string nineForeign = "[";
    for (int i = 0; i < 9; ++i) nineForeign += std::string(i ? "," : "") + R"({"$type":"System.Diagnostics.Process","title":"T","content":"c"})";
    nineForeign += "]";
    const std::string cases[] = {
        "not json at all",
        R"({"$type":"System.Windows.Data.ObjectDataProvider, PresentationFramework","MethodName":"Start"})",
        eight,
        nineWithNumber,
        nineForeign,
        R"([[1,2],[3]])",
        R"("a string")",
        "[",
    };
    for (const auto& stored : cases) {
        SCOPED_TRACE(stored);
        // Without clearing the log, the read error of the first case would satisfy the check in
        // all later ones.
        eng->log().clear();
        engine::Settings::SetString(PPWidgetConfig::PPAddressListKey, stored);
        auto* form = Open<AddressPanelCtr_P>(PPWidgetConfig::PPAddressPanel);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(eng->log().contains(AddressPanelCtr_P::kReadError));
        ASSERT_EQ(form->data.size(), 9u);
        for (size_t i = 0; i < 9; ++i) {
            // After a failed read the form falls back to its nine own titles with empty contents.
            // Exactly two keys per entry also means that nothing of the stored text, such as the
            // foreign key, has been carried over.
            EXPECT_EQ(form->data[i].size(), 2u);
            EXPECT_EQ(form->data[i].at("title"), AddressPanelCtr_P::Titles()[i]);
            EXPECT_EQ(form->data[i].at("content"), "");
            auto* row = form->itemParent->transform().GetChild(static_cast<int>(i))->gameObject()->GetComponent<AddressItem_P>();
            EXPECT_EQ(row->Content(), "");
            EXPECT_EQ(row->Title(), AddressPanelCtr_P::Titles()[i]);
        }
        EXPECT_EQ(Stored(PPWidgetConfig::PPAddressListKey), stored);  // not lost until a whole form is saved
        form->Close();
        Step(2);
    }
}

// ---- the cash-out panel and its three outcomes ----

class CashOutPanel : public CashScreens {
protected:
    // Prepares a submission that can go out: a balance, one store item and a bound mail. The
    // default balance of 12.50 lies well below the item's 100, yet a tap still submits, because
    // this panel cashes out the balance and is not held to the item's price.
    CashOut_P* OpenReady(float balance = 12.5f) {
        facade->cash["coin"] = balance;
        facade->items["coin"] = {Item("PayPal100", 100)};
        engine::Settings::SetString(PPWidgetConfig::mailAccountKey, kMail);
        return Open<CashOut_P>(PPWidgetConfig::PPCashOut);
    }
};

TEST_F(CashOutPanel, ShowsTheBalanceTheTargetAndTheBoundMail) {
    auto* panel = OpenReady(12.5f);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->TipText->text, "You have collect <color=#FBE448>$12.50</color> please confirm your paypal account");
    EXPECT_EQ(panel->moneyTipText->text, "when you collect $100 it can be redeem immediately");
    EXPECT_EQ(panel->mailText->text, kMail);
}

// The first item's tip says what holds the cash-out, in the wallet rows' words; the promise only
// when nothing holds it.
TEST(CashOutTip, NeverPromisesWhatTheLockOrTheConditionsWithhold) {
    // 75600 seconds are 21 hours, shown as 21:00:00. The lock gives way once the balance reaches
    // the first item: 12345 cents are above 10000, so that tip no longer mentions the time
    // although the countdown still runs. Below that, the lock's text comes before any count of
    // unmet conditions.
    struct Case {
        const char* name;
        int64_t balance;
        int leftSeconds;  // > 0: the wallet countdown runs
        int unmet;
        const char* tip;
    };
    const Case cases[] = {
        {"locked below the first item", 4250, 75600, 0, "Unlocks in 21:00:00 or at $100.00"},
        {"locked and a condition short", 4250, 75600, 1, "Unlocks in 21:00:00 or at $100.00"},
        {"the lock lifted by the balance, conditions short", 12345, 75600, 2, "collect $100 and meet 2 conditions to redeem"},
        {"unlocked, a condition short", 4250, 0, 1, "collect $100 and meet 1 condition to redeem"},
        {"unlocked, nothing short", 4250, 0, 0, "when you collect $100 it can be redeem immediately"},
        {"the lock lifted by the balance", 12345, 75600, 0, "when you collect $100 it can be redeem immediately"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cash_screens::WalletFacts f;
        f.currency = "coin";
        f.balance = engine::Cents(c.balance);
        f.first = Item("PayPal100", 100);
        f.unmetConditions = c.unmet;
        // The countdown flag follows the remaining time alone and stays true even where the
        // balance has lifted the lock. TipFor therefore has to compare balance and price itself
        // and cannot rely on the flag.
        f.countdownRuns = c.leftSeconds > 0;
        f.leftSeconds = c.leftSeconds;
        EXPECT_EQ(CashOut_P::TipFor(f), c.tip);
    }
    EXPECT_EQ(CashOut_P::TipFor(cash_screens::WalletFacts{}), "") << "no store item, no promise";
}

TEST_F(CashOutPanel, ShowsAndSendsTheAmountInTheCentsTheSdkSends) {
    // The panel must show the very cents that are sent. Rounding can go up past the float's own
    // value, as 24.999 becoming 25.00 shows. For large totals a float cannot hold the cents at
    // all, so the SDK's exact count has to win when there is one.
    struct Case {
        float balance;
        std::optional<int64_t> sdkCents;  // the SDK's cents of its exact total
        const char* amount;               // shown and stored as pending
    };
    const Case cases[] = {
        {71.347f, std::nullopt, "71.35"},
        {71.345f, std::nullopt, "71.35"},  // half a cent rounds up, by the digits the float is written with
        {71.344f, std::nullopt, "71.34"},
        {0.005f, std::nullopt, "0.01"},
        {24.999f, std::nullopt, "25.00"},
        {987654321.125f, 98765432113, "987654321.13"},  // the float alone would say 987654336.00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        facade->reviews.clear();
        eng->log().clear();
        // Set for every row, including to empty, so the exact cents of one row do not replace the
        // float balance of another.
        facade->cents = c.sdkCents;
        auto* panel = OpenReady(c.balance);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->TipText->text, std::string("You have collect <color=#FBE448>$") + c.amount +
                                            "</color> please confirm your paypal account");
        Tap(panel->cashoutBtn.get());
        ASSERT_EQ(facade->reviews.size(), 1u);
        EXPECT_TRUE(eng->log().contains(std::string("cash-out: $") + c.amount + " for")) << eng->log().dump();
        // Answers the submission before the panel closes, so no request of this row is left open
        // when the next one taps the button.
        facade->reviews[0].fail(KovNS::KovCallbackManager::REVIEW_REFUSED, "no");
        panel->Close();
        Step(2);
    }
}

TEST_F(CashOutPanel, WithoutAMailTheButtonAsksForOneAndShowsItOnceBound) {
    facade->cash["coin"] = 12.5f;
    // Opened directly and not through OpenReady, which would bind a mail and so skip the step
    // under test.
    auto* panel = Open<CashOut_P>(PPWidgetConfig::PPCashOut);
    Tap(panel->cashoutBtn.get());
    auto* mail = Top<Mail_P>();
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(facade->reviews.empty());
    mail->mailInput->SetText("bob@example.com");
    mail->confirmInput->SetText("bob@example.com");
    Tap(mail->okBtn.get());
    // The cash-out panel was open beneath the mail panel the whole time, so its label has to pick
    // up the new mail without being opened again.
    EXPECT_EQ(panel->mailText->text, "bob@example.com");
}

TEST_F(CashOutPanel, EachOutcomeLeavesTheStoreAndTheScreenAsItShould) {
    enum class Answer { Accepted, Refused, Unknown, BalanceShort, NotStored };
    struct Case {
        const char* name;
        Answer answer;
        long code;
        std::string toast;         // empty: none expected
        bool reviewOpens;
        bool panelStaysOpen;
    } cases[] = {
        {"accepted", Answer::Accepted, 0, "", true, false},
        {"refused", Answer::Refused, KovCallbackManager::REVIEW_REFUSED, "Submit Fail review is not pass right now.no",
         false, true},
        {"unknown", Answer::Unknown, KovCallbackManager::REVIEW_UNKNOWN, cashout::CashOutRequest::kOnItsWay, true, true},
        {"balance short", Answer::BalanceShort, KovCallbackManager::REVIEW_NOT_ENOUGH, "Submit Fail not enough", false,
         true},
        {"not stored", Answer::NotStored, KovCallbackManager::REVIEW_NOT_STORED, "Submit Fail disk full", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one facade, one watcher and one log. A record left over from the row
        // before would make the next tap open the review instead of submitting.
        facade->reviews.clear();
        facade->pending.clear();
        facade->settled.clear();
        refresh.currencies.clear();
        eng->log().clear();
        // Held by handle because an accepted cash-out closes and destroys the panel before the
        // checks at the end of the row.
        engine::Ref<CashOut_P> panel = OpenReady(12.5f);
        Tap(panel->cashoutBtn.get());
        ASSERT_EQ(facade->reviews.size(), 1u);
        EXPECT_TRUE(panel->submitting());

        auto& review = facade->reviews[0];
        switch (c.answer) {
            case Answer::Accepted:
                // The SDK has booked it: its record says the review runs from the acceptance.
                facade->settled["coin"] = testsupport::InReviewRecord(1250, UnixOf(eng->clock().Now()));
                review.success("review-7", UnixOf(eng->clock().Now()));
                break;
            case Answer::Refused: review.fail(c.code, "review is not pass right now.no"); break;
            case Answer::Unknown:
                // The pending record is put in place before the callback runs, because the screens
                // read the SDK's records to decide what to show. In the other order the review
                // panel could open and find nothing on its way.
                facade->pending["coin"] = testsupport::OnItsWayRecord(1250);
                review.fail(c.code, "no answer");
                break;
            case Answer::BalanceShort: review.fail(c.code, "not enough"); break;
            case Answer::NotStored: review.fail(c.code, "disk full"); break;
        }
        Step(3);
        if (!c.toast.empty()) {
            EXPECT_TRUE(Toasted(c.toast)) << ::testing::PrintToString(Toasts());
        }
        // The review opens on an acceptance and also on an unknown outcome, where the money may
        // still be on its way. After a refusal, a short balance or a failed store there is nothing
        // to follow, so just the toast appears.
        auto* reviewPanel = Top<ReviewPro_P>();
        EXPECT_EQ(reviewPanel != nullptr, c.reviewOpens);
        EXPECT_EQ(!Closed(panel), c.panelStaysOpen);
        if (c.answer == Answer::Accepted) {
            EXPECT_EQ(refresh.currencies, std::vector<std::string>{"coin"});
            ASSERT_NE(reviewPanel, nullptr);
            ASSERT_TRUE(eng->StepUntil([&] { return reviewPanel->counting(); }, 30));
            EXPECT_EQ(reviewPanel->progressText->text, "review completed within 72:00:00");
        } else {
            EXPECT_TRUE(refresh.currencies.empty());
        }
        if (c.answer == Answer::Unknown) {
            ASSERT_NE(reviewPanel, nullptr);
            EXPECT_EQ(reviewPanel->progressText->text, cashout::CashOutRequest::kOnItsWay);
        }
        // After an acceptance the handle is empty. In the other rows the panel is still up, and it
        // must have left its submitting state or the player could not try again.
        if (panel) {
            EXPECT_FALSE(panel->submitting());
        }
        // The bound mail never reaches a log line in the clear.
        EXPECT_FALSE(eng->log().contains(kMail)) << eng->log().dump();
        // The masked mail has to be present, which shows that the line about the cash-out was
        // written at all. Without it, the check for the missing full mail would also pass on a log
        // with no such line.
        EXPECT_TRUE(eng->log().contains("a***@e***.com"));
        for (const auto& p : UIManager::Instance().GetAllPanel())
            if (p && p->IsRunning()) p->Close();
        // Gives the toasts time to disappear, so a message from this row cannot be taken for one
        // of the next.
        Seconds(2.5);
    }
}

TEST_F(CashOutPanel, ADoubleTapSendsOnce) {
    auto* panel = OpenReady();
    Tap(panel->cashoutBtn.get());
    Tap(panel->cashoutBtn.get());
    // Calls the handler directly, past the button. The guard against a second submission must
    // therefore sit in the handler too and not just in a disabled button.
    panel->OnCashOut();
    EXPECT_EQ(facade->reviews.size(), 1u);
    facade->reviews[0].fail(KovCallbackManager::REVIEW_REFUSED, "no");
    Step(1);
    // Answered: the button works again.
    Tap(panel->cashoutBtn.get());
    EXPECT_EQ(facade->reviews.size(), 2u);
}

TEST_F(CashOutPanel, WhileARequestIsPendingTheButtonShowsTheReviewAndSendsNothing) {
    // A request can be pending in two ways: accepted and waiting for a verdict, which is in the
    // settled record, or sent and not yet answered, which is in the pending one. Either must block
    // a new cash-out.
    struct Case {
        const char* name;
        bool inReview, sdkPending;
    } cases[] = {{"under review", true, false}, {"unanswered in the SDK", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facade->pending.clear();
        facade->settled.clear();
        if (c.inReview) facade->settled["coin"] = testsupport::InReviewRecord(900);
        if (c.sdkPending) facade->pending["coin"] = testsupport::OnItsWayRecord(900);
        auto* panel = OpenReady();
        Tap(panel->cashoutBtn.get());
        EXPECT_TRUE(facade->reviews.empty());
        EXPECT_NE(Top<ReviewPro_P>(), nullptr);
        for (const auto& p : UIManager::Instance().GetAllPanel())
            if (p && p->IsRunning()) p->Close();
        Step(2);
    }
}

TEST_F(CashOutPanel, ASubmitWhileTheSdkIsNotOpenStoresAndSendsNothing) {
    const KovNS::KovStatus states[] = {KovNS::KovStatus::NOT_INIT, KovNS::KovStatus::INITING, KovNS::KovStatus::KOV_CLOSE};
    for (auto s : states) {
        SCOPED_TRACE(static_cast<int>(s));
        auto* panel = OpenReady();
        // The status changes after the panel has opened, so it has to be checked at the moment of
        // the tap and not when the panel opens.
        facade->status = s;
        Tap(panel->cashoutBtn.get());
        EXPECT_TRUE(facade->reviews.empty());
        EXPECT_TRUE(Toasted(cashout::CashOutRequest::kNotOpen));
        EXPECT_FALSE(panel->submitting());
        panel->Close();
        Seconds(2.5);
    }
    // The conditions panel checks the same way.
    facade->status = KovNS::KovStatus::KOV_CLOSE;
    facade->counts = {{"active_day", 9}};
    auto* cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, Item("PayPal100", 10, {Condition("active_day", 1)}));
    // 20 against a price of 10 and 9 logins against 1 meet everything the item asks for, so the
    // closed SDK is the one thing left that can stop this submission.
    facade->cash["coin"] = 20;
    Tap(cash->goToRedeemBtn.get());
    EXPECT_TRUE(facade->reviews.empty());
    EXPECT_TRUE(Toasted(cashout::CashOutRequest::kNotOpen));
}

TEST_F(CashOutPanel, AnAnswerAfterThePanelClosedOpensNothing) {
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        facade->reviews.clear();
        engine::Ref<CashOut_P> panel = OpenReady();
        Tap(panel->cashoutBtn.get());
        ASSERT_EQ(facade->reviews.size(), 1u);
        // The panel is closed while the submission is unanswered, and its callbacks live on in the
        // facade. Called after the panel is destroyed, they must not touch it or open a review on
        // top of whatever the player is doing by then.
        Tap(panel->closeBtn.get());
        Step(2);
        ASSERT_TRUE(Closed(panel));
        if (accepted) facade->reviews[0].success("r", 1);
        else facade->reviews[0].fail(KovCallbackManager::REVIEW_REFUSED, "no");
        Step(3);
        EXPECT_EQ(Top<ReviewPro_P>(), nullptr);  // nothing opens for a screen that is gone
        Seconds(2.5);
    }
}

TEST_F(CashOutPanel, ReBindOpensTheMailPanel) {
    auto* panel = OpenReady();
    Tap(panel->reBindBtn.get());
    EXPECT_NE(Top<Mail_P>(), nullptr);
}

TEST_F(CashScreens, SuccessPanelClosesFromEitherButton) {
    // Round 0 taps the OK button and round 1 the close button, each on a newly opened panel.
    for (int which = 0; which < 2; ++which) {
        engine::Ref<CashSuccess_P> ok = Open<CashSuccess_P>(PPWidgetConfig::PPCashOutSuccess);
        Tap(which == 0 ? ok->okBtn.get() : ok->closeBtn.get());
        EXPECT_TRUE(Closed(ok));
        Step(1);
    }
}

TEST_F(CashOutPanel, ARequestLeftOnItsWayShowsWhatTheAnswerOfItsResendSays) {
    struct Case {
        const char* name;
        bool accepted;
        std::string toast;
        bool reviewStarts;
    } cases[] = {
        {"accepted on the resend", true, "", true},
        {"refused on the resend", false, "Submit Fail review is not pass right now.price not reached", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facade->reviews.clear();
        facade->pending.clear();
        facade->settled.clear();
        auto* panel = OpenReady();
        Tap(panel->cashoutBtn.get());
        facade->pending["coin"] = testsupport::OnItsWayRecord(1250);
        // The callback reports that no answer came, which is not a refusal. The request stays on
        // its way in the SDK's pending record and the review panel opens to follow it.
        facade->reviews.at(0).fail(KovCallbackManager::REVIEW_UNKNOWN, "no answer");
        Step(2);
        auto* review = Top<ReviewPro_P>();
        ASSERT_NE(review, nullptr);
        EXPECT_TRUE(review->onItsWay());
        EXPECT_TRUE(cash_screens::RequestPending());

        // The SDK's resend got its answer.
        facade->pending.clear();
        // The resend counts as accepted two hours ago. The countdown must start from that time and
        // not from when the panel learns of it, so 70:00:00 are left and not 72:00:00.
        const int64_t acceptedAt = UnixOf(eng->clock().Now()) - 2 * 3600;
        auto settled = testsupport::InReviewRecord(1250, acceptedAt);
        if (!c.accepted) {
            settled.accepted = false;
            settled.message = "review is not pass right now.price not reached";
        }
        facade->settled["coin"] = settled;
        Seconds(1.5);
        // An accepted request still blocks a new cash-out, now as a review. A refused one must
        // free it even though its record stays in the settled list.
        EXPECT_EQ(cash_screens::RequestPending(), c.accepted) << "a refusal frees the next cash-out";
        if (!c.toast.empty()) {
            EXPECT_TRUE(Toasted(c.toast)) << ::testing::PrintToString(Toasts());
        }
        if (c.reviewStarts) {
            ASSERT_TRUE(eng->StepUntil([&] { return review->counting(); }, 30));
            EXPECT_EQ(review->progressText->text, "review completed within 70:00:00");
        } else {
            EXPECT_FALSE(review->counting());
        }
        for (const auto& p : UIManager::Instance().GetAllPanel())
            if (p && p->IsRunning()) p->Close();
        Seconds(2.5);
    }
}

TEST_F(CashScreens, TheTipPanelsAccountButtonOpensTheMailPanelBoundOrNot) {
    // With no mail bound the panel opens with empty fields, and with one bound it opens with that
    // mail filled in. The button leads there in both cases, so a bound mail can be changed as
    // well.
    for (const char* bound : {"", kMail}) {
        SCOPED_TRACE(bound);
        engine::Settings::SetString(PPWidgetConfig::mailAccountKey, bound);
        auto* tip = Open<PPTipCash>(PPWidgetConfig::PPTipCash);
        ASSERT_NE(tip, nullptr);
        Tap(tip->accountBtn.get());
        auto* mail = Top<Mail_P>();
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->mailInput->text(), bound);
        mail->Close();
        tip->Close();
        Step(2);
    }
}

TEST_F(CashScreens, AConditionsPanelClosedBeforeTheAcceptanceStillMarksTheItem) {
    facade->cash["coin"] = 120;
    engine::Settings::SetString(PPWidgetConfig::mailAccountKey, kMail);
    engine::Ref<Cash_P> cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, Item("PayPal100", 100));
    Tap(cash->goToRedeemBtn.get());
    ASSERT_EQ(facade->reviews.size(), 1u);
    Tap(cash->closeBtn.get());
    // The frames let the closed panel be destroyed before the answer arrives, so the success
    // callback has to work without it.
    Step(2);
    ASSERT_TRUE(Closed(cash));
    facade->reviews[0].success("rv-1", 1704067200);
    Step(2);
    // Marking the item and sending the refresh belong to the accepted cash-out and not to the
    // screen. If they hung on the panel, a player who closed it early would pay for the item
    // without seeing it marked.
    EXPECT_EQ(Stored("paypal_PayPal100_key"), "100");
    EXPECT_EQ(refresh.currencies, std::vector<std::string>{"Amazon"});
}
