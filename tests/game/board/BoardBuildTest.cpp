// Building a board: layers, saved progress replayed, the tray, piece images.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"

namespace boardtest {
namespace {

TEST_F(BoardTest, FreshPictureZeroPlacesThePatternAndFillsTheTray) {
    OpenBoard(0);
    EXPECT_EQ(WithStatus(GirdStatus::GS_Over).size(), 20u);
    EXPECT_EQ(WithStatus(GirdStatus::GS_Scroll).size(), 22u);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

}  // namespace
}  // namespace boardtest
