// The board's cash decorations with the cash layer really open: the redeem SDK opens from a saved
// configuration through the hub's facade, and the game reads that configuration only through the
// facade (the extra PayPal cells of "WoodPP", the icon pace of "LevelPP1" / "LevelPP2").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "PPSDK/KovPPAds.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PlayADs.h"
#include "cash_screens/rewards/CollectPanelCtrl_PP.h"
#include "cash_screens/rewards/FlyParentCtrl.h"
#include "cash_screens/decor/PPSpark.h"
#include "cash_screens/wallet/UpdateCoin.h"
#include "game/board/BoardProbe.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/screens/StartSceneCtrl.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/widgets/Text.h"
#include "redeem_sdk/SdkTestUtil.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/HeadlessDisplay.h"

namespace boardcashtest {
namespace {

// Picture 30 has no pre-placed pieces.
constexpr int kPicture = 30;

// Builds the configuration text for the two currencies. LevelPP2 stands before LevelPP1 on
// purpose, since a test below checks that the earlier one sets the icon pace. WoodPP is added only
// on request, so the tests can compare boards with and without its extra cells. The 1.25 in the
// coin band is the amount a PayPal reward is later seen to book.
std::string Economy(bool wood) {
    sdktest::CurrencySpec coin;
    coin.bands = {"0,1.25,1.25"};
    coin.rules = {{"event_with_rate", "direct", "100", "FreePP"},
                  {"event_with_rate", "ad", "100", "PPPuzzle"},
                  {"event_with_rate", "nopop", "0", "LevelPP2"},
                  {"event_with_rate", "nopop", "0", "LevelPP1"}};
    if (wood) coin.rules.push_back({"event_with_rate", "nopop", "0", "WoodPP"});
    sdktest::CurrencySpec amazon;
    amazon.currency = "Amazon";
    amazon.bands = {"0,0.5,0.5"};
    amazon.rules = {{"event_with_rate", "direct", "100", "FreeAm"}};
    return sdktest::ConfigText({coin, amazon});
}

// Adds two stages to the SDK fixture: OpenCashLayer opens the redeem SDK, and OpenBoard then loads
// the game scene. The cash layer comes first, because the board takes its decorations from it
// while it is built.
class BoardCash : public sdktest::SdkFixture {
protected:
    void TearDown() override {
        sdktest::SdkFixture::TearDown();
        // DataManager is a singleton, so it is dropped here to keep one test's picture and icon
        // pace out of the next.
        DataManager::ResetInstance();
    }
    // The configuration has to be saved before the attribution arrives, because that call sets off
    // the opening whose outcome is awaited. A failed ASSERT here leaves only this helper, and the
    // test itself goes on.
    void OpenCashLayer(bool wood) {
        testsupport::InstallFakeAdapter();
        DataManager::ResetInstance();
        SaveConfig(Economy(wood));
        auto facade = std::dynamic_pointer_cast<PPSDK::KovPPAds>(PPSDK::PPSDKHub::Instance().PPAds);
        ASSERT_TRUE(facade);
        facade->GetAttribution(LumenSDKNS::AttributionInfo{});
        ASSERT_TRUE(WaitOutcome());
        ASSERT_TRUE(PPSDK::PPSDKHub::Instance().IsOpen()) << eng->log().dump();
    }
    // Picture and progress are set before the scene loads, so the board is built from them. It is
    // ready once its pieces are dealt out, for which 900 frames are allowed; 30 more let the
    // opening settle.
    void OpenBoard() {
        DataManager& data = DataManager::Instance();
        data.HadHelp();
        data.HadSecondHelp();
        data.curImageIndex = kPicture;
        data.GenNewData(kPicture);
        engine::SceneManager::LoadScene("GameScene");
        eng->Step();
        ctrl = BoardProbe::FindBoard();
        ASSERT_NE(ctrl, nullptr) << eng->log().dump();
        ASSERT_TRUE(eng->StepUntil([&] { return ctrl->distributed(); }, 900)) << eng->log().dump();
        eng->Step(30);
    }
    static int CountOf(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }
    // The saved progress is a string with one character per cell: '2' marks a PayPal cell, '3' an
    // Amazon cell and '0' a plain piece.
    std::string Progress() { return engine::Settings::GetString(DataManager::ImageKey(kPicture)); }

