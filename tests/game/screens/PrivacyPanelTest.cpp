// The privacy question over the start scene: what each button stores, that an answer to the current
// text is not asked again (an answer to an older text is), and the way back to it from settings
// (privacy_*.png in the test binary folder).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "game/screens/PrivacyPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/core/Privacy.h"
#include "platform/core/Settings.h"
#include "services/UIManager.h"
#include "support/HeadlessDisplay.h"

namespace {

using engine::Privacy;
using engine::PrivacyAnswer;
using screenstest::ScreensTest;

// Boots the start scene with a privacy answer that is missing, outdated or current, taps through
// the question and reads back what Privacy has stored. Count() shows whether the question is open
// and whether it has been stacked, while OpenPanel() hands over the panel to tap. The stored
// answer lives in the settings, so it outlasts both a scene load and Restart(), and the tests use
// this to tell a first start from a later one. SetUp() leaves the player unanswered, so a test
// that needs an earlier answer must store it before booting the scene.
class PrivacyPanel : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("privacy_");
        ASSERT_TRUE(display->up());
        // The base SetUp() stores an Accept, so the answer has to be dropped after it runs; in the
        // other order the start scene would find an answer and not ask.
        Privacy::Forget();  // a first start
    }
    void TearDown() override {
        // Released before the base class resets the engine, the reverse of the order in SetUp().
        display.reset();
        ScreensTest::TearDown();
    }
    // Walks the whole panel list instead of asking for the topmost panel, so a question opened
    // twice gives 2. Panels of other types fail the cast and are skipped.
    static int Count() {
        int n = 0;
        for (const auto& p : UIManager::Instance().GetAllPanel())
            if (dynamic_cast<PrivacyPanelCtrl*>(p.get())) ++n;
        return n;
    }
    // The fixture's clock starts at noon. Division drops the milliseconds, so a stored time
    // compares equal as long as the answer falls within that first second.
    static int64_t NoonSeconds() { return Noon().ToUnixMillis() / 1000; }
    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

// One way through the question: the taps to make, then the answer and the two switch values that
// must be in the store afterwards.
struct ButtonCase {
    const char* name;
    std::vector<std::string> taps;  // paths under the panel, in order
    PrivacyAnswer answer;
    bool ads, analytics;
};

TEST_F(PrivacyPanel, EachAnswerIsStoredAndTheQuestionIsNotAskedAgain) {
    // Both switches start off, so a tap on Ads stores true and a second tap brings it back to
    // false. "choose nothing" and "choose, flip back" therefore store the same two values as
    // "reject" and differ from it by the answer alone.
    const ButtonCase cases[] = {
        {"accept", {"Answers/Accept"}, PrivacyAnswer::Accept, true, true},
        {"reject", {"Answers/Reject"}, PrivacyAnswer::Reject, false, false},
        {"choose ads", {"Answers/Choose", "Choices/Ads", "Choices/Save"}, PrivacyAnswer::Choose, true, false},
        {"choose analytics",
         {"Answers/Choose", "Choices/Analytics", "Choices/Save"},
         PrivacyAnswer::Choose,
         false,
         true},
        {"choose nothing", {"Answers/Choose", "Choices/Save"}, PrivacyAnswer::Choose, false, false},
        {"choose, flip back", {"Answers/Choose", "Choices/Ads", "Choices/Ads", "Choices/Save"}, PrivacyAnswer::Choose,
         false, false},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's answer is still in the store and would survive the restart, so
        // without this the second row would not be asked.
        Privacy::Forget();
        Restart();
        Boot("StartScene");
        Step(1);
        auto* panel = OpenPanel<PrivacyPanelCtrl>();
        ASSERT_NE(panel, nullptr) << "an unanswered player is asked at the start";
        EXPECT_EQ(Count(), 1);
        EXPECT_FALSE(panel->Choices->activeSelf()) << "the switches wait for \"Choose\"";
        EXPECT_FALSE(panel->CloseBtn->gameObject()->activeSelf()) << "nothing to keep yet";
        // False means the panel refused to close, which the count of 1 below confirms.
        EXPECT_FALSE(panel->OnBack()) << "the back button does not skip the question";
        EXPECT_EQ(Count(), 1);
        for (const std::string& tap : c.taps) {
            // Looked up just before its tap, since the taps depend on each other: the switches are
            // inactive until "Answers/Choose" has been tapped. A wrong path stops the test with
            // the path in the message.
            engine::GameObject* target = panel->transform().Find(tap) ? panel->transform().Find(tap)->gameObject()
                                                                      : nullptr;
            ASSERT_NE(target, nullptr) << tap;
            Tap(target);
            Step(2);
        }
        // The question is closed from here on, so the checks below read the store and leave the
        // panel pointer alone.
        EXPECT_EQ(Count(), 0) << "the answer closes the question";
        const engine::PrivacyChoice now = Privacy::Current();
        EXPECT_EQ(now.answer, c.answer);
        EXPECT_EQ(now.personalisedAds, c.ads);
        EXPECT_EQ(now.analytics, c.analytics);
        EXPECT_EQ(now.version, Privacy::kCurrentVersion);
        EXPECT_EQ(now.time, NoonSeconds());
        EXPECT_FALSE(Privacy::NeedsAnswer());

        // The next start, and the start scene entered again, do not ask.
        Restart();
        // No Forget() this time, unlike at the top of the loop: the stored answer alone must keep
        // the question away.
        Boot("StartScene");
        Step(2);
        EXPECT_EQ(Count(), 0);
        EXPECT_EQ(Privacy::Current().answer, c.answer) << "the answer survives a restart";
    }
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(PrivacyPanel, AnAnswerToAnOlderTextAsksAgainOnceAndTheShotsShowIt) {
    Privacy::Answer(PrivacyAnswer::Reject);
    // Lowered after Answer(), because answering records the current version and would overwrite a
    // value set earlier.
    engine::Settings::SetInt("privacy.version", Privacy::kCurrentVersion - 1);
    // Confirms that the edited setting is the one Privacy reads, so a renamed key fails here and
    // not as a missing panel further down.
    ASSERT_TRUE(Privacy::NeedsAnswer());
    Boot("StartScene");
    Step(2);
    auto* panel = OpenPanel<PrivacyPanelCtrl>();
    ASSERT_NE(panel, nullptr) << "a newer text is asked about again";
    display->Shot("question");
    // Entering the start scene again (after a picture) does not stack a second question.
    Boot("StartScene");
    Step(2);
    EXPECT_EQ(Count(), 1);
    // Fetched again because the scene was loaded a second time and the earlier pointer may belong
    // to a panel that is gone.
    panel = OpenPanel<PrivacyPanelCtrl>();
    ASSERT_NE(panel, nullptr);
    Tap(panel->ChooseBtn->gameObject());
    Step(2);
    EXPECT_TRUE(panel->Choices->activeSelf());
    EXPECT_EQ(panel->AdsLabel->text, "Personalised ads: Off") << "an old reject starts with both off";
    EXPECT_EQ(panel->AnalyticsLabel->text, "Analytics: Off");
    // From the stored Reject both switches are off, so one tap turns Analytics on. The label
    // follows at once; the store is checked after "Save".
    Tap(panel->AnalyticsBtn->gameObject());
    Step(2);
    EXPECT_EQ(panel->AnalyticsLabel->text, "Analytics: On");
    display->Shot("choose");
    Tap(panel->SaveBtn->gameObject());
    Step(2);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Privacy::Current().answer, PrivacyAnswer::Choose);
    EXPECT_TRUE(Privacy::Current().analytics);
    // The new answer carries the current version, which is what stops the question from coming
    // back.
    EXPECT_EQ(Privacy::Current().version, Privacy::kCurrentVersion);
}

