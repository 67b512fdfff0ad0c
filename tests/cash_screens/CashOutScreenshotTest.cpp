// The cash-out screens as the player sees them, drawn headless and written to the test binary
// folder (cashout_*.png), with what can be told from pixels: the primary button is orange, the
// review bar is filled as far as the review has run, the focused input shows its caret.
#include <chrono>

#include "CashOutFixture.h"
#include "cash_screens/cashout/CashOut_P.h"
#include "cash_screens/cashout/Cash_P.h"
#include "cash_screens/cashout/Mail_P.h"
#include "cash_screens/cashout/ReviewPro_P.h"
#include "platform/core/UtcDateTime.h"
#include "platform/ui/render/Display.h"
#include "support/HeadlessDisplay.h"

namespace {

using PPSDK::PPWidgetConfig;

bool IsOrange(engine::Color c) { return c.r > 0.75f && c.g > 0.3f && c.g < 0.75f && c.b < 0.35f; }
bool IsCashGreen(engine::Color c) { return c.g > 0.45f && c.r < 0.3f && c.b < 0.5f; }

class CashOutShots : public cashtest::CashScreens {
protected:
    void SetUp() override {
        display = std::make_unique<testsupport::HeadlessDisplay>("cashout_");
        ASSERT_TRUE(display->up());
        CashScreens::SetUp();
    }
    void TearDown() override {
        CashScreens::TearDown();
        display.reset();
    }
    // The pixel at (fx, fy) of an object's rect, 0..1 from its bottom-left corner.
    static engine::Color PixelOf(const engine::FrameImage& f, const engine::GameObject* go, float fx = 0.5f,
                                 float fy = 0.5f) {
        engine::Vec3 c[4];
        go->transform().GetWorldCorners(c);
        return f.At(engine::Vec2{c[0].x + (c[2].x - c[0].x) * fx, c[0].y + (c[2].y - c[0].y) * fy});
    }
    void ExpectCleanLog() { EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump(); }

    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

TEST_F(CashOutShots, CashOutPanel) {
    facade->cash["coin"] = 48.75f;
    facade->items["coin"] = {KovNS::KovItem{"coin", "PayPal50", engine::Cents(5000), {}}};
    engine::Settings::SetString(PPWidgetConfig::mailAccountKey, "alice.smith@example.com");
    auto* panel = Open<CashOut_P>(PPWidgetConfig::PPCashOut);
    Step(30);
    auto frame = display->Shot("panel");
    EXPECT_TRUE(IsOrange(PixelOf(frame, panel->cashoutBtn->gameObject(), 0.5f, 0.3f)));
    EXPECT_EQ(panel->mailText->text, "alice.smith@example.com");
    ExpectCleanLog();
}

TEST_F(CashOutShots, MailPanelWithKeyboardFocus) {
    auto* mail = Open<Mail_P>(PPWidgetConfig::PPBindMail);
    testsupport::TapOn(*eng, mail->mailInput->gameObject());
    ASSERT_TRUE(mail->mailInput->isFocused());
    mail->mailInput->OnTextInput("alice.smith@exa");
    Step(10);  // caret on (the first half second of its blink)
    auto frame = display->Shot("mail_focus");
    EXPECT_EQ(mail->mailInput->text(), "alice.smith@exa");
    ExpectCleanLog();
}

int64_t UnixOf(engine::Clock::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

TEST_F(CashOutShots, ReviewPanelMidCountdown) {
    facade->settled["coin"] = testsupport::InReviewRecord(4875, UnixOf(eng->clock().Now() - std::chrono::hours(36)));
    auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
    ASSERT_TRUE(eng->StepUntil([&] { return review->counting(); }, 30));
    Step(20);
    auto frame = display->Shot("review");
    EXPECT_EQ(review->progressText->text, "review completed within 36:00:00");
    EXPECT_EQ(review->MoneyUnitText->text, "$48.75");
    // Half the bar is filled: green at a quarter, the track at three quarters.
    EXPECT_TRUE(IsCashGreen(PixelOf(frame, review->progressImage->gameObject(), 0.25f)));
    EXPECT_FALSE(IsCashGreen(PixelOf(frame, review->progressImage->gameObject(), 0.75f)));
    ExpectCleanLog();
}

// The verdicts as drawn: approved fills the bar and shows the tick; not approved leaves the bar
// empty and says what went back to the balance.
TEST_F(CashOutShots, ReviewPanelVerdicts) {
    struct Case {
        const char* shot;
        KovNS::Verdict verdict;
        int64_t returned;
        bool barGreen, tick;
    } cases[] = {{"review_approved", KovNS::Verdict::Approved, 0, true, true},
                 {"review_rejected", KovNS::Verdict::Rejected, 4875, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        auto record = testsupport::InReviewRecord(4875, UnixOf(eng->clock().Now() - std::chrono::hours(30)));
        record.verdict = c.verdict;
        record.decidedAt = UnixOf(eng->clock().Now() - std::chrono::hours(2));
        record.reason = c.verdict == KovNS::Verdict::Rejected ? "account closed" : "";
        record.returned = engine::Cents(c.returned);
        facade->settled["coin"] = record;
        auto* review = Open<ReviewPro_P>(PPWidgetConfig::PPReviewProgress);
        Step(30);
        auto frame = display->Shot(c.shot);
        EXPECT_EQ(IsCashGreen(PixelOf(frame, review->progressImage->gameObject(), 0.75f)), c.barGreen);
        EXPECT_TRUE(review->progressNode->activeSelf());
        EXPECT_EQ(review->doneCheck->activeSelf(), c.tick);
        EXPECT_EQ(review->doneText->text, c.tick ? "Paid to a***@e***.com" : "$48.75 back in your balance");
        ExpectCleanLog();
        review->Close();
        Step(2);
    }
}

TEST_F(CashOutShots, ConditionsPanel) {
    facade->counts = {{"active_day", 2}, {"cp_level", 20}, {"show_ad_number", 12}};
    KovNS::KovItem item{"coin", "PayPal100", engine::Cents(10000), {}};
    item.conditions = {{"active_day", 3, "", ">="}, {"cp_level", 20, "", ">="}, {"show_ad_number", 80, "", ">="}};
    facade->cash["coin"] = 57.94f;
    auto* cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, item);
    Step(30);
    auto frame = display->Shot("conditions");
    // The balance row first; Redeem looks disabled while a row is not met.
    EXPECT_EQ(cash->conditonNode->transform().childCount(), 4);
    EXPECT_FALSE(IsOrange(PixelOf(frame, cash->goToRedeemBtn->gameObject(), 0.5f, 0.3f)));
    cash->Close();
    Step(30);

    facade->cash["coin"] = 120;
    facade->counts = {{"active_day", 3}, {"cp_level", 20}, {"show_ad_number", 80}};
    cash = Open<Cash_P>(PPWidgetConfig::PPCashConditon, item);
    Step(30);
    auto met = display->Shot("conditions_met");
    EXPECT_TRUE(IsOrange(PixelOf(met, cash->goToRedeemBtn->gameObject(), 0.5f, 0.3f)));
    ExpectCleanLog();
}

}  // namespace
