/*
 * Checks the engine's transform maths against values worked out by hand, from nested position,
 * rotation and scale up to anchored rectangles. Tests that use GameObjects share a fixture that
 * supplies the engine; each builds a small parent and child tree, sets local or layout values,
 * then reads back world or derived ones. The rectangle tests treat the anchored position as the
 * stored value and the local position as derived from it, the parent's rect, the anchors and the
 * pivot. The last test exercises the affine matrix directly and needs no engine.
 */
#include <gtest/gtest.h>

#include "support/TestEngine.h"
#include "platform/core/Object.h"

using namespace engine;

namespace {

// An absolute tolerance. Floats near 1000, the largest coordinate used here, are about 6e-5 apart,
// so this leaves room for several rounding steps.
constexpr float kTol = 1e-3f;

// Both arguments are copied first, so each expression runs once although two components are
// compared. The do/while (0) makes the macro a single statement, so it can be the body of an
// unbraced loop. Pass Vec2(1, 2) rather than {1, 2}: the preprocessor would split the braces at
// the comma.
#define EXPECT_VEC2(a, b)                  \
    do {                                   \
        Vec2 a_ = (a), b_ = (b);           \
        EXPECT_NEAR(a_.x, b_.x, kTol);     \
        EXPECT_NEAR(a_.y, b_.y, kTol);     \
    } while (0)
#define EXPECT_VEC3(a, b)                  \
    do {                                   \
        Vec3 a_ = (a), b_ = (b);           \
        EXPECT_NEAR(a_.x, b_.x, kTol);     \
        EXPECT_NEAR(a_.y, b_.y, kTol);     \
        EXPECT_NEAR(a_.z, b_.z, kTol);     \
    } while (0)

// GoogleTest builds a new fixture for each test, so objects created in one test don't carry over
// to the next and the tests needn't destroy them.
class TransformTest : public ::testing::Test {
protected:
    testsupport::TestEngine eng;
};

// A child's local point is scaled, then rotated, then moved by its parent. Here (10, 0) doubles to
// (20, 0), turns to (0, 20) and moves to (100, 20). The z values simply add, 1 + 2 = 3, because
// the z scale is 1.
TEST_F(TransformTest, TrsComposesParentAfterChild) {
    auto* p = GameObject::Create("P");
    p->transform().SetLocalPosition({100, 0, 1});
    p->transform().SetLocalRotationZ(90);
    p->transform().SetLocalScale({2, 2, 1});
    auto* c = GameObject::Create("C", p);
    c->transform().SetLocalPosition({10, 0, 2});
    EXPECT_VEC3(c->transform().position(), Vec3(100, 20, 3));
    EXPECT_NEAR(c->transform().rotationZ(), 90, kTol);
    EXPECT_VEC3(c->transform().lossyScale(), Vec3(2, 2, 1));
    EXPECT_VEC3(p->transform().TransformPoint({0, 5, 0}), Vec3(90, 0, 1));

    // Setting a world position runs the parent's steps backwards: (50, 50) - (100, 0) = (-50, 50),
    // turned by -90 gives (50, 50), and halved gives (25, 25). For z, 7 - 1 = 6.
    c->transform().SetPosition({50, 50, 7});
    EXPECT_VEC3(c->transform().position(), Vec3(50, 50, 7));
    EXPECT_VEC3(c->transform().localPosition(), Vec3(25, 25, 6));
}

TEST_F(TransformTest, InverseTransformPointUndoesTransformPoint) {
    auto* p = GameObject::Create("P");
    p->transform().SetLocalPosition({-30, 12, 0});
    p->transform().SetLocalRotationZ(37);
    // The negative y scale mirrors the parent. With uneven scales and rotations on both levels the
    // combined matrix also shears, so an inverse built from just a total angle and a total scale
    // would fail the round trip.
    p->transform().SetLocalScale({1.5f, -0.5f, 1});
    auto* c = GameObject::Create("C", p);
    c->transform().SetLocalPosition({4, -9, 0});
    c->transform().SetLocalRotationZ(-110);
    c->transform().SetLocalScale({0.25f, 3, 1});
    for (Vec3 w : {Vec3(0, 0, 0), Vec3(123, -45, 2), Vec3(-7.5f, 1000, -1)})
        EXPECT_VEC3(c->transform().TransformPoint(c->transform().InverseTransformPoint(w)), w);
}

// With true, SetParent recomputes the local values so that the world pose stays put; with false it
// keeps the local values and lets the world pose change.
TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    auto* np = GameObject::Create("NewParent");
    np->transform().SetLocalPosition({200, -50, 0});
    np->transform().SetLocalRotationZ(30);
    np->transform().SetLocalScale({2, 2, 1});
    auto* c = GameObject::Create("C");
    c->transform().SetLocalPosition({10, 20, 0});
    c->transform().SetLocalRotationZ(45);
    c->transform().SetLocalScale({0.8f, 0.8f, 1});