TEST_F(PrivacyPanel, SettingsReopensTheQuestionToChangeOrKeepTheAnswer) {
    // Stores ads on and analytics off under the current version, so the scene opens without the
    // question and the settings button is free to tap.
    Privacy::Answer(PrivacyAnswer::Choose, true, false);
    Boot("StartScene");
    Step(2);
    ASSERT_EQ(Count(), 0);
    Tap("Canvas/SetBtn/Face");
    Step(2);
    // Kept for the whole test: the question opens above settings and closes back to it, so the
    // same pointer serves all the later taps.
    SetPanelCtrl* set = OpenPanel<SetPanelCtrl>();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->ChoicesBtn.get(), nullptr);
    display->Shot("settings");

    // Closed without an answer: the old one stays.
    Tap(set->ChoicesBtn->gameObject());
    Step(2);
    auto* panel = OpenPanel<PrivacyPanelCtrl>();
    ASSERT_NE(panel, nullptr);
    // There is an answer to keep now, so the close button is shown; on a first start it is hidden.
    ASSERT_TRUE(panel->CloseBtn->gameObject()->activeSelf());
    Tap(panel->CloseBtn->gameObject());
    Step(2);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(OpenPanel<SetPanelCtrl>(), set) << "settings stays open under it";
    EXPECT_EQ(Privacy::Current().answer, PrivacyAnswer::Choose);
    EXPECT_TRUE(Privacy::Current().personalisedAds);

    // The switches start from the stored choice; withdrawing is one tap and "Save".
    Tap(set->ChoicesBtn->gameObject());
    Step(2);
    panel = OpenPanel<PrivacyPanelCtrl>();
    ASSERT_NE(panel, nullptr);
    Tap(panel->ChooseBtn->gameObject());
    Step(2);
    EXPECT_EQ(panel->AdsLabel->text, "Personalised ads: On");
    // Ads goes from the stored On to Off. Analytics was off already and is not touched, so saving
    // leaves both false.
    Tap(panel->AdsBtn->gameObject());
    Step(2);
    Tap(panel->SaveBtn->gameObject());
    Step(2);
    EXPECT_FALSE(Privacy::Current().personalisedAds);
    EXPECT_FALSE(Privacy::Current().analytics);

    // And "Reject" from settings replaces it outright; back closes a reopened question.
    Tap(set->ChoicesBtn->gameObject());
    Step(2);
    panel = OpenPanel<PrivacyPanelCtrl>();
    ASSERT_NE(panel, nullptr);
    Tap(panel->RejectBtn->gameObject());
    Step(2);
    EXPECT_EQ(Privacy::Current().answer, PrivacyAnswer::Reject);
    Tap(set->ChoicesBtn->gameObject());
    Step(2);
    panel = OpenPanel<PrivacyPanelCtrl>();
    ASSERT_NE(panel, nullptr);
    // True here and false on a first start: with an answer stored, back may close the question,
    // and the Reject stays as it was.
    EXPECT_TRUE(panel->OnBack());
    Step(2);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Privacy::Current().answer, PrivacyAnswer::Reject);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

}  // namespace
