// Dragging as the player does it: scrolling and lifting from the tray, dropping back into it,
// snapping, joining, fixing and keeping pieces on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"

namespace boardtest {
namespace {

using engine::Vec2;

struct LiftCase {
    float rise;
    bool lifted;
};
void PrintTo(const LiftCase& c, std::ostream* os) { *os << "rise " << c.rise; }

class LiftTest : public BoardTest, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(LiftTest, OnlyARiseOverFiftyLiftsATrayPiece) {
    OpenBoard(0);
    GirdItem* item = TrayLeftToRight().front();
    const Vec2 from = Screen(item->gameObject());
    engine::ScriptedPointer p;
    // The drag begins past the threshold; the rise counts from there.
    p.Press(from).MoveTo(from + Vec2{0, 12}, 1).MoveTo(from + Vec2{0, 12 + GetParam().rise}, 3);
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 20));
    EXPECT_EQ(item->status(), GetParam().lifted ? GirdStatus::GS_Move : GirdStatus::GS_Scroll);
    EXPECT_EQ(ctrl->SlotCount(), GetParam().lifted ? 21 : 22);
    if (GetParam().lifted) {
        EXPECT_EQ(item->gameObject()->parent(), ctrl->boardLayer());
    }
    p.Release();
    ASSERT_TRUE(StepUntil([&] { return p.done() && Playing(); }, 120));
    Settle();
    // Released over the tray: back in it either way.
    EXPECT_EQ(item->status(), GirdStatus::GS_Scroll);
    EXPECT_EQ(ctrl->SlotCount(), 22);
}

INSTANTIATE_TEST_SUITE_P(Rise, LiftTest, ::testing::Values(LiftCase{45, false}, LiftCase{55, true}));

TEST_F(BoardTest, SidewaysDragOnATrayPieceScrollsTheTray) {
    OpenBoard(kOpenPicture);
    GirdItem* item = InTray({3, 3});
    engine::Transform& content = ctrl->ScrollTransform->transform();
    const float before = content.anchoredPosition().x;
    const Vec2 from = Screen(item->gameObject());
    engine::ScriptedPointer p;
    p.Press(from).MoveTo(from + Vec2{-12, 0}, 1).MoveTo(from + Vec2{-212, 30}, 5);
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 20));
    EXPECT_NEAR(content.anchoredPosition().x, before - 200, 0.01f);
    EXPECT_EQ(item->status(), GirdStatus::GS_Scroll);
    p.Release();
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    EXPECT_EQ(item->status(), GirdStatus::GS_Scroll);
    EXPECT_EQ(ctrl->SlotCount(), 42);
}

TEST_F(BoardTest, LiftedPieceLeavesAGapThatTheSlotsOnItsRightClose) {
    OpenBoard(0);
    std::vector<GirdItem*> before = TrayLeftToRight();
    GirdItem* lifted = before[2];
    const Vec2 from = Screen(lifted->gameObject());
    Drag(from, {from + Vec2{0, 80}, CanvasToScreen({0, -700})}, 4);
    std::vector<GirdItem*> after = TrayLeftToRight();
    before.erase(before.begin() + 2);
    EXPECT_EQ(after, before);
    engine::Transform& tray = ctrl->ScrollTransform->transform();
    const int n = tray.childCount();
    ASSERT_EQ(n, 21);
    for (int k = 0; k < n; ++k) {
        EXPECT_FLOAT_EQ(tray.GetChild(k)->localPosition().x, 230.0f * static_cast<float>(n - 1 - k)) << k;
        EXPECT_EQ(tray.GetChild(k)->GetChild(0)->anchoredPosition(), Vec2(0, 0)) << k;
    }
}

// A lone piece dropped over the tray goes back at its rounded place: x in the tray's content
// rounded to whole 230-unit slots, halves up.
struct RankCase {
    float x;
    int rank;  // -1: the last place
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << "x " << c.x; }

