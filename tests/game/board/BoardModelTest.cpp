// The board's rules on a plain value, without the engine: a 7 x 6 grid of 100-unit cells (homes
// at the cell centres, picture 700 x 600).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/BoardModel.h"
#include "game/board/BoardTray.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using Cells = BoardModel::Cells;

// Board rules are checked by putting cells straight into a state, calling one rule and comparing
// both its result and what it left in the model. Board() supplies a grid with its pieces in the
// tray, Loose() lifts a piece out of it and Off() works out where a displaced piece lies. Groups
// are then set by hand or grown through JoinOne, and FixAtHome ends a piece's travel. Reading a
// progress string sets statuses and kinds, so tests do it before they lift pieces. The rules with
// many edge values run from tables of cases.
constexpr float kPitch = 100;

// Forty-two '0' characters put each cell in the tray (GS_Scroll) with no kind, so a test has to
// lift the pieces it wants in play. The check is an EXPECT because the ASSERT macros return
// without a value and cannot be used in a function that returns the model.
BoardModel Board() {
    BoardModel m = BoardModel::Grid(7, 6, {kPitch, kPitch});
    EXPECT_TRUE(m.ReadProgress(std::string(42, '0')));
    return m;
}

// Lifts a cell onto the board at `at`.
void Loose(BoardModel& m, GirdCell c, Vec3 at) {
    // The status matters as much as the position: a piece still marked GS_Scroll is passed over
    // for joining and for being at home, wherever it lies.
    m.SetStatus(c, GirdStatus::GS_Move);
    m.SetPosition(c, at);
}
// Cells given the same `d` keep the spacing they have in the finished picture, so equal
// displacements mean a perfect fit. For example, (1, 1) has its home at (150, 150), and with d =
// (300, 0) it lies at (450, 150).
Vec3 Off(const BoardModel& m, GirdCell c, Vec2 d) { return m.home(c) + Vec3(d); }

TEST(BoardModel, GridHomesAndPicture) {
    const BoardModel m = BoardModel::Grid(7, 6, {kPitch, kPitch});
    EXPECT_EQ(m.size(), 42);
    EXPECT_EQ(m.picture(), (Vec2{700, 600}));
    EXPECT_EQ(m.home({0, 0}), (Vec3{50, 50, 0}));
    EXPECT_EQ(m.home({6, 5}), (Vec3{650, 550, 0}));
    // Indices run along x first: 2 * 7 + 3 = 17. Progress strings use the same order, so character
    // 17 belongs to cell (3, 2).
    EXPECT_EQ(m.Index({3, 2}), 17);
    EXPECT_EQ(m.CellAt(17), (GirdCell{3, 2}));
}

// A dropped lone piece and a loose neighbour: whether they join depends on how far the neighbour
// lies from its place relative to the dropped piece.
struct JoinCase {
    const char* name;
    Vec2 neighbourSlip;  // the neighbour's displacement minus the dropped piece's
    GirdStatus neighbourStatus;
    bool joins;
};

class JoinDistance : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinDistance, JoinsWithinFiftyOnlyWithLoosePieces) {
    BoardModel m = Board();
    const GirdCell a{2, 2}, b{3, 2};
    const Vec2 shift{210, -120};  // both far from home, so nothing snaps them there
    Loose(m, a, Off(m, a, shift));
    m.SetStatus(b, GetParam().neighbourStatus);
    // The slip comes on top of the shared shift, so its length is the distance being judged. {30,
    // 40} has length 50 and still joins, which makes the limit inclusive; {60, 0} does not.
    m.SetPosition(b, Off(m, b, shift + GetParam().neighbourSlip));
    const auto join = m.JoinOne({a});
    ASSERT_EQ(join.has_value(), GetParam().joins);
    // Without a join there is no result to look into, so this branch checks that the model was
    // left alone and returns before `join->` is used.
    if (!join) {
        EXPECT_TRUE(m.groups().empty());
        EXPECT_EQ(m.position(a), Off(m, a, shift)) << "nothing moves without a join";
        return;
    }
    EXPECT_EQ(join->with, b);
    ASSERT_EQ(m.groups().size(), 1u);
    // Two lone pieces form a new group with the dropped one first.
    EXPECT_EQ(m.groups()[0], (Cells{a, b}));
    // The dropped piece is aligned exactly with the neighbour.
    EXPECT_EQ(m.position(a) - m.home(a), m.position(b) - m.home(b));
    // The neighbour stays put and the dropped piece moves to it: with slip {30, 40}, `a` moves by
    // (30, 40). `front` nevertheless names both, since it covers the whole joined group.
    EXPECT_EQ(join->moved, (Cells{a}));
    EXPECT_EQ(join->front, (Cells{a, b}));
}

