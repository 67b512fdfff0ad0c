// Scene objects in a running scene: when they start, update and go, their slots, the equality rule,
// and Destroy acting on the current scene.
#include <gtest/gtest.h>

#include <stdexcept>

#include "FrameworkFixture.h"
#include "framework/commands/NotifyController.h"
#include "framework/scenes/StartScene.h"
#include "platform/core/Time.h"

namespace {

using fwtest::Probe;
using Vorelle::Create;
using Vorelle::SceneObject;
using Vorelle::SceneRef;

// Drives probes through frames of a booted scene and checks when they start, update and go. Create
// leaves an object pending; the next scene update starts it, gives it a slot in the update set and
// updates it, so an object made during that update waits one frame. Destroy calls OnDestroy once
// and frees the slot for a later object. A destroyed probe stays readable through its SceneRef,
// and the cases rely on that to inspect its counters.
class SceneObjects : public fwtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Boot();
    }
};

TEST_F(SceneObjects, CreatedInFrameNStartsAndUpdatesFirstInFrameNPlusOne) {
    SceneRef<Probe> child;
    auto spawner = Create<Probe>();
    spawner->onUpdate = [&](Probe&) {
        // Without this test the spawner would make a new child in each update, and child would no
        // longer be the one from spawnFrame.
        if (!child.get()) child = Create<Probe>();
    };
    Step();  // spawner starts, updates, creates the child
    const int64_t spawnFrame = engine::Time::frameCount();
    ASSERT_TRUE(child.get());
    EXPECT_FALSE(child->IsStarted());
    EXPECT_EQ(child->starts, 0);
    Step();
    EXPECT_TRUE(child->IsStarted());
    EXPECT_EQ(child->starts, 1);
    ASSERT_EQ(child->updateFrames.size(), 1u);
    EXPECT_EQ(child->updateFrames[0], spawnFrame + 1);
}

TEST_F(SceneObjects, DestroyedBeforeFirstUpdateNeverStartsButIsDestroyedOnce) {
    auto p = Create<Probe>();
    p->Destroy();
    p->Destroy();
    // The static form meets an object that is already destroyed; the three calls together must
    // give one OnDestroy.
    SceneObject::Destroy(p.get());
    Step(2);
    EXPECT_EQ(p->starts, 0);
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(p->destroys, 1);
    EXPECT_FALSE(p->IsStarted());
}

TEST_F(SceneObjects, DestroyedInsideStartNeverJoinsTheUpdateSet) {
    auto p = Create<Probe>();
    p->onStart = [](Probe& self) { self.Destroy(); };
    auto after = Create<Probe>();
    Step(2);
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(p->updates, 0);
    // -1 means no slot: Start ran, but the object was not put into the update set.
    EXPECT_EQ(p->InnerUpdateIndex(), -1);
    // Updated in both frames, so the neighbour's exit during Start did not delay it.
    EXPECT_EQ(after->updates, 2);
}

TEST_F(SceneObjects, DestroyedStartedObjectStopsUpdatingAndItsSlotIsReused) {
    auto a = Create<Probe>(), b = Create<Probe>(), c = Create<Probe>();
    Step();
    const int slotB = b->InnerUpdateIndex();
    ASSERT_NE(slotB, -1);
    b->Destroy();
    Step();
    // Only the frame before Destroy counted.
    EXPECT_EQ(b->updates, 1);
    auto d = Create<Probe>();
    Step();
    // The new object takes the slot b left instead of a fresh one at the end.
    EXPECT_EQ(d->InnerUpdateIndex(), slotB);
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(d->updates, 1);
}

TEST_F(SceneObjects, UpdatePassRunsInSlotOrderAndSkipsSlotsFreedDuringIt) {
    std::vector<std::string> order;
    auto a = Create<Probe>(), b = Create<Probe>(), c = Create<Probe>();
    a->onUpdate = [&](Probe&) {
        order.push_back("a");
        if (c.IsLive()) c->Destroy();
    };
    b->onUpdate = [&](Probe&) { order.push_back("b"); };
    c->onUpdate = [&](Probe&) { order.push_back("c"); };
    Step();
    // The first probe runs first and destroys c ahead of its turn, so the same pass must pass over
    // the slot c had.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_LT(a->InnerUpdateIndex(), b->InnerUpdateIndex());
}

TEST_F(SceneObjects, ObjectCreatedInStartWaitsForTheNextFrame) {
    SceneRef<Probe> child;
    auto parent = Create<Probe>();
    // The child is made while pending objects are being started, and must not be picked up in that
    // same round.
    parent->onStart = [&](Probe&) { child = Create<Probe>(); };
    Step();
    ASSERT_TRUE(child.get());
    EXPECT_EQ(child->starts, 0);
    Step();
    EXPECT_EQ(child->starts, 1);
    EXPECT_EQ(child->updates, 1);
}