class TrayRankTest : public BoardTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(TrayRankTest, DroppedLonePieceGoesBackAtTheRoundedRank) {
    OpenBoard(0);
    GirdItem* item = TrayLeftToRight()[3];
    const Vec2 from = Screen(item->gameObject());
    // Lift it, then come down over the tray at content x.
    const Vec2 target = ctrl->ScrollTransform->transform().TransformPoint({GetParam().x, 20, 0}).xy();
    Drag(from, {from + Vec2{0, 80}, from + Vec2{0, 300}, target}, 4);
    std::vector<GirdItem*> tray = TrayLeftToRight();
    ASSERT_EQ(tray.size(), 22u);
    const int want = GetParam().rank < 0 ? 21 : GetParam().rank;
    EXPECT_EQ(std::find(tray.begin(), tray.end(), item) - tray.begin(), want);
    EXPECT_EQ(item->status(), GirdStatus::GS_Scroll);
    engine::Transform& t = ctrl->ScrollTransform->transform();
    for (int k = 0; k < t.childCount(); ++k) EXPECT_FLOAT_EQ(t.GetChild(k)->localPosition().x, 230.0f * static_cast<float>(21 - k));
    EXPECT_EQ(item->transform().anchoredPosition(), Vec2(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Drop, TrayRankTest,
                         ::testing::Values(RankCase{300, 1}, RankCase{114, 0}, RankCase{115, 1}, RankCase{-60, 0},
                                           RankCase{575, 3}, RankCase{1000, 4}));

TEST_F(BoardTest, ReturnedPieceGetsItsCashIconBack) {
    cash.open = true;
    std::string progress(42, '0');
    progress[10] = '2';
    OpenBoard(kOpenPicture, progress);
    GirdItem* item = InTray({3, 1});
    ASSERT_EQ(item->kind(), GirdType::GT_PP);
    ASSERT_NE(item->gameObject()->FindChild("pp"), nullptr);
    const Vec2 from = Screen(item->gameObject());
    Drag(from, {from + Vec2{0, 80}, from + Vec2{0, 300}, from}, 4);
    EXPECT_EQ(item->status(), GirdStatus::GS_Scroll);
    int icons = 0;
    for (auto& c : item->gameObject()->children()) icons += !c->destroyPending() && c->name() == "pp";
    EXPECT_EQ(icons, 1);
}

// Two pieces below the tray, outside the picture area (no snapping there): the second is
// dropped next to the first, off the right relation by `miss`.
struct JoinCase {
    Vec2 miss;
    bool joins;
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << "miss (" << c.miss.x << ", " << c.miss.y << ")"; }

class JoinTest : public BoardTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinTest, NeighbourJoinsWithinFiftyUnits) {
    OpenBoard(kOpenPicture);
    GirdItem* a = InTray({3, 2});
    LiftTo(a, CanvasToScreen({-200, -700}));
    ASSERT_EQ(a->status(), GirdStatus::GS_Move);
    const Vec2 aLocal = Local(a);
    GirdItem* b = InTray({4, 2});
    const Vec2 right = aLocal + (Home(b) - Home(a));
    LiftTo(b, Board(right + GetParam().miss));
    ASSERT_EQ(b->status(), GirdStatus::GS_Move);
    EXPECT_EQ(GroupOf(a) >= 0, GetParam().joins);
    EXPECT_EQ(GroupOf(a), GroupOf(b));
    EXPECT_EQ(ctrl->win().Totals().joins, GetParam().joins ? 1 : 0) << "the picture's totals count joins";
    if (GetParam().joins) {
        // The dropped piece lines up exactly with the one it joined.
        EXPECT_EQ(Local(a), aLocal);
        EXPECT_NEAR(Local(b).x, right.x, 1e-3f);
        EXPECT_NEAR(Local(b).y, right.y, 1e-3f);
        EXPECT_EQ(ctrl->model().groups().size(), 1u);
    } else {
        EXPECT_TRUE(ctrl->model().groups().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Miss, JoinTest,
                         ::testing::Values(JoinCase{{40, 0}, true}, JoinCase{{0, -40}, true}, JoinCase{{30, 40}, true},
                                           JoinCase{{60, 0}, false}, JoinCase{{36, 48}, false},
                                           JoinCase{{0, 55}, false}));

TEST_F(BoardTest, OneJoinPerDropInDirectionOrder) {
    OpenBoard(kOpenPicture);
    // B = (3,3) gets an upper neighbour U = (3,4) and a right neighbour R = (4,3), both loose
    // and both in the right relation: the drop joins U only, (0,+1) coming first.
    GirdItem* u = InTray({3, 4});
    LiftTo(u, CanvasToScreen({-300, -620}));
    GirdItem* b0 = Item(3, 3);
    const Vec2 bAt = Local(u) + (Home(b0) - Home(u));
    GirdItem* r = InTray({4, 3});
    LiftTo(r, Board(bAt + (Home(r) - Home(b0))));
    ASSERT_TRUE(ctrl->model().groups().empty());
    GirdItem* b = InTray({3, 3});
    LiftTo(b, Board(bAt + Vec2{20, 0}));
    ASSERT_EQ(ctrl->model().groups().size(), 1u);
    EXPECT_EQ(GroupOf(b), GroupOf(u));
    EXPECT_EQ(GroupOf(r), -1);
    // The next drop of the group joins the other.
    const Vec2 from = Screen(b->gameObject());
    Drag(from, {from + Vec2{0, 20}, from + Vec2{0, 12}}, 3);
    ASSERT_EQ(ctrl->model().groups().size(), 1u);
    EXPECT_EQ(ctrl->model().groups()[0].size(), 3u);
    EXPECT_EQ(GroupOf(r), GroupOf(b));
    EXPECT_EQ(ctrl->win().Totals().joins, 2);
}

// A group released with its pressed piece over the tray band does not stay there covering the
// tray: it lands on the board, the pressed piece on the nearest home that keeps every member on
// the grid, the group keeping its shape.
struct OverTrayCase {
    const char* name;
    GirdCell pressed, other;
    int column;      // released over the tray under this column of the board
    GirdCell lands;  // the home the pressed piece ends on
};
void PrintTo(const OverTrayCase& c, std::ostream* os) { *os << c.name; }

class GroupOverTrayTest : public BoardTest, public ::testing::WithParamInterface<OverTrayCase> {};

TEST_P(GroupOverTrayTest, SnapsOnTheBoard) {
    const OverTrayCase& c = GetParam();
    OpenBoard(kOpenPicture);
    GirdItem* a = InTray(c.pressed);
    LiftTo(a, CanvasToScreen({-200, -700}));
    GirdItem* b = InTray(c.other);
    LiftTo(b, Board(Local(a) + (Home(b) - Home(a))));
    ASSERT_GE(GroupOf(a), 0);
    ASSERT_EQ(GroupOf(a), GroupOf(b));
    const Vec2 relation = Local(b) - Local(a);
    engine::GameObject* view = ctrl->ScrollTransform->parent();
    const Vec2 over{Board(Home(Item(c.column, 0))).x, Screen(view).y + 10};
    MoveTo(a, over);
    EXPECT_EQ(ctrl->SlotCount(), 40) << "the tray takes no group";
    EXPECT_EQ(a->gameObject()->parent(), ctrl->boardLayer());
    EXPECT_NEAR(Local(a).x, Home(Item(c.lands.x, c.lands.y)).x, 1e-3f);
    EXPECT_NEAR(Local(a).y, Home(Item(c.lands.x, c.lands.y)).y, 1e-3f);
    EXPECT_NEAR((Local(b) - Local(a)).x, relation.x, 1e-3f);
    EXPECT_NEAR((Local(b) - Local(a)).y, relation.y, 1e-3f);
    for (GirdItem* m : {a, b}) {
        EXPECT_EQ(m->status(), GirdStatus::GS_Move);
        EXPECT_GE(Local(m).y, 0.0f);
        EXPECT_TRUE(Playing());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, GroupOverTrayTest,
    ::testing::Values(OverTrayCase{"PairSideBySide", {2, 1}, {3, 1}, 1, {1, 0}},
                      // The pressed piece is the upper one: one row up so the lower stays on.
                      OverTrayCase{"PressedOnTop", {4, 3}, {4, 2}, 1, {1, 1}},
                      // The pressed piece is the right one: under column 0 it takes column 1.
                      OverTrayCase{"PressedOnTheRight", {3, 4}, {2, 4}, 0, {1, 0}}),
    [](const ::testing::TestParamInfo<OverTrayCase>& i) { return i.param.name; });

TEST_F(BoardTest, GroupDroppedInThePictureSnapsWithItsShape) {
    OpenBoard(kOpenPicture);
    GirdItem* a = InTray({2, 1});
    LiftTo(a, CanvasToScreen({-200, -700}));
    GirdItem* b = InTray({3, 1});
    LiftTo(b, Board(Local(a) + (Home(b) - Home(a))));
    ASSERT_GE(GroupOf(a), 0);
    // Near the home of cell (4, 3), 30 units off: a snaps onto that home, b keeps beside it.
    const Vec2 target = Home(Item(4, 3)) + Vec2{30, -20};
    MoveTo(a, Board(target));
    EXPECT_NEAR(Local(a).x, Home(Item(4, 3)).x, 1e-3f);
    EXPECT_NEAR(Local(a).y, Home(Item(4, 3)).y, 1e-3f);
    EXPECT_NEAR(Local(b).x - Local(a).x, Home(b).x - Home(a).x, 1e-3f);
    EXPECT_EQ(a->status(), GirdStatus::GS_Move);
    EXPECT_EQ(sounds.count("notsecc.mp3"), 3);
}

// Released exactly half way between two homes: the cell met first scanning x then y wins.
struct TieCase {
    GirdCell own, other;
    bool fixed;  // the own cell is met first
};
void PrintTo(const TieCase& c, std::ostream* os) {
    *os << "(" << c.own.x << "," << c.own.y << ") vs (" << c.other.x << "," << c.other.y << ")";
}

class TieTest : public BoardTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(TieTest, HalfWayGoesToTheFirstCellInXMajorOrder) {
    OpenBoard(kOpenPicture);
    const TieCase& c = GetParam();
    GirdItem* item = InTray(c.own);
    const Vec2 h1 = Home(item), h2 = Home(Item(c.other.x, c.other.y));
    const Vec2 mid = (h1 + h2) * 0.5f;
    ASSERT_EQ(Vec2::Distance(mid, h1), Vec2::Distance(mid, h2));
    const Vec2 from = Screen(item->gameObject());
    engine::ScriptedPointer p;
    p.Press(from).MoveTo(from + Vec2{0, 12}, 1).MoveTo(from + Vec2{0, 92}, 4).MoveTo(Board(mid), 4);
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 40));
    ASSERT_EQ(Local(item), mid);
    p.Release();
    ASSERT_TRUE(StepUntil([&] { return p.done() && Playing(); }, 120));
    Settle();
    const bool ownFirst = c.fixed;
    EXPECT_EQ(item->status(), ownFirst ? GirdStatus::GS_Over : GirdStatus::GS_Move);
    const Vec2 first = ownFirst ? h1 : h2;
    EXPECT_NEAR(Local(item).x, first.x, 1e-3f);
    EXPECT_NEAR(Local(item).y, first.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Halfway, TieTest,
                         ::testing::Values(TieCase{{2, 3}, {3, 3}, true}, TieCase{{3, 3}, {2, 3}, false},
                                           TieCase{{4, 1}, {4, 2}, true}, TieCase{{4, 2}, {4, 1}, false}));

TEST_F(BoardTest, PieceDroppedNearHomeIsFixedAndSaved) {
    OpenBoard(kOpenPicture);
    GirdItem* item = InTray({5, 2});
    LiftTo(item, Board(Home(item) + Vec2{-35, 25}));
    EXPECT_EQ(item->status(), GirdStatus::GS_Over);
    EXPECT_EQ(Local(item), Home(item));
    EXPECT_EQ(engine::Settings::GetString("image30")[2 * 7 + 5], '1');
    EXPECT_EQ(sounds.count("secc.mp3"), 1);
    EXPECT_EQ(sounds.count("notsecc.mp3"), 0);
    // Fixed pieces lie under the loose ones and take no more input.
    EXPECT_EQ(item->transform().GetSiblingIndex(), 0);
    const Vec2 at = Screen(item->gameObject());
    Drag(at, {at + Vec2{0, 200}}, 3, false);
    Settle();
    EXPECT_EQ(Local(item), Home(item));
}

TEST_F(BoardTest, PieceThrownBelowTheScreenComesBackToMinus800) {
    OpenBoard(kOpenPicture);
    GirdItem* item = InTray({1, 1});
    LiftTo(item, CanvasToScreen({120, -940}));
    EXPECT_EQ(item->status(), GirdStatus::GS_Move);
    EXPECT_NEAR(CanvasPos(item).y, -800, 1e-3f);
    EXPECT_NEAR(CanvasPos(item).x, 120, 1e-3f);
    EXPECT_EQ(sounds.count("notsecc.mp3"), 1);
}

TEST_F(BoardTest, ALoosePieceCastsALiftShadowAndAFixedOneDoesNot) {
    OpenBoard(kOpenPicture);
    GirdItem* loose = InTray({1, 1});
    LiftTo(loose, CanvasToScreen({-300, -700}));
    ASSERT_EQ(loose->status(), GirdStatus::GS_Move);
    Step(1);
    engine::GameObject* shadow = ctrl->liftShadow({1, 1});
    ASSERT_NE(shadow, nullptr);
    // Offset down and to the right of the piece, the piece's own shape, faint and not tappable.
    const engine::Vec3 d = shadow->transform().localPosition() - loose->transform().localPosition();
    EXPECT_GT(d.x, 0);
    EXPECT_LT(d.y, 0);
    auto* image = shadow->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite, loose->GetComponent<engine::Image>()->sprite);
    EXPECT_LT(image->color.a, 0.5f);
    EXPECT_FALSE(image->raycastTarget);
    // Drawn over the fixed pieces and under the loose one.
    engine::Transform* layer = shadow->transform().parent();
    EXPECT_LT(layer->GetSiblingIndex(), loose->transform().GetSiblingIndex());
    for (GirdItem* fixed : WithStatus(GirdStatus::GS_Over)) {
        EXPECT_LT(fixed->transform().GetSiblingIndex(), layer->GetSiblingIndex());
        EXPECT_EQ(ctrl->liftShadow(fixed->curPos), nullptr);
    }
    // The shadow follows the piece and goes once the piece is home.
    MoveTo(loose, CanvasToScreen({-200, -650}));
    ASSERT_EQ(loose->status(), GirdStatus::GS_Move);
    EXPECT_EQ(shadow->transform().localPosition() - loose->transform().localPosition(), d);
    MoveTo(loose, Board(Home(loose)));
    ASSERT_EQ(loose->status(), GirdStatus::GS_Over);
    Step(1);
    EXPECT_EQ(ctrl->liftShadow({1, 1}), nullptr);
}

TEST_F(BoardTest, OnlyTheFarthestPieceIsPulledBackPerDrop) {
    OpenBoard(kOpenPicture);
    GirdItem* a = InTray({1, 1});
    LiftTo(a, CanvasToScreen({-300, -700}));
    GirdItem* b = InTray({5, 5});
    LiftTo(b, CanvasToScreen({300, -700}));
    // Both put outside by hand; the next drop clamps only the one lying farther out.
    a->transform().SetLocalPosition(a->transform().localPosition() + engine::Vec3{0, -150, 0});
    b->transform().SetLocalPosition(b->transform().localPosition() + engine::Vec3{0, -200, 0});
    GirdItem* c = InTray({0, 0});
    LiftTo(c, CanvasToScreen({0, -650}));
    EXPECT_NEAR(CanvasPos(a).y, -850, 1e-3f);
    EXPECT_NEAR(CanvasPos(b).y, -800, 1e-3f);
}

TEST_F(BoardTest, TargetOutlineShowsWithinAHundredAndHidesBeyond) {
    OpenBoard(kOpenPicture);
    GirdItem* item = InTray({3, 2});
    engine::GameObject* outline = ctrl->outlines().at({3, 2}).get();
    ASSERT_NE(outline, nullptr);
    const Vec2 from = Screen(item->gameObject());
    engine::ScriptedPointer p;
    p.Press(from).MoveTo(from + Vec2{0, 12}, 1).MoveTo(from + Vec2{0, 92}, 4);
    const Vec2 home = Home(item);
    struct Step {
        Vec2 at;
        bool shown;
    };
    // Beyond 200 the outline keeps its last state.
    const Step steps[] = {{home + Vec2{0, 300}, false}, {home + Vec2{90, 0}, true}, {home + Vec2{150, 0}, false},
                          {home + Vec2{60, 0}, true},   {home + Vec2{0, 250}, true}};
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 20));
    for (const Step& s : steps) {
        p.MoveTo(Board(s.at), 1);
        ASSERT_TRUE(StepUntil([&] { return p.done(); }, 5));
        EXPECT_EQ(outline->activeSelf(), s.shown) << s.at.x - home.x << "," << s.at.y - home.y;
    }
    p.MoveTo(CanvasToScreen({0, -700}), 2).Release();
    ASSERT_TRUE(StepUntil([&] { return p.done() && Playing(); }, 120));
    EXPECT_FALSE(outline->activeSelf());
}