// The last two cases have no slip at all, so the neighbour's status alone can explain why they do
// not join.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinDistance,
    ::testing::Values(JoinCase{"Exact", {0, 0}, GirdStatus::GS_Move, true},
                      JoinCase{"Forty", {40, 0}, GirdStatus::GS_Move, true},
                      JoinCase{"Fifty", {30, 40}, GirdStatus::GS_Move, true},
                      JoinCase{"Sixty", {60, 0}, GirdStatus::GS_Move, false},
                      JoinCase{"InTray", {0, 0}, GirdStatus::GS_Scroll, false},
                      JoinCase{"Fixed", {0, 0}, GirdStatus::GS_Over, false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(BoardModel, CandidatesInDirectionOrderAndOneJoinPerDrop) {
    BoardModel m = Board();
    // Up is y + 1, so rows are counted from the bottom of the picture.
    const GirdCell c{3, 3}, up{3, 4}, down{3, 2}, right{4, 3}, left{2, 3};
    const Vec2 shift{0, 200};
    // One shift for the five pieces makes each neighbour a perfect fit, which leaves direction as
    // the only thing that can decide between them.
    for (GirdCell n : {c, up, down, right, left}) Loose(m, n, Off(m, n, shift));
    EXPECT_EQ(m.JoinCandidates({c}), (Cells{up, down, right, left}));
    // A corner keeps only neighbours inside the grid.
    Loose(m, {0, 0}, m.home({0, 0}));
    // (1, 0) is lifted before (0, 1) but listed after it below: the direction sets the order, not
    // the time of lifting.
    Loose(m, {1, 0}, m.home({1, 0}));
    Loose(m, {0, 1}, m.home({0, 1}));
    EXPECT_EQ(m.JoinCandidates({{0, 0}}), (Cells{{0, 1}, {1, 0}}));

    // Four neighbours fit, yet one call joins just the first candidate. The other three have to
    // wait for later drops.
    auto join = m.JoinOne({c});
    ASSERT_TRUE(join);
    EXPECT_EQ(join->with, up);
    EXPECT_EQ(m.groups(), (std::vector<Cells>{{c, up}}));
    // The next drop of the group takes the next candidate; members are never candidates again.
    EXPECT_EQ(m.JoinCandidates({c, up}), (Cells{down, right, left}));
    // The second drop passes the whole group. The cells around `up`, such as (3, 5), are still in
    // the tray, so they do not compete with `down`.
    join = m.JoinOne({c, up});
    ASSERT_TRUE(join);
    EXPECT_EQ(join->with, down);
    EXPECT_EQ(m.groups(), (std::vector<Cells>{{c, up, down}}));
}

TEST(BoardModel, JoiningMergesGroupsAndAlignsTheDroppedGroup) {
    BoardModel m = Board();
    // Group A = (1,1)+(2,1) displaced by (300, 0); group B = (3,1)+(4,1) displaced by (320, 10).
    const GirdCell a0{1, 1}, a1{2, 1}, b0{3, 1}, b1{4, 1};
    for (GirdCell c : {a0, a1}) Loose(m, c, Off(m, c, {300, 0}));
    for (GirdCell c : {b0, b1}) Loose(m, c, Off(m, c, {320, 10}));
    // The slip between the groups is (20, 10), about 22.4 long and so within reach. Both groups
    // must be registered here, because lifting pieces side by side does not group them.
    m.SetGroups({{b0, b1}, {a0, a1}});
    const auto join = m.JoinOne({a0, a1});
    ASSERT_TRUE(join);
    EXPECT_EQ(join->with, b0);
    // The dropped group joins the other: its members are appended to it and it is removed.
    EXPECT_EQ(m.groups(), (std::vector<Cells>{{b0, b1, a0, a1}}));
    EXPECT_EQ(join->front, (Cells{b0, b1, a0, a1}));
    EXPECT_EQ(join->moved, (Cells{a0, a1}));
    // The dropped group takes over the other's displacement as a whole: (300, 0) becomes (320, 10)
    // for both of its members, while b0 and b1 stay where they were.
    for (GirdCell c : {a0, a1, b0, b1}) EXPECT_EQ(m.position(c), Off(m, c, {320, 10}));

    // A lone piece dropped beside a group is appended to it.
    const GirdCell lone{5, 1};
    // The difference from the group's (320, 10) is (10, -10), about 14.1 long, so the piece joins
    // and is then pulled into line.
    Loose(m, lone, Off(m, lone, {330, 0}));
    ASSERT_TRUE(m.JoinOne({lone}));
    EXPECT_EQ(m.groups(), (std::vector<Cells>{{b0, b1, a0, a1, lone}}));
    EXPECT_EQ(m.position(lone), Off(m, lone, {320, 10}));

    // A group dropped beside a lone piece takes it in.
    BoardModel n = Board();
    for (GirdCell c : {a0, a1}) Loose(n, c, Off(n, c, {300, 0}));
    Loose(n, b0, Off(n, b0, {310, 0}));
    n.SetGroups({{a0, a1}});
    ASSERT_TRUE(n.JoinOne({a0, a1}));
    // The existing group is kept and the lone neighbour goes to its end, although the group is the
    // side that was dropped and moved.
    EXPECT_EQ(n.groups(), (std::vector<Cells>{{a0, a1, b0}}));
    EXPECT_EQ(n.position(a0), Off(n, a0, {310, 0}));
}

// Nearest home and the snap of a release.
struct SnapCase {
    const char* name;
    Vec3 at;                      // where the pressed piece (1, 1) lies
    std::optional<Vec2> delta;    // none: not snapped
};

class Snap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(Snap, ReleaseSnapsToTheNearestHome) {
    BoardModel m = Board();
    Loose(m, {1, 1}, GetParam().at);
    // The delta is the piece's position minus the nearest home. At (462, 241) that home is (450,
    // 250), which gives (12, -9); subtracting the delta puts the piece on it.
    const auto delta = m.SnapDelta({1, 1});
    // Presence is compared first and ends the test on a mismatch, so neither optional is read
    // while empty.
    ASSERT_EQ(delta.has_value(), GetParam().delta.has_value());
    if (delta) {
        EXPECT_EQ(*delta, *GetParam().delta);
    }
}

// The right and top edges already count as outside: x = 700 or y = 600 gives no snap, while (699,
// 599) still finds the home at (650, 550). In the halfway cases the sign shows the winner: 400 -
// 350 = 50, where the other cell would have given -50.
INSTANTIATE_TEST_SUITE_P(
    Cases, Snap,
    ::testing::Values(SnapCase{"OnAHome", {450, 250, 0}, Vec2{0, 0}},
                      SnapCase{"NearAHome", {462, 241, 0}, Vec2{12, -9}},
                      // Halfway between (3,2) and (4,2): the cell met first, x outer, wins.
                      SnapCase{"HalfwayInX", {400, 250, 0}, Vec2{50, 0}},
                      // Halfway between (3,2) and (3,3): y inner, the lower one is met first.
                      SnapCase{"HalfwayInY", {350, 300, 0}, Vec2{0, 50}},
                      SnapCase{"LeftOfThePicture", {-1, 250, 0}, std::nullopt},
                      SnapCase{"BelowThePicture", {250, -0.5f, 0}, std::nullopt},
                      SnapCase{"AtTheRightEdge", {700, 250, 0}, std::nullopt},
                      SnapCase{"AtTheTopEdge", {250, 600, 0}, std::nullopt},
                      SnapCase{"JustInside", {699, 599, 0}, Vec2{49, 49}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(BoardModel, NearestHomeWithinARange) {
    const BoardModel m = Board();
    EXPECT_EQ(m.NearestHome({640, 540, 0}, {0, 0}, {6, 5}), (GirdCell{6, 5}));
    // The two cells are the inclusive corners of the range searched. The true nearest home, (6,
    // 5), lies beyond (4, 3), so the closest cell allowed is returned.
    EXPECT_EQ(m.NearestHome({640, 540, 0}, {0, 0}, {4, 3}), (GirdCell{4, 3}));
    // A range from column 3 to column 2 holds no cells, so there is no result.
    EXPECT_FALSE(m.NearestHome({0, 0, 0}, {3, 0}, {2, 5}));
}

TEST(BoardModel, GroupOverTheTrayLandsWithEveryMemberOnTheGrid) {
    BoardModel m = Board();
    // A row of three whose pressed piece is the left one, released below the picture's right end:
    // the pressed piece may go no further right than column 4.
    const Cells row{{1, 0}, {2, 0}, {3, 0}};
    for (GirdCell c : row) Loose(m, c, Off(m, c, {560, -300}));
    m.SetGroups({row});
    // Two members lie to the right of the pressed one, so column 4 is its limit: 4 + 2 = 6, the
    // last column. It lies at (710, -250) and the home of (4, 0) is (450, 50), which gives (260,
    // -300). Column 6 is nearer but would push the others off the grid.
    EXPECT_EQ(m.OntoBoardDelta({1, 0}), (Vec2{710 - 450, -250 - 50}));
    // Pressed on the right member: it may go no further left than column 2.
    for (GirdCell c : row) Loose(m, c, Off(m, c, {-400, 0}));
    // The pressed piece lies at (-50, 50), and its two members to the left need columns 0 and 1.
    // Its target is therefore (2, 0) at (250, 50), giving (-300, 0).
    EXPECT_EQ(m.OntoBoardDelta({3, 0}), (Vec2{-50 - 250, 0}));
}

TEST(BoardModel, FixingAtHomeGivesTheRewardKindAndDropsTheGroup) {
    struct Case {
        std::vector<GirdType> kinds;
        int32_t reward;
    };
    const Case cases[] = {
        {{GirdType::GT_None, GirdType::GT_None}, 0},
        {{GirdType::GT_AM, GirdType::GT_None}, 2},
        {{GirdType::GT_None, GirdType::GT_PP}, 1},
        {{GirdType::GT_AM, GirdType::GT_PP}, 1},  // PayPal wins over Amazon
    };
    for (const Case& k : cases) {
        BoardModel m = Board();
        const Cells pair{{2, 3}, {3, 3}};
        for (size_t i = 0; i < pair.size(); ++i) {
            // The offset (6, -5) is about 7.8 long, near enough to count as at home but not exact,
            // so the later position check proves that fixing moves the piece.
            Loose(m, pair[i], Off(m, pair[i], {6, -5}));
            m.SetKind(pair[i], k.kinds[i]);
        }
        // The first group is a bystander: fixing the pair must remove the pair's group and leave
        // this one in place.
        m.SetGroups({{{0, 0}, {0, 1}}, pair});
        ASSERT_TRUE(m.AnyAtHome(pair));
        const BoardModel::Fix fix = m.FixAtHome(pair);
        EXPECT_EQ(fix.reward, k.reward);
        EXPECT_EQ(fix.fromTray, 0);
        for (GirdCell c : pair) {
            EXPECT_EQ(m.status(c), GirdStatus::GS_Over);
            EXPECT_EQ(m.position(c), m.home(c));
        }
        EXPECT_EQ(m.groups(), (std::vector<Cells>{{{0, 0}, {0, 1}}}));
        // Once placed, a cell is written as '1' even if it carried a kind, so the kind is gone
        // from the stored text.
        EXPECT_EQ(m.WriteProgress()[static_cast<size_t>(m.Index(pair[0]))], '1');
    }
}

TEST(BoardModel, HomeToleranceIsTenAndOnlyForPiecesOnTheBoard) {
    BoardModel m = Board();
    const GirdCell c{4, 4};
    Loose(m, c, Off(m, c, {6, 7.9f}));  // 9.9 from home
    EXPECT_TRUE(m.AnyAtHome({c}));
    // The distance is the root of 36 + 64, exactly 10, and no longer counts: the tolerance is a
    // strict "less than".
    m.SetPosition(c, Off(m, c, {6, 8}));  // exactly 10
    EXPECT_FALSE(m.AnyAtHome({c}));
    m.SetPosition(c, m.home(c));
    m.SetStatus(c, GirdStatus::GS_Scroll);
    EXPECT_FALSE(m.AnyAtHome({c})) << "a piece in the tray is not on its home";
    // FixAtHome does not turn a tray piece away; it reports how many of the given cells were still
    // in the tray.
    EXPECT_EQ(m.FixAtHome({c}).fromTray, 1) << "fixing a tray piece is counted for the warning";
}

TEST(BoardModel, WinAndTheLastPiece) {
    BoardModel m = Board();
    std::string all(42, '1');
    // Index 40 is cell (5, 5), since 5 * 7 + 5 = 40. It is the one cell left in the tray.
    all[40] = '0';
    ASSERT_TRUE(m.ReadProgress(all));
    EXPECT_FALSE(m.Won());
    EXPECT_TRUE(m.LastOneLeft());
    EXPECT_EQ(m.PlacedCount(), 41);
    const GirdCell last = m.CellAt(40);
    Loose(m, last, m.home(last));
    m.FixAtHome({last});
    EXPECT_TRUE(m.Won());
    // LastOneLeft means exactly one cell is missing, so it turns false again when that cell is
    // placed.
    EXPECT_FALSE(m.LastOneLeft());
    // A board with no cells has none unplaced either, so a bare "nothing is missing" test would
    // call it won.
    EXPECT_FALSE(BoardModel().Won()) << "an empty board is never won";
}

TEST(BoardModel, ProgressRoundTrip) {
    const std::string strings[] = {
        std::string(42, '0'),
        std::string(42, '1'),
        "012301230123012301230123012301230123012301",
        "100000000000000000000000000000000000000023",
    };
    for (const std::string& s : strings) {
        BoardModel m = BoardModel::Grid(7, 6, {kPitch, kPitch});
        ASSERT_TRUE(m.ReadProgress(s)) << s;
        EXPECT_EQ(m.WriteProgress(), s);
        for (int i = 0; i < 42; ++i) {
            const GirdCell c = m.CellAt(i);
            // Just '1' means placed. '2' and '3' are tray pieces that carry a kind, and '0' is a
            // plain one.
            EXPECT_EQ(m.status(c), s[static_cast<size_t>(i)] == '1' ? GirdStatus::GS_Over : GirdStatus::GS_Scroll);
            EXPECT_EQ(m.kind(c), s[static_cast<size_t>(i)] == '2'   ? GirdType::GT_PP
                                 : s[static_cast<size_t>(i)] == '3' ? GirdType::GT_AM
                                                                    : GirdType::GT_None);
        }
    }
    // Play changes what is written: a fixed PayPal cell becomes '1'.
    BoardModel m = BoardModel::Grid(7, 6, {kPitch, kPitch});
    ASSERT_TRUE(m.ReadProgress("2" + std::string(41, '0')));
    Loose(m, {0, 0}, m.home({0, 0}));
    EXPECT_EQ(m.FixAtHome({{0, 0}}).reward, 1);
    EXPECT_EQ(m.WriteProgress(), "1" + std::string(41, '0'));
}

// With the cash layer closed the marks play no part (no kind, no reward) but are written back;
// an icon given during play still wins over the kept mark, and placing writes '1'.
TEST(BoardModel, KeptMarksAreWrittenBackUnchanged) {
    const std::string s = "012301230123012301230123012301230123012301";
    BoardModel m = BoardModel::Grid(7, 6, {kPitch, kPitch});
    ASSERT_TRUE(m.ReadProgress(s, false));
    EXPECT_EQ(m.WriteProgress(), s);
    for (int i = 0; i < 42; ++i) EXPECT_EQ(m.kind(m.CellAt(i)), GirdType::GT_None) << i;
    EXPECT_FALSE(m.FirstLooseWithoutIcon().has_value()) << "every cell is in the tray or placed";
    Loose(m, {2, 0}, m.home({2, 0}));
    EXPECT_EQ(m.FixAtHome({{2, 0}}).reward, 0);
    m.SetKind({3, 0}, GirdType::GT_PP);
    std::string want = s;
    want[2] = '1';
    want[3] = '2';
    EXPECT_EQ(m.WriteProgress(), want);
}

TEST(BoardModel, BadProgressIsRefusedWithAReasonAndChangesNothing) {
    struct Case {
        std::string text;
        ProgressError error;
        // Index of the offending character, or -1 when the text as a whole is refused for being
        // empty or of the wrong length.
        int at;
    };
    // The text with '\0' in the middle is still 42 characters long as a std::string, so it passes
    // the length check and is refused at index 20 instead of being cut short there.
    const Case cases[] = {
        {"", ProgressError::Empty, -1},
        {std::string(41, '0'), ProgressError::WrongLength, -1},
        {std::string(43, '0'), ProgressError::WrongLength, -1},
        {std::string(41, '0') + "4", ProgressError::BadChar, 41},
        {"x" + std::string(41, '0'), ProgressError::BadChar, 0},
        {std::string(20, '0') + " " + std::string(21, '0'), ProgressError::BadChar, 20},
        {std::string(20, '0') + '\0' + std::string(21, '0'), ProgressError::BadChar, 20},
    };
    for (const Case& k : cases) {
        BoardModel m = BoardModel::Grid(7, 6, {kPitch, kPitch});
        const std::string before = "0123" + std::string(38, '1');
        ASSERT_TRUE(m.ReadProgress(before));
        // Together with the group set next, this gives the board state that no progress string
        // holds, so a reader that reset anything before checking the text would be caught.
        Loose(m, {0, 0}, {5, 5, 0});
        m.SetGroups({{{0, 0}, {1, 0}}});
        const ProgressRead r = m.ReadProgress(k.text);
        EXPECT_FALSE(r) << k.text;
        EXPECT_EQ(r.error, k.error) << k.text;
        EXPECT_EQ(r.at, k.at) << k.text;
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(m.status({0, 0}), GirdStatus::GS_Move) << "a refused string changes nothing";
        EXPECT_EQ(m.groups().size(), 1u);
        // The lifted piece at (0, 0) is still written as '0': the text does not tell a piece on
        // the board from one in the tray.
        EXPECT_EQ(m.WriteProgress(), "0123" + std::string(38, '1'));
    }
}

TEST(BoardModel, HintTakesTheFirstLonePieceElseAGroupLedByALoosePiece) {
    BoardModel m = Board();
    EXPECT_EQ(m.HintTarget(), (Cells{{0, 0}}));
    ASSERT_TRUE(m.ReadProgress(std::string(42, '1')));
    EXPECT_FALSE(m.HintTarget());
    for (GirdCell c : {GirdCell{5, 5}, GirdCell{6, 5}, GirdCell{1, 1}, GirdCell{2, 1}}) Loose(m, c, m.home(c));
    // With these four pieces grouped and the rest placed, no lone piece is left. The group listed
    // first is taken, although (1, 1) has a lower index than (5, 5).
    m.SetGroups({{{5, 5}, {6, 5}}, {{1, 1}, {2, 1}}});
    EXPECT_EQ(m.HintTarget(), (Cells{{5, 5}, {6, 5}}));
}

TEST(BoardModel, NextIconGoesToTheFirstLoosePlainPiece) {
    BoardModel m = Board();
    EXPECT_FALSE(m.FirstLooseWithoutIcon()) << "pieces in the tray are the tray's business";
    Loose(m, {3, 1}, m.home({3, 1}));
    Loose(m, {2, 4}, m.home({2, 4}));
    m.SetKind({2, 4}, GirdType::GT_AM);
    // (2, 4) is loose too, but its kind rules it out, so (3, 1) is the answer whether the grid is
    // walked by rows or by columns.
    EXPECT_EQ(m.FirstLooseWithoutIcon(), (GirdCell{3, 1}));
}

TEST(BoardModel, FarthestPieceOutsideTheBandIsPulledBack) {
    const Vec2 low{-540, -800}, high{540, 750};
    // A point exactly on the band's corner, (540, 750), is still inside.
    EXPECT_FALSE(BoardModel::FarthestOutside({{{0, 0}, {0, 0}}, {{1, 0}, {540, 750}}}, low, high));
    const auto pull = BoardModel::FarthestOutside(
        {{{0, 0}, {0, -900}}, {{1, 0}, {600, 0}}, {{2, 0}, {0, -1200}}, {{3, 0}, {0, 1150}}}, low, high);
    ASSERT_TRUE(pull);
    EXPECT_EQ(pull->cell, (GirdCell{2, 0}));
    // The overshoots are 100, 60, 400 and 400, so cell 2 wins its tie with cell 3 by being listed
    // first. The correction leads back to the edge and no further: -1200 + 400 = -800.
    EXPECT_EQ(pull->correction, (Vec2{0, 400}));
    // Equal distances: the first listed wins.
    const auto tie = BoardModel::FarthestOutside({{{4, 0}, {-640, 0}}, {{5, 0}, {640, 0}}}, low, high);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->cell, (GirdCell{4, 0}));
}

TEST(BoardModel, KeyBarStepsFollowTheGridSize) {
    // 42 cells: boxes at 14, 28 and 42.
    struct Case {
        int32_t shown, now;
        int total;
        std::vector<int> open;
    };
    const Case cases[] = {
        {0, 13, 42, {}},       {0, 14, 42, {1}},      {13, 27, 42, {1}},    {0, 28, 42, {1, 2}},
        {0, 42, 42, {1, 2, 3}}, {14, 27, 42, {}},     {14, 28, 42, {2}},    {20, 42, 42, {2, 3}},
        {28, 41, 42, {}},      {30, 42, 42, {3}},     {42, 42, 42, {}},
        // 4 x 3 cells: boxes at 4, 8 and 12.
        {0, 3, 12, {}},        {0, 4, 12, {1}},       {4, 12, 12, {2, 3}},  {7, 8, 12, {2}},
    };
    // A box opens when its threshold lies above `shown` and at or below `now`. From 13 to 27 the
    // bar passes 14 and opens box 1; from 14 to 27 it opens nothing, because 14 had already been
    // shown.
    for (const Case& k : cases)
        EXPECT_EQ(BoardModel::BoxesToOpen(k.shown, k.now, k.total), k.open) << k.shown << " -> " << k.now << " of " << k.total;
    EXPECT_EQ(BoardModel::ShownAfter(13, 20, 42), 20);
    EXPECT_EQ(BoardModel::ShownAfter(42, 10, 42), 42) << "a full bar stays full";
}

TEST(BoardTray, InsertionRankRoundsHalvesUpWithinTheSlots) {
    struct Case {
        float x;
        int count, rank;
    };
    const Case cases[] = {
        {300, 5, 1},   // 300 + 115 >= 230 once; 70 + 115 < 230
        {0, 5, 0},     {114.9f, 5, 0}, {115, 5, 1},  {344.9f, 5, 1}, {345, 5, 2},
        {-50, 5, 0},   // never below the first
        {10000, 5, 4}, // never past the last
        {500, 1, 0},
    };
    // The rank is (x + 115) / 230 rounded down and then held within 0 and count - 1. For x = 345
    // that is 460 / 230 = 2, while 344.9 stays at 1. With a single slot, 500 would give 2 and is
    // held at 0.
    for (const Case& k : cases) EXPECT_EQ(BoardTray::InsertionRank(k.x, 230, k.count), k.rank) << k.x << " of " << k.count;
}

}  // namespace
