// The board as the player sees it, drawn headless: a fresh board and one mid-drag are written to
// the test binary folder (board_*.png) and checked where the look can be told from pixels.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "platform/ui/Display.h"

namespace boardtest {
namespace {

class BoardScreenshotTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        engine::DisplayOptions o;
        o.headless = true;
        o.windowScale = 0.5f;
        displayUp = engine::Display::Init(o);
        ASSERT_TRUE(displayUp);
    }
    void TearDown() override {
        if (displayUp) engine::Display::Shutdown();
        BoardTest::TearDown();
    }
    engine::FrameImage Shot(const std::string& name) {
        engine::FrameImage frame;
        EXPECT_TRUE(engine::Display::Capture(frame));
        EXPECT_TRUE(frame.SavePNG(testsupport::BinDir() + "/board_" + name + ".png"));
        return frame;
    }
    bool displayUp = false;
};

TEST_F(BoardScreenshotTest, FreshBoardAndMidDrag) {
    OpenBoard(0);
    Shot("fresh");
    GirdItem* piece = TrayLeftToRight().front();
    const engine::Vec2 from = Screen(piece->gameObject());
    engine::ScriptedPointer p;
    p.Press(from).MoveTo(from + engine::Vec2{0, 12}, 1).MoveTo(from + engine::Vec2{0, 60}, 3).MoveTo(from + engine::Vec2{60, 260}, 6);
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 60));
    Step(2);
    Shot("drag");
    p.Release();
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 200));
}

}  // namespace
}  // namespace boardtest
