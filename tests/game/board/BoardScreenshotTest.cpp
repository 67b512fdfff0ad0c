// The board as the player sees it, drawn headless: a fresh board, a piece dragged near its home
// (its target outline showing) and a board with the cash layer open are written to the test
// binary folder (board_*.png) and checked where the look can be told from pixels.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "platform/ui/render/Display.h"
#include "support/HeadlessDisplay.h"
#include "platform/ui/widgets/Image.h"

namespace boardtest {
namespace {

class BoardScreenshotTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        display = std::make_unique<testsupport::HeadlessDisplay>("board_");
        ASSERT_TRUE(display->up());
    }
    void TearDown() override {
        display.reset();
        BoardTest::TearDown();
    }
    engine::FrameImage Shot(const std::string& name) { return display->Shot(name); }
    static bool Near(engine::Color a, engine::Color b, float tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    // What the picture shows under a board point.
    engine::Color PictureAt(engine::Vec2 boardPoint) {
        return ctrl->picture()->GetPixelBilinear(boardPoint.x / 1042, boardPoint.y / 893);
    }
    std::unique_ptr<testsupport::HeadlessDisplay> display;
};

TEST_F(BoardScreenshotTest, FreshBoardAndADragNearHome) {
    OpenBoard(0);
    engine::FrameImage fresh = Shot("fresh");
    // A placed piece shows the picture; an empty border cell shows the board's ground.
    GirdItem* placed = Item(3, 2);
    ASSERT_EQ(placed->status(), GirdStatus::GS_Over);
    EXPECT_TRUE(Near(fresh.At(Screen(placed->gameObject())), PictureAt(Home(placed)), 0.08f));
    // Screen pixels here are half canvas units.
    const engine::Vec2 emptyCell = BoardPointOnScreen(Home(Item(0, 0)));
    EXPECT_FALSE(Near(fresh.At(emptyCell), PictureAt(Home(Item(0, 0))), 0.02f));

    GirdItem* piece = TrayLeftToRight().front();
    const engine::Vec2 from = Screen(piece->gameObject());
    const engine::Vec2 near = BoardPointOnScreen(Home(piece) + engine::Vec2{60, 40});
    engine::ScriptedPointer p;
    p.Press(from).MoveTo(from + engine::Vec2{0, 8}, 1).MoveTo(from + engine::Vec2{0, 60}, 3).MoveTo(near, 6);
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 60));
    Step(2);
    ASSERT_TRUE(ctrl->outlines().at(piece->curPos)->activeSelf());
    engine::FrameImage drag = Shot("drag");
    // The lifted piece is drawn over everything under the pointer.
    EXPECT_TRUE(Near(drag.At(near), fresh.At(near), 0.01f) == false);
    p.Release();
    ASSERT_TRUE(StepUntil([&] { return p.done(); }, 10));
    ASSERT_TRUE(StepUntil([&] { return Playing(); }, 200));
    EXPECT_EQ(piece->status(), GirdStatus::GS_Over);
}

TEST_F(BoardScreenshotTest, CashLayerOpen) {
    cash.open = true;
    OpenBoard(0);
    ctrl->PPIcon->SetActive(true);
    ctrl->AMIcon->SetActive(true);
    Step(1);
    engine::FrameImage f = Shot("cash");
    // The key bar's fill shows in the highlight gold.
    engine::Transform& fill = *ctrl->KeyTransform->transform().GetChild(0)->GetChild(0);
    const engine::Color gold = f.At(fill.position().xy() + engine::Vec2{fill.rect().width * 0.25f, 0});
    EXPECT_TRUE(Near(gold, {1.0f, 0.882f, 0.337f, 1}, 0.08f));
}

}  // namespace
}  // namespace boardtest
