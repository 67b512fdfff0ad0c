// The horizontal pager and its page toggles: page positions from the widths, snapping a released
// swipe to the nearest page (extrapolated by the sensitivity), jumps, toggles, and content too
// narrow to scroll.
#include <gtest/gtest.h>

#include <cmath>

#include "WalletFixture.h"
#include "cash_screens/wallet/PageNum.h"
#include "cash_screens/wallet/PageViewCtrl.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/widgets/Toggle.h"

namespace {

using wallettest::WalletTest;

// A pager of `pages` pages of 600 units in a view of 600, or content of `contentWidth`.
std::string PagerTemplate(int pages, float contentWidth, float sensitivity) {
    std::string children, dots;
    for (int i = 0; i < pages; ++i) {
        // JSON allows no comma after the last element, so one is put before each page and dot
        // except the first.
        if (i) children += ",", dots += ",";
        children += R"({ "name": "P)" + std::to_string(i) + R"(", "rect": { "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "anchoredPosition": [)" +
                    std::to_string(600 * i) + R"(, 0], "sizeDelta": [600, 400] } })";
        // The number text starts empty, so any digit a test reads was written by PageNum.
        dots += R"({ "name": "D)" + std::to_string(i) + R"(", "rect": { "anchoredPosition": [)" + std::to_string(130 * i) +
                R"(, 0], "sizeDelta": [120, 120] }, "components": [ { "type": "Image", "raycastTarget": true }, { "type": "Toggle" } ],
                  "children": [ { "name": "Off" }, { "name": "Number", "components": [ { "type": "Text", "text": "" } ] } ] })";
    }
    // Clamped movement without inertia means that after a release only the pager's own snap moves
    // the content. The pages stand 600 apart whatever `contentWidth` is, which allows content
    // narrower than its pages.
    return R"({ "name": "Bench", "rect": { "sizeDelta": [600, 700] }, "children": [
      { "name": "Pager", "rect": { "anchoredPosition": [0, 100], "sizeDelta": [600, 400] },
        "components": [ { "type": "ScrollRect", "content": "Pager/View/Content", "viewport": "Pager/View", "horizontal": true,
                          "vertical": false, "movementType": "clamped", "inertia": false },
                        { "type": "PageViewCtrl", "fields": { "sensitivity": )" + std::to_string(sensitivity) + R"( } } ],
        "children": [ { "name": "View", "rect": { "stretch": true },
                        "components": [ { "type": "Image", "color": [1, 1, 1, 0.1], "raycastTarget": true }, { "type": "RectMask2D" } ],
                        "children": [ { "name": "Content", "rect": { "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                        "sizeDelta": [)" + std::to_string(contentWidth) + R"(, 400] }, "children": [ )" + children + R"( ] } ] } ] },
      { "name": "Dots", "rect": { "anchoredPosition": [0, -250], "sizeDelta": [400, 120] },
        "components": [ { "type": "ToggleGroup" }, { "type": "PageNum", "fields": { "pageView": "Pager", "showPageText": true } } ],
        "children": [ )" + dots + R"( ] } ] })";
}

// Each test builds its pager from a generated template, drives it with a scripted pointer, a tap
// or a direct call, and reads the page index, the scroll position and the toggles. Positions are
// normalized: 0 is the left end of the content, 1 the right end.
class Pager : public WalletTest {
protected:
    PageViewCtrl* Build(int pages, float contentWidth, float sensitivity = 0) {
        content->Write("Resources/Test/Pager.json", PagerTemplate(pages, contentWidth, sensitivity));
        // Each build writes to the same path, so a template cached from an earlier build would be
        // shown instead of the new one.
        engine::Template::ClearCache();
        bench = Show("Test/Pager");
        eng->Step();
        return Child(bench, "Pager")->GetComponent<PageViewCtrl>();
    }
    PageNum* Dots() { return Child(bench, "Dots")->GetComponent<PageNum>(); }
    bool DotOn(int i) { return Child(bench, "Dots/D" + std::to_string(i))->GetComponent<engine::Toggle>()->isOn(); }
    // A swipe over the pager by `dx` screen pixels, released; then the snap runs out.
    void Swipe(PageViewCtrl* pv, float dx) {
        // The screen point is worked out from the layout, so the layout is brought up to date
        // first.
        engine::Canvas::UpdateCanvases();
        const engine::Vec2 from = engine::ScriptedPointer::ScreenPointOf(pv->gameObject());
        engine::ScriptedPointer p;
        p.Press(from).MoveTo({from.x + dx, from.y}, 10).Release();
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on and will
        // most likely fail at its next check too.
        ASSERT_TRUE(eng->StepUntil([&] { return p.done(); }, 30));
        eng->Step(20);
    }
    engine::GameObject* bench = nullptr;
};

TEST_F(Pager, PagePositionsFollowTheWidths) {
    struct Case {
        int pages;
        float content;
        std::vector<float> positions;
    };
    // An inner page sits at 600 * i / (content - 600): with 2400 units page 1 is at 600 / 1800, a
    // third. The single page in 1200 units still gets two positions, 0 and 1, so the list can be
    // longer than the number of pages.
    const Case cases[] = {
        {3, 1800, {0, 0.5f, 1}},
        {4, 2400, {0, 1.0f / 3, 2.0f / 3, 1}},
        {2, 1200, {0, 1}},
        {1, 1200, {0, 1}},
        // Nowhere to scroll: every page sits at 0, never a division by zero.
        {3, 600, {0, 0, 0}},
        {3, 400, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages, content " + std::to_string(c.content));
        PageViewCtrl* pv = Build(c.pages, c.content);
        ASSERT_EQ(pv->posList.size(), c.positions.size());
        for (size_t i = 0; i < c.positions.size(); ++i) EXPECT_NEAR(pv->posList[i], c.positions[i], 1e-5f) << i;
        engine::GameObject::Destroy(bench);
        eng->Step();
    }
}

TEST_F(Pager, AReleaseGoesToTheNearestPageTiesToTheLowerOne) {
    PageViewCtrl* pv = Build(3, 1800);
    struct Case {
        float at;
        int page;
    };
    // The positions are 0, 0.5 and 1, so the borders lie at 0.25 and 0.75. Exactly on a border the
    // lower page wins: 0.75 gives page 1, and 0.76 gives page 2.
    for (const Case c : {Case{0.3f, 1}, Case{0.25f, 0}, Case{0.75f, 1}, Case{0.76f, 2}, Case{0, 0}, Case{1, 2}})
        EXPECT_EQ(pv->NearestPage(c.at), c.page) << c.at;
}

TEST_F(Pager, ASwipeSnapsToAPageAndSwitchesItsToggle) {
    PageViewCtrl* pv = Build(3, 1800);
    EXPECT_TRUE(DotOn(0));
    EXPECT_EQ(TextOf(bench, "Dots/D1/Number"), "2") << "page numbers shown";
    // The first 10 pixels only start the drag: 290 of 1200 scrollable units end nearer page 0.
    Swipe(pv, -300);
    EXPECT_EQ(pv->currentPageIndex, 0);
    EXPECT_NEAR(pv->rect->horizontalNormalizedPosition(), 0.0f, 1e-3f) << "snapped back";
    // 390 of 1200 units is 0.325, which is nearer to 0.5 than to 0.
    Swipe(pv, -400);
    EXPECT_EQ(pv->currentPageIndex, 1);
    EXPECT_NEAR(pv->rect->horizontalNormalizedPosition(), 0.5f, 1e-3f);
    EXPECT_TRUE(pv->stopMove) << "the snap is over";
    EXPECT_TRUE(DotOn(1));
    EXPECT_FALSE(DotOn(0));
    Swipe(pv, -200);  // a third of a page: back where it was
    EXPECT_EQ(pv->currentPageIndex, 1);
    EXPECT_NEAR(pv->rect->horizontalNormalizedPosition(), 0.5f, 1e-3f);
    // 790 of 1200 units is more than the half left to scroll back, so the content stops at 0 and
    // the first page is chosen.
    Swipe(pv, 800);
    EXPECT_EQ(pv->currentPageIndex, 0);
    EXPECT_NEAR(pv->rect->horizontalNormalizedPosition(), 0.0f, 1e-3f);
    EXPECT_TRUE(DotOn(0));
}

TEST_F(Pager, TheSensitivityExtrapolatesTheDrag) {
    // The drag is added once more, times the sensitivity. Even without the 10 pixels that start
    // it, 170 of 1200 is 0.142, and doubled 0.283, past the border at 0.25. With a sensitivity of
    // 0 the same swipe would fall back to page 0.
    PageViewCtrl* pv = Build(3, 1800, 1);
    // A drag of 0.15 (180 of 1200 scrollable units) counts as 0.3: page 1.
    Swipe(pv, -180);
    EXPECT_EQ(pv->currentPageIndex, 1);
}

TEST_F(Pager, TogglesAndJumpsTurnThePages) {
    PageViewCtrl* pv = Build(3, 1800);
    Tap(Child(bench, "Dots/D2"));
    EXPECT_EQ(pv->currentPageIndex, 2);
    EXPECT_NEAR(pv->rect->horizontalNormalizedPosition(), 1.0f, 1e-3f);
    // No frame runs between the jump and the checks: pageTo sets the position and the toggle at
    // once, without the gliding snap.
    pv->pageTo(0);
    EXPECT_TRUE(DotOn(0));
    EXPECT_NEAR(pv->rect->horizontalNormalizedPosition(), 0.0f, 1e-3f);
    // Valid pages are 0 to 2. A page beyond them is logged and refused, and the current page
    // stays.
    pv->pageTo(3);
    EXPECT_TRUE(eng->log().contains("页码不存在"));
    EXPECT_EQ(pv->currentPageIndex, 0);
    Dots()->ChangePage(5);
    EXPECT_TRUE(eng->log().contains("页码不存在：5"));
}

TEST_F(Pager, ContentThatDoesNotScrollStaysOnItsPage) {
    PageViewCtrl* pv = Build(3, 600);
    // Content as wide as the view leaves nothing to scroll, so a normalized position would be 0 /
    // 0. All three positions are 0, and the tie goes to page 0.
    Swipe(pv, -400);
    EXPECT_EQ(pv->currentPageIndex, 0);
    const float p = pv->rect->horizontalNormalizedPosition();
    EXPECT_FALSE(std::isnan(p));
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(Pager, TheWalletSwipesToItsSecondPage) {
    engine::GameObject* w = Open(PPSDK::PPWidgetConfig::PPWalletPanel);
    auto* pv = Child(w, "Pager")->GetComponent<PageViewCtrl>();
    ASSERT_EQ(pv->PageCount(), 2);
    // Two pages sit at 0 and 1, so the release has to count as more than 0.5. Whether 300 pixels
    // are enough depends on the widths and sensitivity in the wallet's own prefab, not on the
    // bench template.
    Swipe(pv, -300);
    EXPECT_EQ(pv->currentPageIndex, 1);
    EXPECT_TRUE(Child(w, "PageDots/Dot2")->GetComponent<engine::Toggle>()->isOn());
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

}  // namespace
