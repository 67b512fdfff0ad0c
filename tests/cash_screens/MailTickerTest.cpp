// The mail ticker: the names it reads from the shipped file, the lines it makes, the strip that
// keeps its number of lines and brings back the one that left behind the last, and an empty
// strip (not a crash) when there is nothing to name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "WalletFixture.h"
#include "cash_screens/decor/LoopMailBar.h"
#include "platform/core/Application.h"

namespace {

using wallettest::WalletTest;

// Each test shows the ticker prefab through Ticker(), which leaves the object in `bar` and returns
// its LoopMailBar, then reads the component's public state: `mails` for the lines, `scroll` for
// whether it runs, `nextIndex` for the line placed last. Names go in as text, through ReadNames or
// OnLoad, while the amounts come from the fake facade's store items. A test that removes items has
// to stock them again before it shows another ticker.
class MailTicker : public WalletTest {
protected:
    // The wallet type is set before the two frames run, so those frames already work with the
    // requested wallet.
    LoopMailBar* Ticker(WalletType type = WalletType::PayPal) {
        bar = Show("PPPrefabs/PPLoopMailBar");
        auto* t = bar->GetComponent<LoopMailBar>();
        t->walletType = type;
        eng->Step(2);
        return t;
    }
    // Copies the texts in the order of `mails`, not by position on the strip, so two calls can be
    // compared after lines have moved.
    static std::vector<std::string> Texts(const LoopMailBar& t) {
        std::vector<std::string> out;
        for (const auto& line : t.mails) out.push_back(line->GetComponent<engine::Text>()->text);
        return out;
    }
    engine::GameObject* bar = nullptr;
};

// The last two fields of interest are the empty ones: a line that starts with a comma gives no
// entry at all, rather than an empty name, and empty text gives an empty list.
TEST_F(MailTicker, ReadsTheFirstFieldOfEachLine) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"plain", "Ann K.\nBo L.\n", {"Ann K.", "Bo L."}},
        {"windows line ends and blanks", "Ann K.\r\n\r\n  \nBo L.\r\n", {"Ann K.", "Bo L."}},
        {"more fields", "Ann K.,1,x\nBo L.,2\n", {"Ann K.", "Bo L."}},
        {"an empty first field", ",x\nCy M.\n", {"Cy M."}},
        {"quoted", "\"Di N.\",3\n", {"Di N."}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LoopMailBar::ReadNames(c.text), c.names) << c.name;
}

TEST_F(MailTicker, TheShippedNameListIsLongAndHasNoDuplicates) {
    std::ifstream in(testsupport::SourceDir() + "/assets/StreamingAssets/PPSDK/mailCofig.csv");
    std::stringstream ss;
    ss << in.rdbuf();
    const auto names = LoopMailBar::ReadNames(ss.str());
    // This floor also catches a file that could not be opened: the stream then stays empty, no
    // names come out, and the duplicate check below would pass with 0 equal to 0.
    EXPECT_GE(names.size(), 200u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST_F(MailTicker, MakesItsLinesFromTheNamesAndTheWalletsItems) {
    // Each random pick now gives its lower bound, which makes the texts below exact. It must be
    // set before Ticker(), since the lines are made there.
    GameUtility::SetRandomSource([](int lo, int) { return lo; });
    LoopMailBar* t = Ticker();
    ASSERT_EQ(t->mails.size(), 5u);
    EXPECT_TRUE(t->scroll);
    EXPECT_EQ(Texts(*t)[0], "Emma A. successfully redeemed <color=#E7B22B>$100</color> <color=#35C1D9>Paypal Gift Card</color>");
    t->walletType = WalletType::Amazon;
    // GetEmail makes a new text from the wallet type of the moment, so the same first name now
    // comes with the first Amazon item.
    EXPECT_EQ(t->GetEmail(), "Emma A. successfully redeemed <color=#E7B22B>$25</color> <color=#35C1D9>Amazon Gift Card</color>");
    // Lines stand one after another, margin apart, from the right edge of the strip.
    const auto& m = t->mails;
    EXPECT_GT(m[0]->transform().localPosition().x, 400.0f);
    for (size_t i = 1; i < m.size(); ++i) {
        const float gap = m[i]->transform().localPosition().x - m[i - 1]->transform().localPosition().x;
        EXPECT_NEAR(gap, 250 + GameUtility::UI::GetWidth(m[i - 1].get()), 0.5f) << i;
    }
}

TEST_F(MailTicker, ALineThatLeavesComesBackBehindTheLastAndTheOrderRepeats) {
    LoopMailBar* t = Ticker();
    t->speed = 6000;  // a long way per frame, so lines leave soon
    const std::vector<std::string> before = Texts(*t);
    std::vector<engine::Ref<engine::GameObject>> order(t->mails.begin(), t->mails.end());
    // `nextIndex` is the index of the line that was last put at the tail. It must be something
    // other than 0 when the test begins, or the wait would end at once and the x0 and x4
    // comparison would fail.
    ASSERT_TRUE(eng->StepUntil([&] { return t->nextIndex == 0; }, 120)) << "line 0 left and went behind line 4";
    EXPECT_EQ(t->mails.size(), 5u);
    EXPECT_EQ(Texts(*t), before) << "a moved line keeps its text";
    const float x0 = t->mails[0]->transform().localPosition().x;
    const float x4 = t->mails[4]->transform().localPosition().x;
    EXPECT_GT(x0, x4) << "line 0 now comes after line 4";
    ASSERT_TRUE(eng->StepUntil([&] { return t->nextIndex == 1; }, 120));
    EXPECT_GT(t->mails[1]->transform().localPosition().x, t->mails[0]->transform().localPosition().x);
    // Lines are moved, not made anew, so the parent's child count stays at five however long the
    // strip runs.
    EXPECT_EQ(bar->FindChild("Lines")->transform().childCount(), 5);
}

TEST_F(MailTicker, NothingToNameLeavesTheStripEmpty) {
    struct Case {
        const char* name;
        bool names;
        bool items;
    };
    for (const Case c : {Case{"no names", false, true}, Case{"no store items of its wallet", true, false}}) {
        SCOPED_TRACE(c.name);
        LoopMailBar* t = Ticker();
        ASSERT_FALSE(t->mails.empty());
        if (!c.items) facade->items.erase("coin");
        // The ticker already shows lines here, so this second load has to clear them and not
        // merely add none. The text of two line ends holds no name.
        t->OnLoad(c.names ? "Ann K.\n" : "\n\n");
        // Several frames run on the empty strip, because moving lines that are not there is where
        // an index error would show.
        eng->Step(10);
        EXPECT_TRUE(t->mails.empty());
        EXPECT_FALSE(t->scroll);
        EXPECT_EQ(t->GetEmail(), "");
        EXPECT_TRUE(eng->log().contains("LoopMailBar: nothing to show"));
        EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
        engine::GameObject::Destroy(bar);
        eng->Step();
        // The facade outlives the ticker, so the erased items are put back for the next pass.
        StockItems(*facade);
    }
}

}  // namespace
