// Around the drops: cash rewards for fixed cash cells, new PayPal icons, the hints, the last
// piece and the end of a picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "game/board/BoardHints.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/widgets/Text.h"
#include "support/FakeCash.h"

namespace boardtest {
namespace {

using engine::Vec2;

// A progress string of '0' with the given characters at the given cells.
std::string ProgressWith(std::initializer_list<std::pair<GirdCell, char>> cells, char rest = '0') {
    std::string s(42, rest);
    for (auto& [c, v] : cells) s[static_cast<size_t>(c.y * 7 + c.x)] = v;
    return s;
}

struct RewardCase {
    std::string name;
    char left, right;  // the marks of cells (2,2) and (3,2)
    bool cashOpen;
    std::vector<std::string> events;  // reward events the ad controller sent
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardTest : public BoardTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTest, FixedGroupAsksForTheRewardOfItsBestCell) {
    const RewardCase& c = GetParam();
    // The facade declines every event, so the board goes on at once.
    auto facade = testsupport::InstallCashFacade();
    if (!c.cashOpen) facade->status = KovNS::KovStatus::KOV_CLOSE;
    OpenBoard(kOpenPicture, ProgressWith({{{2, 2}, c.left}, {{3, 2}, c.right}}));
    GirdItem* a = InTray({2, 2});
    LiftTo(a, CanvasToScreen({-200, -700}));
    GirdItem* b = InTray({3, 2});
    LiftTo(b, Board(Local(a) + (Home(b) - Home(a))));
    ASSERT_GE(GroupOf(a), 0);
    ASSERT_TRUE(facade->events.empty());
    MoveTo(a, Board(Home(a) + Vec2{-20, 14}));
    EXPECT_EQ(a->status(), GirdStatus::GS_Over);
    EXPECT_EQ(b->status(), GirdStatus::GS_Over);
    EXPECT_TRUE(ctrl->model().groups().empty());
    EXPECT_EQ(facade->eventNames(), c.events);
    // The continuation handed the board back.
    EXPECT_TRUE(Playing());
    EXPECT_EQ(ctrl->cash().fixedSinceIcon(), c.cashOpen ? 2 : 0);
    const std::string saved = engine::Settings::GetString("image30");
    EXPECT_EQ(saved[16], '1');
    EXPECT_EQ(saved[17], '1');
}

INSTANTIATE_TEST_SUITE_P(
    Cells, RewardTest,
    ::testing::Values(RewardCase{"PayPalWinsOverAmazon", '3', '2', true, {"FreePP"}},
                      RewardCase{"AmazonAlone", '3', '0', true, {"FreeAm"}},
                      RewardCase{"PlainCells", '0', '0', true, {}},
                      RewardCase{"CashLayerClosed", '2', '3', false, {}}),
    [](const ::testing::TestParamInfo<RewardCase>& i) { return i.param.name; });

// A cash piece's snap sparkles, and its reward panel waits a beat so the sparkle is seen; the
// board takes no drag meanwhile.
TEST_F(BoardTest, ACashSnapSparklesABeatBeforeItsReward) {
    cash.open = true;
    std::vector<double> rewardsAt;
    cash.cellReward = [&](engine::GameObject*, CashPort::CellReward, std::function<void()> action) {
        rewardsAt.push_back(engine::Time::time());
        action();
    };
    OpenBoard(kOpenPicture, ProgressWith({{{2, 2}, '2'}}));
    GirdItem* item = InTray({2, 2});
    LiftTo(item, Board(Home(item)), false);
    ASSERT_TRUE(StepUntil([&] { return item->status() == GirdStatus::GS_Over; }, 120));
    const double fixedAt = engine::Time::time();
    bool sparkle = false;
    for (auto& c : item->gameObject()->children()) sparkle = sparkle || c->name().rfind("OneTrue", 0) == 0;
    EXPECT_TRUE(sparkle) << "the snap's sparkle is on the piece";
    EXPECT_TRUE(rewardsAt.empty());
    EXPECT_FALSE(Playing()) << "no drag during the beat";
    ASSERT_TRUE(StepUntil([&] { return !rewardsAt.empty(); }, 120));
    EXPECT_GE(rewardsAt[0] - fixedAt, 0.4 - 1e-6);
    EXPECT_LT(rewardsAt[0] - fixedAt, 0.6);
    EXPECT_TRUE(Playing()) << "the continuation handed the board back";
    EXPECT_EQ(rewardsAt.size(), 1u);
}

TEST_F(BoardTest, ThirdFixedPieceBringsANewPayPalIcon) {
    cash.open = true;
    OpenBoard(kOpenPicture, std::string(42, '0'));
    for (int i = 0; i < 3; ++i) {
        GirdItem* item = TrayLeftToRight()[1];
        if (i == 2) {
            // The new icon goes to the leftmost plain piece left in the tray once this one is home.
            GirdItem* next = TrayLeftToRight()[0];
            LiftTo(item, Board(Home(item)));
            ASSERT_EQ(item->status(), GirdStatus::GS_Over);
            EXPECT_EQ(ctrl->cash().fixedSinceIcon(), 0);
            const std::string saved = engine::Settings::GetString("image30");
            EXPECT_EQ(std::count(saved.begin(), saved.end(), '2'), 1);
            EXPECT_EQ(saved[static_cast<size_t>(next->curPos.y * 7 + next->curPos.x)], '2');
            EXPECT_EQ(next->kind(), GirdType::GT_PP);
            EXPECT_NE(next->gameObject()->FindChild("pp"), nullptr);
            engine::GameObject* marker = ctrl->markers().at(next->curPos).get();
            EXPECT_TRUE(marker->activeSelf());
            ASSERT_GT(marker->transform().childCount(), 0);
            EXPECT_EQ(marker->transform().GetChild(0)->gameObject()->name(), "pp");
        } else {
            LiftTo(item, Board(Home(item)));
            ASSERT_EQ(item->status(), GirdStatus::GS_Over);
            EXPECT_EQ(ctrl->cash().fixedSinceIcon(), i + 1);
        }
    }
}

TEST_F(BoardTest, HintButtonTakesTheLeftmostTrayPieceHome) {
    OpenBoard(0);
    ASSERT_EQ(Data().tipCount, 3);
    GirdItem* leftmost = TrayLeftToRight().front();
    engine::ScriptedPointer p;
    p.Tap(engine::ScriptedPointer::ScreenPointOf(ctrl->TipBtn->gameObject()));
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    EXPECT_FALSE(Playing());
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 200));
    EXPECT_EQ(leftmost->status(), GirdStatus::GS_Over);
    EXPECT_EQ(Local(leftmost), Home(leftmost));
    EXPECT_EQ(ctrl->SlotCount(), 21);
    EXPECT_EQ(engine::Settings::GetInt("tipCount"), 2);
    auto* label = ctrl->TipBtn->transform().GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Text>();
    EXPECT_EQ(label->text, "2");
    EXPECT_EQ(sounds.count("secc.mp3"), 1);
}

