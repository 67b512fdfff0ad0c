// Slot array and linked list: slot order, growth with its log line, slot reuse, and walks that
// survive removal, addition and growth.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/containers/IndexContainer.h"
#include "framework/containers/LinkContainer.h"
#include "framework/containers/SceneContainers.h"
#include "framework/log/VorelleFrameworkLog.h"
#include "support/TestEngine.h"

namespace {

// The element carries the bookkeeping of its container: its slot for the array, its node for the
// list. The node link is weak because the node holds the element, and two strong links would keep
// both alive for good.
struct Item {
    std::string name;
    int slot = -1;
    std::weak_ptr<Vorelle::LinkNode<Item>> node;
};
using ItemPtr = std::shared_ptr<Item>;
ItemPtr Make(const std::string& n) {
    auto i = std::make_shared<Item>();
    i->name = n;
    return i;
}

// Lets the slot array store an element's slot inside the element, so removal can go straight to it
// without a search.
class ItemSlots : public Vorelle::IndexContainer<Item> {
public:
    explicit ItemSlots(int capacity) : Vorelle::IndexContainer<Item>(capacity) {}

protected:
    void SetInnerIndex(Item& obj, int index) override { obj.slot = index; }
    int GetInnerIndex(const Item& obj) const override { return obj.slot; }
};

class ItemList : public Vorelle::LinkContainer<Item> {
protected:
    void SetInnerLinkNode(Item& obj, const std::shared_ptr<Node>& n) override { obj.node = n; }
    // Gives null for an element that was not added, and for one whose node has been freed since.
    std::shared_ptr<Node> GetInnerLinkNode(const Item& obj) const override { return obj.node.lock(); }
};

std::vector<std::string> Walk(const ItemSlots& c) {
    std::vector<std::string> out;
    for (const auto& i : c) out.push_back(i->name);
    return out;
}
std::vector<std::string> Walk(const ItemList& c) {
    std::vector<std::string> out;
    for (const auto& i : c) out.push_back(i->name);
    return out;
}

// The framework log goes to the engine log, captured.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { Vorelle::VorelleFrameworkLog::SetLogHelper(std::make_shared<Vorelle::DefaultLogHelper>()); }
    // Built with the fixture, before SetUp runs, and destroyed with it, so a test counts only
    // lines logged during its own run.
    testsupport::LogCapture log;
};

