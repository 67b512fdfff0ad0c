// The settings panel's texts: the version, the privacy, terms and support texts shipped with the
// game, and the player id with its copy button (settings_*.png in the test binary folder).
#include <gtest/gtest.h>

#include <string>

#include "ScreensFixture.h"
#include "game/ports/CashPort.h"
#include "game/screens/LegalPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/core/Application.h"
#include "platform/ui/input/Clipboard.h"
#include "services/GameUtility.h"
#include "services/UIManager.h"
#include "support/HeadlessDisplay.h"

namespace {

using screenstest::ScreensTest;

// Opens the settings panel the way a player does, through the button on the start scene, and
// checks the texts and the player id it offers. OpenSettings() boots the scene and returns the
// panel, and Top() tells which panel lies uppermost, so a test can see a text open over settings
// and settings return once it closes. The last test skips settings and creates the text panel
// directly, since no button leads to an unknown name.
class SettingsTexts : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("settings_");
        ASSERT_TRUE(display->up());
    }
    void TearDown() override {
        // The display goes first; the base class then resets the engine it was created over.
        display.reset();
        ScreensTest::TearDown();
    }
    // A failed assertion inside Boot() returns from Boot() alone and this method carries on, so
    // callers must check the result for null before using it.
    SetPanelCtrl* OpenSettings() {
        Boot("StartScene");
        Tap("Canvas/SetBtn/Face");
        Step(2);
        return OpenPanel<SetPanelCtrl>();
    }
    // The last panel in the list, whatever its type, or null when none is open. Callers cast it or
    // compare it with the settings panel.
    static UIMonoBehaviour* Top() {
        const auto& panels = UIManager::Instance().GetAllPanel();
        return panels.empty() ? nullptr : panels.back().get();
    }
    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

TEST_F(SettingsTexts, EachShippedTextOpensFromSettingsAndClosesBackToIt) {
    SetPanelCtrl* set = OpenSettings();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->VersionText->text, "Version " + engine::Application::version());
    display->Shot("panel");

    struct Case {
        engine::Button* button;
        const char* name;
        const char* title;
        const char* mustSay;  // a line of the text a player looks for
    };
    // The button pointers are taken once from the open settings panel and stay usable because
    // settings remains open through the loop, as the last check of each pass confirms.
    const Case cases[] = {
        {set->PrivacyBtn.get(), "privacy", "Privacy Policy", "does not sell your data"},
        {set->TermsBtn.get(), "terms", "Terms of Use", "reviewed within 72 hours"},
        {set->SupportBtn.get(), "support", "Support", "your player ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shipped;
        // The same name picks the text file, the screenshot and the trace. The file is read here
        // independently of the panel, to compare it with what the panel shows.
        ASSERT_TRUE(LegalPanelCtrl::ReadText(c.name, shipped)) << "StreamingAssets/legal/" << c.name << ".txt";
        Tap(c.button->gameObject());
        Step(2);
        auto* text = dynamic_cast<LegalPanelCtrl*>(Top());
        ASSERT_NE(text, nullptr) << "the text opens over settings";
        EXPECT_EQ(text->TitleText->text, c.title);
        EXPECT_NE(text->BodyText->text.find(c.mustSay), std::string::npos) << text->BodyText->text;
        EXPECT_EQ(text->BodyText->text.find(c.title), std::string::npos) << "the file's title line shows once, on top";
        // The body must be one unbroken piece of the file. An empty body would pass this check,
        // but the search for mustSay above has already ruled that out.
        EXPECT_NE(shipped.find(text->BodyText->text), std::string::npos) << "the body is the file's text as written";
        const float height = GameUtility::UI::GetHeight(text->Content.get());
        EXPECT_NEAR(height, text->BodyText->preferredHeight(), 0.5f) << "every line can be scrolled to";
        // Two heights near zero would also agree with each other, so the content must have a real
        // size as well.
        EXPECT_GT(height, 200.0f);
        display->Shot(c.name);
        Tap(text->CloseBtn->gameObject());
        Step(2);
        EXPECT_EQ(Top(), set) << "closing the text leaves settings open";
    }
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(SettingsTexts, ThePlayerIdIsLabelledAndCopied) {
    SetPanelCtrl* set = OpenSettings();
    ASSERT_NE(set, nullptr);
    // Read from the same port the game uses, so the test does not depend on a particular id.
    const std::string id = CashPort::Get().UserId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(set->UidText->text, "Player ID: " + id);
    EXPECT_EQ(set->CopyLabel->text, "Copy");

    Tap(set->CopyBtn->gameObject());
    Step(1);
    // The clipboard gets the bare id, without the "Player ID: " label shown on the panel.
    EXPECT_EQ(engine::Clipboard::GetText(), id);
    EXPECT_TRUE(eng->log().contains("clipboard (headless): " + id)) << eng->log().dump();
    EXPECT_EQ(set->CopyLabel->text, "Copied");
    display->Shot("copied");
    // The confirmation goes after a short while (game clock, 1/60 s frames).
    Step(static_cast<int>(SetPanelCtrl::kCopiedSeconds * 60) + 10);
    // The wait turns kCopiedSeconds into frames at 60 a second and adds ten, a sixth of a second,
    // so the label is not read right on the boundary.
    EXPECT_EQ(set->CopyLabel->text, "Copy");
}

TEST_F(SettingsTexts, AnUnknownTextNameShowsAFallbackAndReadsNoFile) {
    Boot("StartScene");
    // Among these are a path that leads out of the text folder and a plain word that is not one of
    // the shipped names.
    for (const std::string& name : {std::string("../NetConfig"), std::string("rules"), std::string("")}) {
        SCOPED_TRACE(name);
        std::string out;
        EXPECT_FALSE(LegalPanelCtrl::ReadText(name, out)) << "only the three shipped texts are read";
        // The name is wrapped as a std::string. std::any keeps the exact type it was given, so a
        // string literal passed directly would be stored as a different type.
        auto* panel = dynamic_cast<LegalPanelCtrl*>(GI::UIMgr()->Create(
            GameUtility::LoadPrefab(LegalPanelCtrl::kPath), std::any(name), PanelMaskMode::Block, nullptr));
        ASSERT_NE(panel, nullptr);
        Step(1);
        EXPECT_EQ(panel->TitleText->text, "Information");
        EXPECT_NE(panel->BodyText->text.find("could not be loaded"), std::string::npos);
        // Closed before the next name is tried, so the panels do not pile up.
        panel->Close();
        Step(1);
    }
    // Checked once after the loop, so a single matching log line is enough.
    EXPECT_TRUE(eng->log().contains("legal text: cannot show")) << eng->log().dump();
}

}  // namespace