// At 0 hints the badge shows the video mark (a video refills the stock) instead of a "0".
TEST_F(BoardTest, AnEmptyHintStockShowsTheVideoMarkOnTheBadge) {
    Data().SetNewTipCount(1);
    OpenBoard(0);
    engine::Transform* badge = ctrl->TipBtn->transform().GetChild(0);
    engine::GameObject* count = badge->GetChild(0)->gameObject();
    engine::GameObject* video = badge->gameObject()->FindChild(BoardHints::kVideoMark);
    ASSERT_NE(video, nullptr);
    auto shows = [&](const char* what) {
        return std::string(count->activeInHierarchy() ? "count " + count->GetComponent<engine::Text>()->text : "") +
                   (video->activeInHierarchy() ? "video" : "") == what;
    };
    EXPECT_TRUE(shows("count 1"));
    engine::ScriptedPointer p;
    p.Tap(engine::ScriptedPointer::ScreenPointOf(ctrl->TipBtn->gameObject()));
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 200));
    EXPECT_EQ(Data().tipCount, 0);
    EXPECT_TRUE(shows("video"));
    EXPECT_EQ(count->GetComponent<engine::Text>()->text, "0") << "the label keeps the count";
    ctrl->hints().VideoAddTipCount();
    EXPECT_TRUE(shows("count 3"));
}

// With the tray empty the hint takes a loose piece or group home. The group chosen is the first
// whose lead piece is loose: the member count is compared with the index kept so far, so the
// larger first group goes before a smaller later one.
TEST_F(BoardTest, HintWithAnEmptyTrayTakesTheFirstGroup) {
    const std::vector<GirdCell> first{{0, 1}, {1, 1}, {2, 1}}, second{{4, 4}, {5, 4}};
    std::string progress(42, '1');
    for (GirdCell c : first) progress[static_cast<size_t>(c.y * 7 + c.x)] = '0';
    for (GirdCell c : second) progress[static_cast<size_t>(c.y * 7 + c.x)] = '0';
    OpenBoard(kOpenPicture, progress);
    auto place = [&](const std::vector<GirdCell>& cells, Vec2 at) {
        GirdItem* lead = InTray(cells[0]);
        LiftTo(lead, CanvasToScreen(at));
        for (size_t i = 1; i < cells.size(); ++i) {
            GirdItem* next = InTray(cells[i]);
            LiftTo(next, Board(Local(lead) + (Home(next) - Home(lead))));
        }
    };
    place(first, {-420, -700});
    place(second, {120, -700});
    ASSERT_EQ(ctrl->SlotCount(), 0);
    ASSERT_EQ(ctrl->model().groups().size(), 2u);
    ASSERT_EQ(ctrl->model().groups()[0].size(), 3u);
    ASSERT_EQ(ctrl->model().groups()[1].size(), 2u);
    auto chosen = ctrl->hints().ReturnMoveList();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(ctrl->CellsOf(*chosen), ctrl->model().groups()[0]);

    engine::ScriptedPointer p;
    p.Tap(engine::ScriptedPointer::ScreenPointOf(ctrl->TipBtn->gameObject()));
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 200));
    for (GirdCell c : first) EXPECT_EQ(Item(c.x, c.y)->status(), GirdStatus::GS_Over);
    for (GirdCell c : second) EXPECT_EQ(Item(c.x, c.y)->status(), GirdStatus::GS_Move);
    ASSERT_EQ(ctrl->model().groups().size(), 1u);
    EXPECT_EQ(ctrl->model().groups()[0].size(), 2u);
}