TEST_F(ContainerTest, SlotsInOrderThenGrowthDoublesWithOneInfoLine) {
    ItemSlots c(2);
    auto a = Make("a"), b = Make("b"), d = Make("c");
    c.Add(a);
    c.Add(b);
    EXPECT_EQ(a->slot, 0);
    EXPECT_EQ(b->slot, 1);
    EXPECT_EQ(log.count("Expand"), 0);
    // Both slots are taken, so this add doubles the array from 2 to 4 and uses slot 2. The walk
    // below shows that the elements already placed keep their order.
    c.Add(d);
    EXPECT_EQ(d->slot, 2);
    EXPECT_EQ(c.Capacity(), 4);
    // The log line starts with the name of the derived container class, which tells the containers
    // apart in the log.
    EXPECT_EQ(log.count("ItemSlots Expand, Now Capacity : 4", engine::LogLevel::Info), 1) << log.dump();
    EXPECT_EQ(Walk(c), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ContainerTest, FreedSlotsAreReusedLastFreedFirst) {
    ItemSlots c(4);
    std::vector<ItemPtr> items;
    for (const char* n : {"a", "b", "c", "d"}) {
        items.push_back(Make(n));
        c.Add(items.back());
    }
    // Freed slots form a stack. Freeing 1, 3 and then 0 hands them out again as 0, 3 and 1, and
    // the capacity stays at 4 because no new slot is needed.
    c.Remove(items[1].get());
    c.Remove(items[3].get());
    c.Remove(items[0].get());
    auto x = Make("x"), y = Make("y"), z = Make("z");
    c.Add(x);
    c.Add(y);
    c.Add(z);
    EXPECT_EQ(x->slot, 0);
    EXPECT_EQ(y->slot, 3);
    EXPECT_EQ(z->slot, 1);
    EXPECT_EQ(c.Capacity(), 4);
    EXPECT_EQ(items[1]->slot, 1) << "a removed element keeps its recorded slot";
}

TEST_F(ContainerTest, WalkSkipsRemovedAheadVisitsAddedAheadAndSurvivesGrowth) {
    ItemSlots c(3);
    auto a = Make("a"), b = Make("b"), d = Make("c");
    c.Add(a);
    c.Add(b);
    c.Add(d);
    std::vector<std::string> seen;
    std::vector<ItemPtr> added;
    // The walk follows slot numbers, not the order of adding. An element added on the way is
    // visited only if its slot lies ahead of the cursor, and the cursor must stay valid when the
    // array is replaced by a larger one.
    for (const auto& i : c) {
        seen.push_back(i->name);
        if (i == a) {
            // The order of these two removals decides where the new elements go: slot 2 is freed
            // first and slot 0 last, so the next add takes 0 and the one after it takes 2.
            c.Remove(d.get());          // ahead of the cursor: not visited
            c.Remove(a.get());          // the current one: the walk goes on
            added.push_back(Make("e")); // takes a's freed slot 0, behind the cursor
            c.Add(added.back());
            added.push_back(Make("f")); // takes slot 2, ahead: visited
            c.Add(added.back());
            added.push_back(Make("g")); // full: grows, slot 3 in the new array: visited
            c.Add(added.back());
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "f", "g"}));
    EXPECT_EQ(c.Capacity(), 6);
}

// Enumerators go forward only, so a second walk needs a new one. The containers are empty here,
// which shows that the refusal does not depend on their content.
TEST_F(ContainerTest, EnumeratorCannotBeReset) {
    ItemSlots c(1);
    auto e = c.GetEnumerator();
    EXPECT_THROW(e.Reset(), Vorelle::VorelleFrameworkException);
    ItemList l;
    auto le = l.GetEnumerator();
    EXPECT_THROW(le.Reset(), Vorelle::VorelleFrameworkException);
}

TEST_F(ContainerTest, RemovingAnElementOfAnotherContainerLeavesThisOneIntact) {
    ItemSlots mine(2), other(2);
    auto a = Make("a"), b = Make("b");
    mine.Add(a);
    other.Add(b);  // b records slot 0, which in `mine` holds a
    // The recorded slot alone does not prove membership, so removal must also check that the slot
    // holds this very element. Without that check, slot 0 would be freed while a still sits in it,
    // and the next add would overwrite a.
    mine.Remove(b.get());
    EXPECT_EQ(Walk(mine), (std::vector<std::string>{"a"}));
    auto c = Make("c");
    mine.Add(c);
    EXPECT_EQ(c->slot, 1) << "slot 0 must not have been freed twice";
    // Counted before the repeated removal below, so the single warning belongs to the foreign
    // element.
    EXPECT_EQ(log.count("Remove: element is not in this container", engine::LogLevel::Warning), 1);
    mine.Remove(a.get());
    mine.Remove(a.get());  // twice: the second does nothing
    auto d = Make("d"), e = Make("e");
    mine.Add(d);
    // Slot 1 holds c and slot 0 has just gone to d, so this add finds no free slot and grows the
    // array, landing in 2. Had the double removal freed slot 0 twice, e would have displaced d
    // there.
    mine.Add(e);
    EXPECT_EQ(d->slot, 0);
    EXPECT_EQ(e->slot, 2);
}

