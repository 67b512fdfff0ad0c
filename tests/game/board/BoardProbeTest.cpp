// The board probe reads the controller's own model (no copy of its own) through joins and fixes,
// and the progress that model writes is what the store holds.
#include <string>

#include "BoardFixture.h"
#include "platform/core/Settings.h"

namespace boardtest {
namespace {

using engine::Vec2;

void ExpectSameBoard(const BoardModel& seen, const BoardModel& rules) { EXPECT_EQ(&seen, &rules); }

TEST_F(BoardTest, ProbeSeesWhatTheRulesHoldThroughJoinsAndFixes) {
    cash.open = true;
    OpenBoard(0);
    const std::string stored = engine::Settings::GetString(DataManager::ImageKey(0));
    ExpectSameBoard(Probe().board(), ctrl->model());
    EXPECT_EQ(Probe().board().WriteProgress(), stored) << "the built board shows the stored progress";
    EXPECT_EQ(ctrl->model().WriteProgress(), stored);

    // Two plain tray neighbours in a row, and a third plain piece for home.
    std::vector<GirdCell> pair, single;
    for (int i = 0; i + 1 < 42 && pair.empty(); ++i)
        if (i % 7 < 6 && stored[static_cast<size_t>(i)] == '0' && stored[static_cast<size_t>(i) + 1] == '0')
            pair = {{i % 7, i / 7}, {i % 7 + 1, i / 7}};
    ASSERT_FALSE(pair.empty());
    for (int i = 0; i < 42 && single.empty(); ++i) {
        const GirdCell c{i % 7, i / 7};
        if (stored[static_cast<size_t>(i)] == '0' && c != pair[0] && c != pair[1]) single = {c};
    }
    ASSERT_FALSE(single.empty());

    GirdItem* a = InTray(pair[0]);
    LiftTo(a, CanvasToScreen({-200, -700}));
    ASSERT_EQ(a->status(), GirdStatus::GS_Move);
    GirdItem* b = InTray(pair[1]);
    LiftTo(b, Board(Local(a) + (Home(b) - Home(a)) + Vec2{20, -10}));
    ASSERT_EQ(ctrl->model().groups().size(), 1u);
    ExpectSameBoard(Probe().board(), ctrl->model());
    EXPECT_EQ(Probe().Links(), 1);
    // A new pair lists the dropped piece first.
    EXPECT_EQ(Probe().Cluster(pair[0]), (BoardModel::Cells{pair[1], pair[0]}));

    GirdItem* c = InTray(single[0]);
    LiftTo(c, HomeOnScreen(single[0]) + Vec2{4, 3});
    ASSERT_EQ(c->status(), GirdStatus::GS_Over);
    ExpectSameBoard(Probe().board(), ctrl->model());
    const std::string after = engine::Settings::GetString(DataManager::ImageKey(0));
    EXPECT_EQ(after[static_cast<size_t>(ctrl->model().Index(single[0]))], '1');
    EXPECT_EQ(Probe().board().WriteProgress(), after);

    // The pair goes home as a group: the group is gone and both cells are placed.
    MoveTo(a, HomeOnScreen(pair[0]));
    EXPECT_TRUE(ctrl->model().groups().empty());
    ExpectSameBoard(Probe().board(), ctrl->model());
    EXPECT_EQ(Probe().board().WriteProgress(), engine::Settings::GetString(DataManager::ImageKey(0)));
    EXPECT_EQ(Probe().Count(GirdStatus::GS_Over), ctrl->model().PlacedCount());
}

}  // namespace
}  // namespace boardtest
