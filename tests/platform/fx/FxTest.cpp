// Effect components driven through the generated effect templates, at a fixed 1/60 s step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/runtime/Tween.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Adds the generated asset folder to the engine's search roots; the effect paths used below are
// loaded from the engine set up with it.
testsupport::TestEngine::Options WithGeneratedContent() {
    testsupport::TestEngine::Options o;
    o.extraAssetRoots = {testsupport::GenDir()};
    return o;
}

// The transform's object must carry a Graphic.
float Alpha(Transform* t) { return t->gameObject()->GetComponent<Graphic>()->alpha(); }
float Dist(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

class Effects : public ::testing::Test {
protected:
    testsupport::TestEngine eng{WithGeneratedContent()};
    // Uses EXPECT because ASSERT can't be used in a function that returns a value. A failed load
    // therefore still returns null, and callers check for it before going on.
    GameObject* Spawn(const std::string& path) {
        GameObject* go = Instantiate(path);
        EXPECT_NE(go, nullptr) << path << "\n" << eng.log().dump();
        eng.Step(1);  // the first frame advances no time
        return go;
    }
    // Turns seconds into whole frames, so 0.25 becomes 15. Rounding keeps a product that lands
    // just below a whole number from losing a frame. Successive calls add up.
    void Seconds(double s) { eng.Step(int(std::lround(s * 60))); }
};

}  // namespace

TEST_F(Effects, TemplatesInstantiateWithoutErrors) {
    for (const char* path : {"FPX/OneTrue", "FPX/lastfpx", "FPX/valuefpx", "Prefabs/FIRE0", "Prefabs/FIRE1", "Prefabs/FIRE2", "Prefabs/FIRE3"}) {
        GameObject* go = Instantiate(path);
        ASSERT_NE(go, nullptr) << path;
        // The log is read before any frame runs, so this covers errors raised while the template
        // is built, not while it plays.
        EXPECT_TRUE(eng.log().errors().empty()) << path << "\n" << eng.log().dump();
        GameObject::Destroy(go);
        eng.Step(1);
    }
}

TEST_F(Effects, BurstFliesOutwardSpinningShrinkingAndFading) {
    GameObject* go = Spawn("FPX/OneTrue");
    ASSERT_NE(go, nullptr);
    Transform& t = go->transform();
    ASSERT_GE(t.childCount(), 6);
    // Partway through the burst, the children must already have left the centre.
    Seconds(0.25);
    std::vector<float> angles;
    for (int k = 0; k < t.childCount(); ++k) {
        Vec3 p = t.GetChild(k)->localPosition();
        EXPECT_GT(p.magnitude(), 30) << k;
        angles.push_back(std::atan2(p.y, p.x));
    }
    // Children leave in different directions.
    std::sort(angles.begin(), angles.end());
    // After sorting, neighbours in the list are the closest angles, so checking adjacent pairs is
    // enough. The gap of 0.15 radians is about 8.6 degrees.
    for (size_t i = 1; i < angles.size(); ++i) EXPECT_GT(angles[i] - angles[i - 1], 0.15f);
    Seconds(0.8);  // past the end of the burst
    for (int k = 0; k < t.childCount(); ++k) {
        Transform* c = t.GetChild(k);
        EXPECT_GT(c->localPosition().magnitude(), 100) << k;
        EXPECT_NEAR(c->localScale().x, 0.3f, 1e-3) << k;
        EXPECT_NEAR(Alpha(c), 0, 1e-3) << k;
        EXPECT_NE(c->localRotationZ(), 0) << k;
    }
    EXPECT_EQ(Tweens::CountOf(go), 0) << "a finished burst leaves no tween running";
}

