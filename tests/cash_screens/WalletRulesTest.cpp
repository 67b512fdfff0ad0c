// The "?" of both wallets opens the cash rules over the wallet, with the shipped text, and closing
// them leaves the wallet as it was (rules_*.png in the test binary folder).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WalletFixture.h"
#include "cash_screens/cashout/RulePanel.h"
#include "platform/core/Application.h"
#include "support/HeadlessDisplay.h"
#include "support/PanelTaps.h"

namespace {

using PPSDK::PPWidgetConfig;
using wallettest::WalletTest;

// Adds a display to the wallet fixture and keeps the fixture's own balances and start time.
class WalletRules : public WalletTest {
protected:
    void SetUp() override {
        WalletTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("rules_");
        ASSERT_TRUE(display->up());
    }
    void TearDown() override {
        // The display goes first, while the base fixture is still up.
        display.reset();
        WalletTest::TearDown();
    }
    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

TEST_F(WalletRules, TheQuestionMarkOfEitherWalletOpensTheShippedRules) {
    std::string shipped;
    // Read once and kept, as the text of both wallets' panels is compared with it.
    ASSERT_TRUE(RulePanel::ReadRules(shipped));
    for (const char* phrase : {"24 hours", "72 hours", "reward boxes", "video", "goes back to your balance", "forfeited",
                               "reason"})
        EXPECT_NE(shipped.find(phrase), std::string::npos) << "the rules tell: " << phrase;

    // Each round opens one wallet and ends with CloseAll, so the second starts without panels from
    // the first.
    for (const std::string& wallet : {std::string(PPWidgetConfig::PPWalletPanel), std::string(PPWidgetConfig::PPAmazonPanel)}) {
        SCOPED_TRACE(wallet);
        engine::GameObject* w = Open(wallet);
        ASSERT_NE(w, nullptr);
        eng->Step(5);
        // Derived from the panel name, so the two rounds write different image files.
        const std::string shot = wallet.find("Amazon") != std::string::npos ? "giftcard" : "paypal";
        display->Shot(shot + "_wallet");
        Tap(Child(w, "Rules"));
        eng->Step(3);
        auto* rules = testsupport::TopPanel<RulePanel>();
        ASSERT_NE(rules, nullptr) << "the ? opens the rules";
        // The back of the panel list is the topmost panel.
        EXPECT_EQ(UIManager::Instance().GetAllPanel().back().get(), rules) << "over the wallet";
        EXPECT_EQ(rules->contentText->text, shipped);
        // The scrolled content is as tall as the text, so every line can be scrolled to.
        const float height = GameUtility::UI::GetHeight(rules->scrollContent.get());
        EXPECT_NEAR(height, rules->contentText->preferredHeight(), 0.5f);
        // If the text fitted the visible area there would be nothing to scroll, and the height
        // check above would prove little.
        EXPECT_GT(height, GameUtility::UI::GetHeight(Child(rules->gameObject(), "Scroll"))) << "longer than one screen";
        display->Shot(shot);
        EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();

        Tap(rules->closeBtn->gameObject());
        eng->Step(2);
        EXPECT_EQ(testsupport::TopPanel<RulePanel>(), nullptr);
        // Must be fatal: calling back() on an empty list is undefined.
        ASSERT_FALSE(UIManager::Instance().GetAllPanel().empty());
        // Compares the object itself, so a wallet closed and opened anew would not pass.
        EXPECT_EQ(UIManager::Instance().GetAllPanel().back()->gameObject(), w) << "the wallet stays open";
        CloseAll();
        eng->Step(2);
    }
}

TEST_F(WalletRules, WithoutTheShippedFileThePanelKeepsItsOwnLine) {
    // The roots are shared by the whole process, so they are saved here and put back before
    // anything is checked. The result goes into a variable so that no check stands between the
    // swap and the restore.
    const std::vector<std::string> roots = engine::Application::assetRoots();
    engine::Application::SetAssetRoots({eng->dataDir()});  // a content root without the rules
    std::string text;
    const bool read = RulePanel::ReadRules(text);
    engine::Application::SetAssetRoots(roots);
    EXPECT_FALSE(read);
    EXPECT_TRUE(eng->log().contains("rules.txt is missing")) << eng->log().dump();
}

}  // namespace