TEST_F(BoardTest, InputDuringADropIsIgnored) {
    OpenBoard(kOpenPicture);
    GirdItem* a = InTray({1, 4});
    LiftTo(a, CanvasToScreen({-200, -700}));
    GirdItem* b = InTray({5, 4});
    const Vec2 from = Screen(b->gameObject());
    engine::ScriptedPointer p;
    p.Press(from).MoveTo(from + Vec2{0, 12}, 1).MoveTo(from + Vec2{0, 92}, 4).MoveTo(Board(Home(b) + Vec2{20, 20}), 3);
    p.Release();
    // While b snaps home (the board is busy), a press-and-drag on a does nothing.
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 40));
    ASSERT_EQ(Data().gameStatu, GameStaus::GS_Tween);
    const Vec2 aLocal = Local(a);
    const Vec2 at = Screen(a->gameObject());
    engine::ScriptedPointer q;
    q.Press(at).MoveTo(at + Vec2{0, 12}, 1).MoveTo(at + Vec2{100, 100}, 2).Release();
    ASSERT_TRUE(StepUntil([&] { return q.done(); }, 20));
    EXPECT_EQ(Local(a), aLocal);
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 120));
    EXPECT_EQ(b->status(), GirdStatus::GS_Over);
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

using engine::Vec2;

