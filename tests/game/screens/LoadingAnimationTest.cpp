// The two looping loading animations, on small trees made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScreensFixture.h"
#include "game/screens/LoadDianTween.h"
#include "game/screens/LoadStartTween.h"
#include "platform/ui/widgets/Image.h"

namespace {

using screenstest::ScreensTest;

// Runs two looping animations on small object trees built in code and checks where the children
// stand as frames are stepped. Make lays out a row of children at known rest places and the tests
// measure positions against those same places through RestX. One animation is followed through its
// index field, the other by looking at the dots after every single frame. Both are run past one
// loop, because an error in going back to rest shows up only when the next round begins.
class LoadingAnimationTest : public ScreensTest {
protected:
    static float RestX(int i) { return 10.0f * static_cast<float>(i + 1); }
    // A parent with `n` children at (10 (i + 1), 5, 0), each with an image, then `C` added.
    template <class C>
    C* Make(int n) {
        engine::GameObject* root = engine::GameObject::Create("Anim");
        for (int i = 0; i < n; ++i) {
            engine::GameObject* c = engine::GameObject::Create("C" + std::to_string(i), root);
            c->transform().SetLocalPosition({RestX(i), 5, 0});
            c->AddComponent<engine::Image>();
        }
        // The component goes on last, so the children and their images already exist whenever it
        // looks for them.
        return root->AddComponent<C>();
    }
    static engine::GameObject* ChildOf(engine::Component* c, int i) { return c->transform().GetChild(i)->gameObject(); }
    static int ActiveCount(engine::Component* c) {
        int n = 0;
        for (int i = 0; i < c->transform().childCount(); ++i) n += ChildOf(c, i)->activeSelf();
        return n;
    }
};

TEST_F(LoadingAnimationTest, PiecesFlyInFromTheCornersOneAfterAnother) {
    auto* anim = Make<LoadStartTween>(5);
    // Listed in child order: four start at the corners, the fifth at the parent's origin.
    const engine::Vec3 corners[] = {{-200, 200, 0}, {200, 200, 0}, {200, -200, 0}, {-200, -200, 0}, {0, 0, 0}};
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("cycle " + std::to_string(cycle) + ", child " + std::to_string(i));
            // Child i has just started: from its corner, transparent, the earlier ones still shown.
            EXPECT_TRUE(ChildOf(anim, i)->activeSelf());
            EXPECT_EQ(ActiveCount(anim), i + 1);
            const engine::Vec3 p = ChildOf(anim, i)->transform().localPosition();
            EXPECT_NEAR(p.x, corners[i].x, 8.0f);
            EXPECT_NEAR(p.y, corners[i].y, 8.0f);
            // While child i flies, index is i + 1. The wait is for a change, not for i + 2,
            // because after the fifth child index wraps back.
            ASSERT_TRUE(StepUntil([&] { return anim->index != i + 1; }, 60)) << "next one starts after 0.8 s";
            const engine::Vec3 rest = ChildOf(anim, i)->transform().localPosition();
            EXPECT_NEAR(rest.x, RestX(i), 0.01f);
            EXPECT_NEAR(rest.y, 5, 0.01f);
            EXPECT_NEAR(ChildOf(anim, i)->GetComponent<engine::Image>()->color.a, 1.0f, 1e-4f);
            // Here the wait has already run into the next cycle, so the count drops from 5 to 1.
            if (i == 4) {
                EXPECT_EQ(ActiveCount(anim), 1) << "a new cycle starts with only the first shown";
            }
        }
    }
}

TEST_F(LoadingAnimationTest, NoChildrenNoAnimation) {
    auto* anim = Make<LoadStartTween>(0);
    Step(120);
    EXPECT_EQ(anim->index, 0);
}

TEST_F(LoadingAnimationTest, DotsHopInTurnAndAlwaysComeBack) {
    for (int dots : {3, 4}) {
        SCOPED_TRACE(std::to_string(dots) + " dots");
        auto* anim = Make<LoadDianTween>(dots);
        std::vector<float> furthest(static_cast<size_t>(dots), 0);
        for (int frame = 0; frame < 600; ++frame) {
            Step(1);
            for (int i = 0; i < dots; ++i) {
                const engine::Vec3 p = ChildOf(anim, i)->transform().localPosition();
                // Distance from the rest place along x, the only axis a dot may move on. It has to
                // stay between 0 and tweenMax.
                const float off = p.x - RestX(i);
                ASSERT_GE(off, -0.01f) << "dot " << i << " at frame " << frame;
                ASSERT_LE(off, anim->tweenMax + 0.01f) << "dot " << i << " drifts at frame " << frame;
                EXPECT_NEAR(p.y, 5, 1e-4f);
                float& most = furthest[static_cast<size_t>(i)];
                most = std::max(most, off);
            }
        }
        // Dots that never moved would pass the bounds above. The 0.9 allows for a peak that falls
        // between two frames.
        for (size_t i = 0; i < furthest.size(); ++i) EXPECT_GT(furthest[i], 0.9f * anim->tweenMax) << "dot " << i << " hopped";
        engine::GameObject::DestroyImmediate(anim->gameObject());
    }
}

}  // namespace