// Two copies run side by side in one engine and must match child by child, so the spread can't
// depend on a random draw made per copy.
TEST_F(Effects, BurstIsTheSameEveryTime) {
    GameObject* a = Instantiate("FPX/OneTrue");
    GameObject* b = Instantiate("FPX/OneTrue");
    ASSERT_TRUE(a && b);
    eng.Step(1);
    Seconds(0.5);
    ASSERT_EQ(a->transform().childCount(), b->transform().childCount());
    for (int k = 0; k < a->transform().childCount(); ++k) {
        Vec3 pa = a->transform().GetChild(k)->localPosition(), pb = b->transform().GetChild(k)->localPosition();
        // Without this, two bursts that never moved would also count as equal.
        EXPECT_GT(pa.magnitude(), 30) << k;
        EXPECT_LT(Dist(pa, pb), 1e-4) << k;
    }
}

TEST_F(Effects, GlowPulsesWhileEnabledAndStopsWhenSwitchedOff) {
    GameObject* go = Spawn("FPX/lastfpx");
    ASSERT_NE(go, nullptr);
    // The starting values lie outside the expected ranges, so the first frame replaces them.
    float lo = 10, hi = -10, alphaLo = 10;
    for (int f = 0; f < 120; ++f) {
        eng.Step(1);
        float s = go->transform().localScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        alphaLo = std::min(alphaLo, go->GetComponent<Graphic>()->alpha());
    }
    // Sampling once per frame can miss the exact turning point, hence the wide tolerance. The 120
    // frames cover two seconds.
    EXPECT_NEAR(lo, 0.9f, 0.02f);
    EXPECT_NEAR(hi, 1.15f, 0.02f);
    EXPECT_LT(alphaLo, 0.7f);
    go->SetActive(false);
    eng.Step(1);
    EXPECT_EQ(Tweens::CountOf(go), 0);
    go->SetActive(true);
    // Read after switching on but before any frame runs, so a difference later proves that the
    // pulse has restarted.
    float before = go->transform().localScale().x;
    Seconds(0.2);
    EXPECT_NE(go->transform().localScale().x, before) << "pulses again when switched back on";
}

// Child 0 is the rocket and the rest are sparks. The checks sample one cycle at 0.3 s, 1.0 s and
// 2.7 s, so changing the template's timing means moving these points too.
TEST_F(Effects, FireworkRisesBurstsAndLaunchesAgain) {
    GameObject* go = Spawn("Prefabs/FIRE0");
    ASSERT_NE(go, nullptr);
    Transform& t = go->transform();
    ASSERT_GE(t.childCount(), 10);
    Transform* rocket = t.GetChild(0);
    Seconds(0.3);  // climbing
    EXPECT_GT(Alpha(rocket), 0.9f);
    EXPECT_GT(rocket->localPosition().y, 50);
    for (int k = 1; k < t.childCount(); ++k) EXPECT_EQ(Alpha(t.GetChild(k)), 0) << k;
    Seconds(0.7);  // bursting
    EXPECT_EQ(Alpha(rocket), 0);
    // The faded rocket stays where it burst, so its height gives the centre from which the sparks'
    // distances are measured.
    Vec3 top{0, rocket->localPosition().y, 0};
    for (int k = 1; k < t.childCount(); ++k) {
        EXPECT_GT(Alpha(t.GetChild(k)), 0.05f) << k;
        EXPECT_GT(Dist(t.GetChild(k)->localPosition(), top), 60) << k;
    }
    Seconds(1.7);  // 2.7 s: the next launch is climbing
    EXPECT_GT(Alpha(rocket), 0.9f);
    // Being visible and below the burst height shows that the rocket started again from lower
    // down.
    EXPECT_LT(rocket->localPosition().y, top.y);
}

TEST_F(Effects, LaterFireworksWaitForTheirDelay) {
    GameObject* go = Spawn("Prefabs/FIRE3");  // delay 1.05 s
    ASSERT_NE(go, nullptr);
    Seconds(0.5);
    for (int k = 0; k < go->transform().childCount(); ++k) EXPECT_EQ(Alpha(go->transform().GetChild(k)), 0) << k;
    // Now 1.3 s in, a quarter of a second past the delay, so the rocket should be climbing.
    Seconds(0.8);
    EXPECT_GT(Alpha(go->transform().GetChild(0)), 0.9f);
}
