// The stored progress strings are the player's saved pictures: a store written by earlier builds
// is read and written back byte for byte, with or without the cash layer, and play changes only
// the characters it must. The strings after play were recorded from the game before its board
// state moved into the model.
#include <string>

#include "BoardFixture.h"
#include "platform/core/Settings.h"

namespace boardtest {
namespace {

using engine::Vec2;

// Every mark kind: placed cells in the middle rows, PayPal and Amazon marks in the first.
const std::string kStored = "020030001100312000110020201100030000200300";

struct PinCase {
    const char* name;
    bool cashOpen;
    const char* afterFixes;  // the store after the two fixes below
};

class BoardProgressPin : public BoardTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(BoardProgressPin, StoredStringIsReadAndWrittenBackUnchanged) {
    cash.open = GetParam().cashOpen;
    OpenBoard(kOpenPicture, kStored);
    EXPECT_EQ(engine::Settings::GetString(DataManager::ImageKey(kOpenPicture)), kStored);

    // A restart reads it and leaves it as it is.
    Restart();
    OpenBoard(kOpenPicture);
    EXPECT_EQ(engine::Settings::GetString(DataManager::ImageKey(kOpenPicture)), kStored);
    EXPECT_EQ(Probe().board().WriteProgress().size(), kStored.size());

    // Fixing a '3' cell and a '2' cell writes '1' over just those two.
    for (const GirdCell cell : {GirdCell{4, 0}, GirdCell{1, 0}}) {
        GirdItem* item = InTray(cell);
        LiftTo(item, HomeOnScreen(cell) + Vec2{4, 3});
        ASSERT_EQ(Probe().board().status(cell), GirdStatus::GS_Over) << cell.x << "," << cell.y;
    }
    const std::string after = engine::Settings::GetString(DataManager::ImageKey(kOpenPicture));
    EXPECT_EQ(after, GetParam().afterFixes);

    Restart();
    OpenBoard(kOpenPicture);
    EXPECT_EQ(engine::Settings::GetString(DataManager::ImageKey(kOpenPicture)), after);
    EXPECT_EQ(Probe().Count(GirdStatus::GS_Over), 9);
}

INSTANTIATE_TEST_SUITE_P(Board, BoardProgressPin,
                         ::testing::Values(PinCase{"CashClosed", false, "010010001100312000110020201100030000200300"},
                                           PinCase{"CashOpen", true, "010010001100312000110020201100030000200300"}),
                         [](const ::testing::TestParamInfo<PinCase>& p) { return std::string(p.param.name); });

// With the cash layer open, the third fix gives the next icon: its cell turns '2' in the store.
TEST_F(BoardTest, GivenIconIsStoredAsACashMark) {
    cash.open = true;
    OpenBoard(kOpenPicture, kStored);
    Data().nextPPCount = 3;
    for (const GirdCell cell : {GirdCell{0, 0}, GirdCell{2, 0}, GirdCell{3, 0}}) {
        GirdItem* item = InTray(cell);
        LiftTo(item, HomeOnScreen(cell) + Vec2{4, 3});
        ASSERT_EQ(Probe().board().status(cell), GirdStatus::GS_Over) << cell.x << "," << cell.y;
    }
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 400));
    Settle();
    EXPECT_EQ(engine::Settings::GetString(DataManager::ImageKey(kOpenPicture)), "121130001120312000110020201100030000200300");
}

}  // namespace
}  // namespace boardtest