TEST_F(ContainerTest, LinkedWalkSurvivesRemovingTheVisitedNodeAndSeesAppends) {
    ItemList l;
    auto a = Make("a"), b = Make("b"), c = Make("c");
    l.Add(a);
    l.Add(b);
    l.Add(c);
    std::vector<std::string> seen;
    auto d = Make("d");
    for (const auto& i : l) {
        seen.push_back(i->name);
        if (i == b) {
            // Removing the node under the cursor must not cut the walk off from c, which follows
            // it. The element appended next goes to the tail, still ahead of the cursor, so the
            // same walk reaches it.
            l.Remove(b.get());
            l.Add(d);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Walk(l), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(ContainerTest, LinkedRemovalOfHeadTailAndOnlyNode) {
    ItemList l;
    auto a = Make("a"), b = Make("b"), c = Make("c");
    l.Add(a);
    l.Add(b);
    l.Add(c);
    // The removals cover the special positions in turn: the head, then the tail, then b, which by
    // now is both.
    l.Remove(a.get());
    EXPECT_EQ(l.Head()->val, b);
    l.Remove(c.get());
    EXPECT_EQ(l.Tail()->val, b);
    EXPECT_EQ(Walk(l), (std::vector<std::string>{"b"}));
    l.Remove(b.get());
    EXPECT_TRUE(l.empty());
    l.Remove(b.get());  // removed already: nothing, the list stays usable
    // This element was removed earlier; adding it again gives it a new node and makes it the only
    // one in the list.
    l.Add(a);
    EXPECT_EQ(Walk(l), (std::vector<std::string>{"a"}));
    EXPECT_EQ(log.count("Remove: element is not in this list", engine::LogLevel::Warning), 1);
}

TEST_F(ContainerTest, LinkedRemovalOfAnotherListsHeadDoesNotTouchThisList) {
    ItemList mine, other;
    auto a = Make("a"), b = Make("b"), x = Make("x");
    mine.Add(a);
    mine.Add(b);
    other.Add(x);
    // x is alone in its list, so its node has no neighbour on either side. Judged by its links
    // alone it could pass for the only node of this list, and unlinking it would drop a and b.
    mine.Remove(x.get());
    EXPECT_EQ(Walk(mine), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Walk(other), (std::vector<std::string>{"x"}));
}

TEST_F(ContainerTest, LongListTearsDownWithoutRecursion) {
    auto l = std::make_unique<ItemList>();
    // Keeps the elements alive, so that destroying the list frees only the nodes.
    std::vector<ItemPtr> keep;
    for (int i = 0; i < 200000; ++i) {
        keep.push_back(Make(""));
        l->Add(keep.back());
    }
    // If each node's destructor freed the next one, the calls would nest 200000 deep and exhaust
    // the stack. The reset makes the teardown happen here, inside the test body.
    l.reset();
    SUCCEED();
}

// The scene's update set: 64 slots, growing to 128 when the 65th object starts.
class UpdateSetGrowth : public fwtest::SceneTest {};

TEST_F(UpdateSetGrowth, SixtyFifthStartedObjectGrowsTheSceneUpdateSet) {
    Boot();
    // Drops what booting logged, so the counts below cover only this test's own objects.
    eng->log().clear();
    auto* scene = fwtest::Cur();
    ASSERT_NE(scene, nullptr);
    // The scene's action controller already holds one slot.
    std::vector<Vorelle::SceneRef<fwtest::Probe>> probes;
    // These 63 together with the controller fill the 64 slots exactly, so the set must not grow
    // yet.
    for (int i = 0; i < 63; ++i) probes.push_back(Vorelle::Create<fwtest::Probe>());
    Step();
    EXPECT_EQ(eng->log().count("Expand"), 0);
    probes.push_back(Vorelle::Create<fwtest::Probe>());
    Step();
    EXPECT_EQ(eng->log().count("UpdateContainer Expand, Now Capacity : 128", engine::LogLevel::Info), 1)
        << eng->log().dump();
    // Slots count from 0, so the 65th object sits at index 64. The next check shows that it was
    // also updated in the very step that grew the set.
    EXPECT_EQ(probes.back()->InnerUpdateIndex(), 64);
    EXPECT_EQ(probes.back()->updates, 1);
}

}  // namespace