    // Null until OpenBoard has found the board.
    GameCtrl* ctrl = nullptr;
};

TEST_F(BoardCash, TheConfigurationReachesTheGameThroughTheFacade) {
    struct Case {
        bool wood;
        int paypal;
    };
    // WoodPP is worth two more PayPal cells, 7 instead of 5, while the Amazon cells stay at 5 in
    // both cases.
    for (const Case c : {Case{false, 5}, Case{true, 7}}) {
        SCOPED_TRACE(c.wood ? "with WoodPP" : "without WoodPP");
        // The old engine is destroyed before the new one is made. Assigning make_unique directly
        // would build the second while the first was still alive.
        eng.reset();  // a fresh run on a fresh store
        eng = std::make_unique<testsupport::TestEngine>();
        OpenCashLayer(c.wood);
        // The starting value 3 differs from the expected 5, so the check cannot pass unless the
        // configuration was really read.
        DataManager::Instance().nextPPCount = 3;
        StartSceneCtrl::LoadNextPPCount();
        EXPECT_EQ(DataManager::Instance().nextPPCount, 5) << "LevelPP2 comes first in the configuration";
        DataManager::Instance().curImageIndex = kPicture;
        DataManager::Instance().GenNewData(kPicture);
        EXPECT_EQ(CountOf(Progress(), '2'), c.paypal);
        EXPECT_EQ(CountOf(Progress(), '3'), 5);
    }
}

TEST_F(BoardCash, AnOpenCashLayerDecoratesTheBoardAndItsCountersFollowTheBookings) {
    OpenCashLayer(true);
    OpenBoard();
    // Kept as the state before any reward, so that the end of the test can find the cell that
    // changed.
    const std::string progress = Progress();
    ASSERT_EQ(CountOf(progress, '2'), 7);
    int icons = 0, sparks = 0, sweeping = 0;
    // The board has 42 cells in 7 columns and 6 rows, and the string runs row by row: index 9 is
    // column 2, row 1.
    for (int i = 0; i < 42; ++i) {
        engine::GameObject* marker = ctrl->markers().at({i % 7, i / 7}).get();
        ASSERT_NE(marker, nullptr);
        const char v = progress[static_cast<size_t>(i)];
        EXPECT_EQ(marker->activeSelf(), v == '2' || v == '3') << i;
        if (v == '2' || v == '3') {
            EXPECT_NE(marker->FindChild(v == '2' ? "pp" : "am"), nullptr) << "the icon dropped onto cell " << i;
            ++icons;
        }
        // A sparkle hangs on every marker, but only those on shown markers sweep, so the two are
        // counted separately.
        for (auto& child : marker->children())
            if (auto* spark = child->GetComponent<PPSpark>()) {
                ++sparks;
                if (spark->tween().IsActive()) ++sweeping;
            }
    }
    // 7 PayPal and 5 Amazon cells make 12 icons.
    EXPECT_EQ(icons, 12);
    EXPECT_EQ(sparks, 42) << "every marker holds a sparkle";
    EXPECT_EQ(sweeping, 12) << "the sparkles of the shown markers sweep";
    EXPECT_TRUE(ctrl->KeyTransform->activeSelf()) << "the key bar shows";

    engine::GameObject* paypal = engine::GameObject::Find("PPPaypalIcon");
    engine::GameObject* amazon = engine::GameObject::Find("PPAmazonIcon");
    ASSERT_TRUE(paypal && amazon) << "the counters show while the cash layer is open";
    auto* paypalLabel = paypal->GetComponentInChildren<UpdateCoin>();
    ASSERT_NE(paypalLabel, nullptr);
    EXPECT_EQ(paypalLabel->GetComponent<engine::Text>()->text, "$0.00");
    EXPECT_NE(engine::GameObject::Find("FlyGiftRoot"), nullptr) << "the gift's clock runs";

    // A PayPal cell's reward: the collect panel, then the counter shows the booked cash.
    bool ran = false;
    auto* ads = ctrl->PPCtrlT->GetComponent<PPSDK::PlayADs>();
    // The callback stands for the game's own continuation. It is checked only after the panel has
    // been collected.
    ads->PlayNewAD(PPSDK::PPType::PP_PP, [&ran] { ran = true; });
    eng->Step();
    auto& panels = UIManager::Instance().GetAllPanel();
    ASSERT_FALSE(panels.empty());
    // The reward's panel is the last one opened, so it is at the back of the list.
    auto* panel = dynamic_cast<CollectPanelCtrl_PP*>(panels.back().get());
    ASSERT_NE(panel, nullptr);
    panel->collectBtn->Press();
    // The counter is read after 120 frames, not straight after the press, to give the collecting
    // time to play out.
    eng->Step(120);
    EXPECT_TRUE(ran);
    EXPECT_EQ(paypalLabel->GetComponent<engine::Text>()->text, "$1.25");
    // The Amazon counter must stay at zero, which shows that the booking went to one currency
    // only.
    EXPECT_EQ(amazon->GetComponentInChildren<UpdateCoin>()->GetComponent<engine::Text>()->text, "$0.00");

    // After nextPPCount fixed pieces a new PayPal icon flies onto a plain piece.
    ctrl->cash().CountFixed(DataManager::Instance().nextPPCount);
    ctrl->cash().GenNextPPIcon();
    eng->Step(60);
    const std::string after = Progress();
    // The 7 PayPal cells become 8. The loop below finds the new one as the cell that went from '0'
    // to '2' and checks its marker.
    EXPECT_EQ(CountOf(after, '2'), 8);
    for (int i = 0; i < 42; ++i)
        if (progress[static_cast<size_t>(i)] == '0' && after[static_cast<size_t>(i)] == '2') {
            engine::GameObject* marker = ctrl->markers().at({i % 7, i / 7}).get();
            EXPECT_TRUE(marker->activeSelf());
            auto* spark = marker->GetComponentInChildren<PPSpark>();
            ASSERT_NE(spark, nullptr);
            EXPECT_TRUE(spark->tween().IsActive()) << "the new cell's sparkle sweeps too";
        }
    // Placing the icon starts the count again from zero, so the next one needs a full pace of
    // pieces.
    EXPECT_EQ(ctrl->cash().fixedSinceIcon(), 0);
    EXPECT_EQ(DataManager::Instance().gameStatu, GameStaus::GS_Play);
    EXPECT_FALSE(eng->log().contains("unknown component")) << eng->log().dump();
}


// Drawn headless (build/bin/cash_*.png): the board with its cash and the gift out, then a collect
// panel that asks for a video. Where the gift flies, it is drawn over the board.
TEST_F(BoardCash, TheGiftIsDrawnOverTheBoardAndThePanelOverBoth) {
    testsupport::HeadlessDisplay display("cash_");
    ASSERT_TRUE(display.up());
    OpenCashLayer(true);
    engine::Settings::SetInt(PPSDK::PlayADs::kHadFreePP, 1);  // the next PayPal reward asks for a video
    OpenBoard();
    auto* clock = engine::GameObject::Find("FlyGiftRoot")->GetComponent<FlyParentCtrl>();
    ASSERT_NE(clock, nullptr);
    // The gift comes out by its own clock, so the test steps until it is active instead of
    // assuming a frame.
    ASSERT_TRUE(eng->StepUntil([&] { return clock->Gift()->activeSelf(); }, 1300)) << "out within 20 s";
    eng->Step(90);
    engine::GameObject* button = clock->flyBtn->gameObject();
    // The position is read while the gift is shown, and the same pixel is then sampled in both
    // pictures.
    const engine::Vec2 at = button->transform().position().xy();  // canvas world space is screen pixels
    const engine::FrameImage withGift = display.Shot("board_gift");
    // Hiding the gift and stepping one frame gives a second picture that should differ at this
    // spot by the gift alone.
    clock->Gift()->SetActive(false);
    eng->Step();
    const engine::FrameImage without = display.Shot("board");
    const engine::Color a = withGift.At(at), b = without.At(at);
    // The differences of the three channels are added up. Equal pixels give 0, and the 0.1
    // threshold leaves room for slight changes between the frames.
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.1f) << "the gift shows at its place";

    ctrl->PPCtrlT->GetComponent<PPSDK::PlayADs>()->PlayNewAD(PPSDK::PPType::PP_PP, [] {});
    // The panel gets 150 frames to open before its video mark is checked and its picture taken.
    eng->Step(150);
    auto* panel = dynamic_cast<CollectPanelCtrl_PP*>(UIManager::Instance().GetAllPanel().back().get());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->adImage->activeSelf());
    display.Shot("collect");
}

}  // namespace
}  // namespace boardcashtest