// The model keeps where every loose piece lies: after a drop, after a join, and after a drag the
// board did not take (it was busy when the pointer came up), so later joins see the real places.
TEST_F(BoardTest, ModelKeepsWhereLoosePiecesCameToRest) {
    OpenBoard(kOpenPicture);
    auto expectInStep = [&](GirdItem* item) {
        EXPECT_EQ(ctrl->model().position(item->curPos), item->transform().localPosition())
            << item->curPos.x << "," << item->curPos.y;
    };
    GirdItem* a = InTray({2, 2});
    LiftTo(a, CanvasToScreen({-200, -700}));
    ASSERT_EQ(a->status(), GirdStatus::GS_Move);
    expectInStep(a);
    GirdItem* b = InTray({3, 2});
    LiftTo(b, Board(Local(a) + (Home(b) - Home(a)) + Vec2{20, -10}));
    ASSERT_GE(GroupOf(a), 0);
    expectInStep(a);
    expectInStep(b);

    // A drag whose release comes while the board is busy: the pieces stay where it left them.
    engine::ScriptedPointer p;
    const Vec2 from = Screen(a->gameObject());
    engine::gestures::Drag(p, from, {from + Vec2{0, 12}, from + Vec2{160, 90}}, {.framesPerSegment = 6});
    ASSERT_TRUE(StepUntil([&] { return Local(a) != ctrl->model().position(a->curPos).xy(); }, 30));
    Data().gameStatu = GameStaus::GS_Tween;
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 60));
    expectInStep(a);
    expectInStep(b);
    Data().gameStatu = GameStaus::GS_Play;
}

}  // namespace
}  // namespace boardtest