    c->transform().SetParent(&np->transform(), true);
    EXPECT_VEC3(c->transform().position(), Vec3(10, 20, 0));
    EXPECT_NEAR(c->transform().rotationZ(), 45, kTol);
    EXPECT_VEC3(c->transform().lossyScale(), Vec3(0.8f, 0.8f, 1));
    // The local angle absorbs the parent's rotation: 45 - 30 = 15.
    EXPECT_NEAR(c->transform().localRotationZ(), 15, kTol);

    Vec3 local = c->transform().localPosition();
    // Without a parent, local and world space coincide, so the kept local position must now be the
    // world position as well.
    c->transform().SetParent(nullptr, false);
    EXPECT_VEC3(c->transform().localPosition(), local);
    EXPECT_VEC3(c->transform().position(), local);
    EXPECT_EQ(c->transform().parent(), nullptr);
}

// One layout case: the inputs come first, then the expected localPosition and rect. In the last
// row the anchors span x -50..50 and y -50..0, so the size is (100 + 10, 50 + 6) = (110, 56). The
// pivot picks the point (-30, -10) in that span, and adding (3, -4) gives (-27, -14). The rect is
// relative to the pivot, so it starts at (-0.2 * 110, -0.8 * 56) = (-22, -44.8).
struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 localPosition;
    Rect rect;
};

// Parent: a root rect 200 x 100 with its pivot in the middle (its rect spans -100..100, -50..50).
const RectCase kRectCases[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 40}, {10, 20}, {-25, -20, 50, 40}},
    {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {20, 10}, {-95, -45}, {0, 0, 20, 10}},
    {"stretch with padding 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {0, 0}, {-90, -40, 180, 80}},
    {"stretch, pivot top-left", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}, {-100, 50}, {0, -100, 200, 100}},
    {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 30}, {0, 40}, {-80, -30, 160, 30}},
    {"right middle", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {30, 30}, {92, 0}, {-30, -15, 30, 30}},
    {"split anchors, odd pivot", {0.25f, 0}, {0.75f, 0.5f}, {0.2f, 0.8f}, {3, -4}, {10, 6}, {-27, -14}, {-22, -44.8f, 110, 56}},
};

TEST_F(TransformTest, RectLayoutFollowsAnchorsPivotAndSizeDelta) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().SetSizeDelta({200, 100});
    parent->transform().SetAnchoredPosition({300, 400});
    // A rect without a parent has no anchor offset, so its local position equals its anchored
    // position.
    EXPECT_VEC3(parent->transform().localPosition(), Vec3(300, 400, 0));
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        auto* go = GameObject::Create(c.name, parent);
        Transform& t = go->transform();
        t.SetAnchorMin(c.anchorMin);
        t.SetAnchorMax(c.anchorMax);
        t.SetPivot(c.pivot);
        t.SetSizeDelta(c.sizeDelta);
        t.SetAnchoredPosition(c.anchoredPosition);
        EXPECT_VEC2(t.localPosition().xy(), c.localPosition);
        Rect r = t.rect();
        EXPECT_VEC2(Vec2(r.x, r.y), Vec2(c.rect.x, c.rect.y));
        EXPECT_VEC2(r.size(), c.rect.size());

        // Corners run clockwise from the bottom left: bottom left, top left, top right, bottom
        // right. The parent is neither rotated nor scaled, so each one is the parent's position
        // plus the child's local position plus the rect corner.
        Vec3 corners[4];
        t.GetWorldCorners(corners);
        Vec2 base = Vec2(300, 400) + c.localPosition;
        EXPECT_VEC2(corners[0].xy(), base + Vec2(r.x, r.y));
        EXPECT_VEC2(corners[1].xy(), base + Vec2(r.x, r.y + r.height));
        EXPECT_VEC2(corners[2].xy(), base + Vec2(r.x + r.width, r.y + r.height));
        EXPECT_VEC2(corners[3].xy(), base + Vec2(r.x + r.width, r.y));

        // Setting the local position writes the anchored position back.
        t.SetLocalPosition({c.localPosition.x + 7, c.localPosition.y - 3, 0});
        // Anchors and pivot are unchanged, so the anchored position moves by the same (7, -3) as
        // the local one.
        EXPECT_VEC2(t.anchoredPosition(), c.anchoredPosition + Vec2(7, -3));
    }
}

// The child hangs on the parent's top right corner. At 200 x 100 that corner is (100, 50), giving
// (90, 40); at 400 x 300 it is (200, 150), giving (190, 140). The local position must follow the
// resize with no setter called on the child.
TEST_F(TransformTest, AnchoredPositionIsTheTruthWhenTheParentResizes) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().SetSizeDelta({200, 100});
    auto* c = GameObject::Create("C", parent);
    c->transform().SetAnchorMin({1, 1});
    c->transform().SetAnchorMax({1, 1});
    c->transform().SetAnchoredPosition({-10, -10});
    EXPECT_VEC2(c->transform().localPosition().xy(), Vec2(90, 40));
    parent->transform().SetSizeDelta({400, 300});
    EXPECT_VEC2(c->transform().anchoredPosition(), Vec2(-10, -10));
    EXPECT_VEC2(c->transform().localPosition().xy(), Vec2(190, 140));
}

