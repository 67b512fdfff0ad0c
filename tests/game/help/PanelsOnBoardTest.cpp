// The help and win panels on the real GameScene: the first-picture help as the board opens it,
// and a hint that places the last piece.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardFixture.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/help/GivePlayerHelp.h"
#include "game/help/ShowTipImage.h"
#include "game/win/PlayWin.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/HeadlessDisplay.h"
#include "support/PanelTaps.h"
#include "support/TestEngine.h"

namespace wintest {
namespace {

// The board fixture (its engine restores the screens' and win panels' links to the cash layer).
// The win panels take their plain way on here (their cash path has its own tests), whatever a
// stand-in facade reports.
class PanelsOnBoardTest : public boardtest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        cash.open = false;
    }

    template <class P>
    bool StepUntil(P p, int maxFrames = 900) { return eng->StepUntil(p, maxFrames); }
    void Tap(const engine::GameObject* go) { testsupport::TapOn(*eng, go); }
    void TapAt(engine::Vec2 p) { testsupport::TapAt(*eng, p); }
    template <class T>
    static T* TopPanel() {
        return testsupport::TopPanel<T>();
    }
};

}  // namespace

TEST_F(PanelsOnBoardTest, TheVeryFirstBoardOpensTheHelpOverItsShowPictureButton) {
    ASSERT_EQ(Data().IsFirst, 0);
    LoadBoard(0);
    ASSERT_TRUE(StepUntil([&] { return TopPanel<GivePlayerHelp>() != nullptr; })) << eng->log().dump();
    engine::Ref<GivePlayerHelp> help(TopPanel<GivePlayerHelp>());
    EXPECT_EQ(Data().IsFirst, 1);
    EXPECT_EQ(engine::Settings::GetInt("IsFirst", 0), 1);
    EXPECT_EQ(Data().gameStatu, GameStaus::GS_Tween);
    ASSERT_TRUE(ctrl->CurImageBtn);
    const engine::Vec2 over = engine::ScriptedPointer::ScreenPointOf(help->CloseBtn->gameObject());
    const engine::Vec2 button = engine::ScriptedPointer::ScreenPointOf(ctrl->CurImageBtn->gameObject());
    EXPECT_NEAR(over.x, button.x, 0.5f);
    EXPECT_NEAR(over.y, button.y, 0.5f);

    ASSERT_TRUE(StepUntil([&] { return help->canClick; }, 180));
    // Pressing the show-picture spot opens the picture and hands the board over.
    Tap(help->CloseBtn->gameObject());
    EXPECT_FALSE(help && help->IsRunning());
    EXPECT_EQ(Data().gameStatu, GameStaus::GS_Play);
    ASSERT_NE(TopPanel<ShowTipImage>(), nullptr);
    EXPECT_FALSE(ctrl->hints().tipping());
    // Closing the picture shows the idle hint at once, not after the 3 s wait.
    TapAt({40, 40});
    EXPECT_EQ(TopPanel<ShowTipImage>(), nullptr);
    EXPECT_TRUE(StepUntil([&] { return ctrl->hints().hand() != nullptr; }, 30));
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(PanelsOnBoardTest, AHintThatPlacesTheLastPieceGoesStraightToTheWinWithoutTheSuccessSoundOrReward) {
    auto facade = testsupport::InstallCashFacade();
    Data().HadHelp();
    Data().HadSecondHelp();
    std::string progress(42, '1');
    progress[41] = '2';  // the last piece carries a cash icon
    LoadBoard(5, progress);
    engine::GameObject* ppk = engine::GameObject::FindWithTag("PPK");
    ASSERT_NE(ppk, nullptr);
    ASSERT_TRUE(StepUntil([&] { return ctrl->distributed() && Data().gameStatu == GameStaus::GS_Play; }))
        << eng->log().dump();
    ASSERT_EQ(ctrl->SlotCount(), 1);
    Data().SetNewTipCount(1);
    const int levelBefore = Data().curLevel;
    sounds.played.clear();

    Tap(ctrl->TipBtn->gameObject());
    EXPECT_EQ(Data().tipCount, 0);
    ASSERT_TRUE(StepUntil([&] { return TopPanel<PlayWin>() != nullptr; }, 180)) << eng->log().dump();
    auto* win = TopPanel<PlayWin>();
    EXPECT_EQ(sounds.count("secc.mp3"), 0);
    EXPECT_EQ(sounds.count("allsecc.mp3"), 1);
    EXPECT_TRUE(facade->events.empty());
    EXPECT_EQ(Data().curLevel, levelBefore + 1);
    ASSERT_TRUE(win->ImageSprite);
    EXPECT_EQ(win->ImageSprite->texture(), ctrl->picture());

    // Next: one energy point, then the board's own way on to the next picture.
    engine::Ref<GameCtrl> finished(ctrl);
    ASSERT_TRUE(StepUntil([&] { return win->NextBtn->gameObject()->activeInHierarchy(); }, 600));
    Tap(win->NextBtn->gameObject());
    EXPECT_EQ(Data().CurPow, 4);
    ASSERT_TRUE(StepUntil([&] { return Data().curImageIndex == 6; }, 120));
    EXPECT_TRUE(StepUntil([&] { return engine::GameObject::FindWithTag("Win") == nullptr; }, 120));
    EXPECT_TRUE(StepUntil([&] { return !finished && engine::GameObject::FindWithTag("GameCtrl"); }, 120));
}

// Drawn on the real board for review (win_board_*.png in the build's bin folder).
TEST_F(PanelsOnBoardTest, LooksOnTheRealBoard) {
    testsupport::HeadlessDisplay display("win_board_");
    ASSERT_TRUE(display.up());
    LoadBoard(0);
    ASSERT_TRUE(StepUntil([&] { auto* h = TopPanel<GivePlayerHelp>(); return h && h->canClick; }));
    eng->Step(2);
    display.Shot("first_help");
    Tap(TopPanel<GivePlayerHelp>()->CloseBtn->gameObject());
    eng->Step(2);
    display.Shot("picture");
    TapAt({20, 20});
    ctrl->win().GameWin();
    ASSERT_NE(TopPanel<PlayWin>(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return TopPanel<PlayWin>()->NextBtn->gameObject()->activeInHierarchy(); }, 600));
    eng->Step(2);
    display.Shot("win");
}

}  // namespace wintest