TEST_F(BoardTest, IdleHintShowsTheHandUntilTheNextPress) {
    OpenBoard(0);
    GirdItem* leftmost = TrayLeftToRight().front();
    ASSERT_FALSE(ctrl->hints().hand());
    // A press starts the idle time again; 3 s later the hand shows (after the tray's 0.2 s scroll).
    engine::ScriptedPointer first;
    first.Tap(CanvasToScreen({0, -880}));
    ASSERT_TRUE(StepUntil([&] { return first.done(); }, 10));
    Step(170);
    EXPECT_FALSE(ctrl->hints().hand());
    ASSERT_TRUE(StepUntil([&] { return ctrl->hints().hand() != nullptr; }, 40));
    EXPECT_TRUE(ctrl->outlines().at(leftmost->curPos)->activeSelf());
    EXPECT_EQ(ctrl->hints().hand()->parent(), ctrl->boardLayer());
    // A press anywhere takes it away.
    engine::ScriptedPointer p;
    p.Tap(CanvasToScreen({0, -880}));
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    Step(2);
    EXPECT_FALSE(ctrl->hints().hand());
    EXPECT_FALSE(ctrl->outlines().at(leftmost->curPos)->activeSelf());
}

TEST_F(BoardTest, LastPieceGlowsOnPressAndFinishesThePicture) {
    OpenBoard(50, ProgressWith({{{3, 3}, '0'}}, '1'));
    GirdItem* last = InTray({3, 3});
    LiftTo(last, Board(Home(last) + Vec2{5, 5}), false);
    ASSERT_TRUE(StepUntil([&] { return last->status() == GirdStatus::GS_Over; }, 120));
    Step(5);
    EXPECT_EQ(sounds.count("lastone.mp3"), 1);
    EXPECT_EQ(sounds.count("allsecc.mp3"), 1);
    EXPECT_EQ(Data().curLevel, 1);
    EXPECT_EQ(engine::Settings::GetInt("curLevel"), 1);
    EXPECT_EQ(engine::Settings::GetInt("Max50"), 100);
    // A finished picture takes no more input until the next one.
    EXPECT_EQ(Data().gameStatu, GameStaus::GS_Tween);
}

TEST_F(BoardTest, NextLevelCoversTheLoadAndTheNewBoardUncoversIt) {
    OpenBoard(0);
    engine::Ref<GameCtrl> old(ctrl);
    ctrl->win().ToNextLevel();
    EXPECT_EQ(Data().curImageIndex, 1);
    engine::Ref<engine::GameObject> overlay(engine::GameObject::FindWithTag("StartLoadTween"));
    ASSERT_TRUE(overlay);
    engine::Transform& cover = *overlay->transform().GetChild(0);
    ASSERT_GE(cover.childCount(), 2);
    // Covered (0.5 s), the loading visuals on; the next frame swaps the board for picture 1.
    ASSERT_TRUE(StepUntil([&] { return cover.GetChild(0)->gameObject()->activeSelf(); }, 60));
    EXPECT_TRUE(cover.GetChild(1)->gameObject()->activeSelf());
    EXPECT_TRUE(old);
    ASSERT_TRUE(StepUntil([&] { return !old; }, 5));
    engine::GameObject* go = engine::GameObject::FindWithTag("GameCtrl");
    ASSERT_NE(go, nullptr);
    ctrl = go->GetComponent<GameCtrl>();
    // The new board switches the loading visuals off and fades the cover out, then removes it.
    EXPECT_FALSE(cover.GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(cover.GetChild(1)->gameObject()->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return !overlay; }, 40));
    ASSERT_TRUE(StepUntil([&] { return ctrl->distributed() && Playing(); }, 300));
    EXPECT_EQ(WithStatus(GirdStatus::GS_Over).size(), 20u);
    EXPECT_TRUE(BoardModel::CheckProgress(engine::Settings::GetString("image1"), 42));
}

}  // namespace
}  // namespace boardtest