TEST_F(TransformTest, PivotAndSizeChangesKeepTheAnchoredPosition) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().SetSizeDelta({200, 100});
    auto* c = GameObject::Create("C", parent);
    Transform& t = c->transform();
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({1, 1});
    t.SetSizeDelta({0, 0});
    // True selects the width and false the height. The anchors already span 200 x 100, so the size
    // deltas become 150 - 200 = -50 and 40 - 100 = -60.
    t.SetSizeWithCurrentAnchors(true, 150);
    t.SetSizeWithCurrentAnchors(false, 40);
    EXPECT_VEC2(t.sizeDelta(), Vec2(-50, -60));
    EXPECT_VEC2(t.rect().size(), Vec2(150, 40));
    t.SetAnchoredPosition({5, 6});
    // Moving the pivot to the bottom left changes the reference point to (-100, -50). The anchored
    // (5, 6) is kept, so the local position becomes (-95, -44).
    t.SetPivot({0, 0});
    EXPECT_VEC2(t.anchoredPosition(), Vec2(5, 6));
    EXPECT_VEC2(Vec2(t.rect().x, t.rect().y), Vec2(0, 0));
    EXPECT_VEC2(t.localPosition().xy(), Vec2(-95, -44));
}

TEST_F(TransformTest, BecomingARectKeepsTheLocalPosition) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().SetSizeDelta({200, 100});
    // With this pivot the parent's rect spans 0..200 by 0..100, so its centre is (100, 50) and not
    // its origin. That keeps the local and anchored positions apart: (30, 40) - (100, 50) = (-70,
    // -10).
    parent->transform().SetPivot({0, 0});
    auto* c = GameObject::Create("C", parent);
    c->transform().SetLocalPosition({30, 40, 0});
    EXPECT_FALSE(c->transform().isRect());
    // The first layout setter turns a plain transform into a rect, and the object must not jump
    // when that happens.
    c->transform().SetSizeDelta({10, 10});
    EXPECT_TRUE(c->transform().isRect());
    EXPECT_VEC3(c->transform().localPosition(), Vec3(30, 40, 0));
    // Measured from the parent's centre.
    EXPECT_VEC2(c->transform().anchoredPosition(), Vec2(-70, -10));
}

TEST_F(TransformTest, RectCornersFollowARotatedScaledParent) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->transform().SetSizeDelta({1080, 1920});
    canvas->transform().SetAnchoredPosition({540, 960});
    canvas->transform().SetLocalScale({0.5f, 0.5f, 1});
    auto* img = GameObject::Create("Img", canvas);
    img->transform().SetSizeDelta({100, 50});
    img->transform().SetLocalRotationZ(90);
    Vec3 corners[4];
    img->transform().GetWorldCorners(corners);
    // The bottom-left corner (-50, -25) turns to (25, -50), then halves.
    EXPECT_VEC2(corners[0].xy(), Vec2(540 + 12.5f, 960 - 25));
    // The opposite corner (50, 25) turns to (-25, 50), then halves to (-12.5, 25).
    EXPECT_VEC2(corners[2].xy(), Vec2(540 - 12.5f, 960 + 25));
    Vec3 local = img->transform().InverseTransformPoint(corners[2]);
    EXPECT_VEC2(local.xy(), Vec2(50, 25));
}

TEST(Affine2Test, InverseAndDegenerateInverse) {
    Affine2 m = Affine2::TRS({3, 4}, 30, {2, 0.5f});
    Affine2 id = m * m.Inverse();
    EXPECT_NEAR(id.a, 1, 1e-5);
    EXPECT_NEAR(id.d, 1, 1e-5);
    EXPECT_NEAR(id.b, 0, 1e-5);
    EXPECT_NEAR(id.tx, 0, 1e-5);
    // A zero x scale makes the determinant zero, so no true inverse exists. The result just has to
    // stay finite, so that infinities or NaNs don't spread into later positions.
    Affine2 flat = Affine2::TRS({3, 4}, 0, {0, 1});
    Affine2 inv = flat.Inverse();
    EXPECT_TRUE(std::isfinite(inv.a) && std::isfinite(inv.tx));
    // The sine and cosine of a rounded pi / 2 leave a tiny residue, so this comparison uses no
    // tolerance.
    Affine2 quarter = Affine2::TRS({0, 0}, 90, {1, 1});
    EXPECT_EQ(quarter.Apply({1, 0}), Vec2(0, 1)) << "quarter turns are exact";
}

}  // namespace