TEST_F(SceneObjects, FailingStartPropagatesAndTheObjectsAfterItStartNextFrame) {
    auto before = Create<Probe>(), failing = Create<Probe>(), after = Create<Probe>();
    failing->onStart = [](Probe&) { throw std::runtime_error("start failed"); };
    // Update is called directly instead of through Step, so the exception is caught right where it
    // leaves the scene.
    EXPECT_THROW(fwtest::Cur()->Update(), std::runtime_error);
    EXPECT_TRUE(before->IsStarted());
    EXPECT_FALSE(after->IsStarted());
    auto later = Create<Probe>();
    fwtest::Cur()->Update();
    EXPECT_EQ(failing->starts, 1) << "not retried";
    EXPECT_FALSE(failing->IsStarted());
    EXPECT_EQ(after->starts, 1);
    EXPECT_EQ(after->updates, 1);
    // The held-over object starts ahead of the one created after the failure and so gets the lower
    // slot.
    EXPECT_LT(after->InnerUpdateIndex(), later->InnerUpdateIndex());
}

TEST_F(SceneObjects, EqualityTreatsEveryDeadObjectAsNull) {
    SceneRef<Probe> live = Create<Probe>(), other = Create<Probe>();
    SceneRef<Probe> dead1 = Create<Probe>(), dead2 = Create<Probe>();
    dead1->Destroy();
    dead2->Destroy();
    SceneRef<SceneObject> liveAsBase = live;
    EXPECT_TRUE(live == liveAsBase);
    EXPECT_FALSE(live == other);
    EXPECT_TRUE(live != dead1);
    // Two different dead objects compare equal because both count as null.
    EXPECT_TRUE(dead1 == dead2);
    EXPECT_TRUE(dead1 == nullptr);
    EXPECT_TRUE(nullptr == dead2);
    EXPECT_FALSE(live == nullptr);
    EXPECT_FALSE(static_cast<bool>(dead1));
    EXPECT_TRUE(static_cast<bool>(live));
    EXPECT_TRUE(SceneObject::CompareBase(dead1.get(), nullptr));
    EXPECT_FALSE(SceneObject::CompareBase(live.get(), dead1.get()));
    EXPECT_TRUE(live->Equals(live.get()));
    EXPECT_FALSE(live->Equals(dead1.get()));
    EXPECT_TRUE(dead1->Equals(dead2.get()));
    EXPECT_EQ(dead1->destroys, 1) << "a destroyed object stays readable through its handle";
    // Using an empty ref throws, unlike a ref to a destroyed object, which the line above still
    // reads through.
    EXPECT_THROW(SceneRef<Probe>()->Start(), Vorelle::VorelleFrameworkException);
}

// Destroy works on the current scene: an object of an earlier scene, destroyed after the change,
// is finished (OnDestroy, destroyed) but cannot disturb the current scene's sets.
struct StagedNode : SceneObject, Vorelle::IChainNotify {
    // The case declares this point in the first scene only, so it is missing once StartScene is
    // current.
    std::string ChainPoint() const override { return "stage"; }
    void OnNotify(Vorelle::ICommand&) override {}
};

TEST_F(SceneObjects, DestroyAfterASceneChangeActsOnTheCurrentScene) {
    GI::SceneCtrl().CurScene()->InitChainPoints(std::vector<std::string>{"stage"});
    auto oldStarted = Create<Probe>();
    auto oldNode = Create<StagedNode>();
    Step();
    const int oldSlot = oldStarted->InnerUpdateIndex();
    Load<StartScene>();
    // The new scene's objects, one of them in the slot number the old object recorded.
    std::vector<SceneRef<Probe>> fresh;
    // Makes oldSlot + 1 probes: for slot 2 that is three, enough to reach it even if the new
    // scene's set starts out empty.
    for (int i = 0; i <= oldSlot; ++i) fresh.push_back(Create<Probe>());
    Step();
    SceneRef<Probe> sameSlot;
    for (auto& p : fresh)
        if (p->InnerUpdateIndex() == oldSlot) sameSlot = p;
    // Without a probe in that very slot the checks below would prove nothing.
    ASSERT_TRUE(sameSlot.get());
    // Drops what the scene change logged, so the error count below covers only the Destroy calls.
    eng->log().clear();

    // Freeing the recorded slot by number alone would throw sameSlot out of the current scene's
    // set.
    oldStarted->Destroy();
    EXPECT_TRUE(oldStarted->IsDestroyed());
    EXPECT_EQ(oldStarted->destroys, 1);
    oldNode->Destroy();
    EXPECT_EQ(eng->log().count("删除节点错误 : 没有找到Chain挂载点", engine::LogLevel::Error), 1)
        << "the current scene has no such chain point";

    Step();
    // One update from the step after creation and one from the step after the Destroy calls.
    for (auto& p : fresh) EXPECT_EQ(p->updates, 2) << "the current scene's objects keep updating";
    auto next = Create<Probe>();
    Step();
    // A slot freed by mistake would be handed to the next object, as in the slot reuse case.
    EXPECT_NE(next->InnerUpdateIndex(), oldSlot) << "the occupied slot must not have been freed";
    EXPECT_EQ(sameSlot->updates, 3);
}

}  // namespace
