/*
 * Pins down the life cycle of objects and components: which calls a component gets, in what order
 * and in which frame. Recorders write each call to a shared journal as "label.Call", and their
 * hooks let a test act from inside a call, for example to destroy an object during its own Update.
 * Tests build a small tree, step the engine and compare the journal, often clearing it first so
 * that only the calls under test remain. Refs are used to see whether a target is gone without
 * touching dead memory. Other tests cover lookup, messages, sibling order, reparenting and fixed
 * steps.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CallLog.h"
#include "support/TestEngine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

using namespace engine;
using coretest::Journal;
using coretest::JournalWith;
using coretest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Gives each test a fresh engine and an empty journal. The engine is a member, so it is built
// before SetUp clears the journal.
class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // The hook is set after AddComponent returns. On an active object Awake and OnEnable have
    // already run by then, so a hook sees calls from Start onwards. The returned pointer belongs
    // to the object and is valid only while the component lives.
    Recorder* Add(GameObject* go, std::function<void(Recorder&, const std::string&)> hook = {}) {
        auto* r = go->AddComponent<Recorder>();
        r->hook = std::move(hook);
        return r;
    }
    testsupport::TestEngine eng;
};

TEST_F(ObjectModel, ActiveObjectGetsAwakeAndOnEnableAtOnceThenStartBeforeFirstUpdate) {
    auto* a = GameObject::Create("A");
    Add(a);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable"}));
    // Two frames give one Start, before the first Update, and two Updates.
    eng.Step(2);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update"}));
}

TEST_F(ObjectModel, InactiveObjectGetsAwakeAndOnEnableOnlyOnFirstActivation) {
    auto* a = GameObject::Create("A");
    a->SetActive(false);
    // Active itself, but held inactive by its parent, so its recorder stays asleep too.
    auto* child = GameObject::Create("Child", a);
    Add(a);
    Add(child);
    eng.Step(2);
    EXPECT_TRUE(Journal().empty()) << "nothing runs for an inactive tree";
    // Wakes the tree from the parent down, each object getting Awake and OnEnable before its child
    // is reached.
    a->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "Child.Awake", "Child.OnEnable"}));
    Journal().clear();
    a->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable", "Child.OnDisable", "A.OnEnable", "Child.OnEnable"}))
        << "Awake runs once; re-activation only enables";
    Journal().clear();
    eng.Step();
    EXPECT_EQ(Journal(), (Lines{"A.Start", "Child.Start", "A.Update", "Child.Update"}));
}

TEST_F(ObjectModel, DeactivationReachesOnlyTheActivePartOfTheTree) {
    auto* root = GameObject::Create("Root");
    auto* on = GameObject::Create("On", root);
    auto* off = GameObject::Create("Off", root);
    Add(on);
    off->SetActive(false);
    // Added while its object is inactive, so it has never been awake and takes part in neither
    // switch of the root.
    Add(off);
    Journal().clear();
    root->SetActive(false);
    EXPECT_EQ(Journal(), (Lines{"On.OnDisable"}));
    EXPECT_FALSE(on->activeInHierarchy());
    // Switching the root changes only the effective state; the object's own flag is kept, which is
    // how it comes back when the root does.
    EXPECT_TRUE(on->activeSelf());
    Journal().clear();
    root->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"On.OnEnable"})) << "the inactive child stays untouched";
}

TEST_F(ObjectModel, StartsRunInCreationOrderNotActivationOrder) {
    auto* a = GameObject::Create("A");
    a->SetActive(false);
    Add(a);
    Add(GameObject::Create("B"));
    Add(GameObject::Create("C"));
    // A's recorder is the oldest but the last to wake. Start and Update both go by creation, so A
    // still comes first.
    a->SetActive(true);  // awoken last
    Journal().clear();
    eng.Step();
    EXPECT_EQ(JournalWith("Start"), (Lines{"A.Start", "B.Start", "C.Start"}));
    EXPECT_EQ(JournalWith("Update"), (Lines{"A.Update", "B.Update", "C.Update"}));
}

TEST_F(ObjectModel, ComponentAddedDuringUpdateStartsNextFrameAndOneAddedInStartStartsThisFrame) {
    auto* host = GameObject::Create("Host");
    bool added = false;
    Add(host, [&](Recorder& self, const std::string& what) {
        if (what == "Update" && !added) {
            added = true;
            // Awake runs inside AddComponent, before the label is set, so "Late" appears only from
            // Start on. Updates are already under way, so Start waits for the next frame; the
            // added flag keeps this to a single component.
            self.gameObject()->AddComponent<Recorder>()->label = "Late";
        }
        // The starts of this frame are still being run, so Early gets its Start and its Update in
        // the same frame.
        if (what == "Start") GameObject::Create("Early")->AddComponent<Recorder>();
    });
    eng.Step();
    EXPECT_EQ(JournalWith("Start"), (Lines{"Host.Start", "Early.Start"}));
    EXPECT_EQ(JournalWith("Update"), (Lines{"Host.Update", "Early.Update"}));
    Journal().clear();
    eng.Step();
    // Updates follow creation order: Early was made in Host's Start and Late in its Update, so
    // Late comes last.
    EXPECT_EQ(Journal(), (Lines{"Late.Start", "Host.Update", "Early.Update", "Late.Update"}));
}

TEST_F(ObjectModel, DeferredDestroyDuringUpdateTakesEffectAtFrameEnd) {
    auto* victim = GameObject::Create("Victim");
    Ref<GameObject> victimRef = victim;
    Ref<Recorder> victimRec;
    auto* killer = GameObject::Create("Killer");
    // Killer is created second but destroys the first: Victim updates first this frame anyway.
    Add(killer, [&](Recorder&, const std::string& what) {
        if (what == "Update") GameObject::Destroy(victimRef.get());  // null once gone
    });
    // Added after Killer's recorder, and component order decides: Killer updates first, and Victim
    // still gets its Update before it is taken down at the end of the frame.
    victimRec = Add(victim);
    Journal().clear();
    eng.Step();
    EXPECT_EQ(Journal(), (Lines{"Killer.Start", "Victim.Start", "Killer.Update", "Victim.Update",
                                "Victim.OnDisable", "Victim.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(victimRec);
    EXPECT_TRUE(victimRef == nullptr);
    Journal().clear();
    eng.Step();
    EXPECT_EQ(Journal(), (Lines{"Killer.Update"}));
}

TEST_F(ObjectModel, DestroyPendingObjectIsStillThereUntilFrameEnd) {
    auto* a = GameObject::Create("A");
    a->SetTag("T");
    // Only marks the object. Until the frame ends it is pending but not destroyed, and lookups
    // still return it.
    GameObject::Destroy(a);
    EXPECT_TRUE(a->destroyPending());
    EXPECT_FALSE(a->destroyed());
    EXPECT_EQ(GameObject::FindWithTag("T"), a);
    Ref<GameObject> ref = a;
    eng.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::FindWithTag("T"), nullptr);
}

TEST_F(ObjectModel, DestroyInsideStart) {
    struct Case {
        const char* name;
        bool immediate;
        Lines expected;
    };
    // Deferred destruction lets the object have its Update in the same frame; the immediate kind
    // takes it down inside Start, so Update never comes.
    for (const Case& c : {Case{"deferred", false, {"A.Start", "A.Update", "A.OnDisable", "A.OnDestroy"}},
                          Case{"immediate", true, {"A.Start", "A.OnDisable", "A.OnDestroy"}}}) {
        SCOPED_TRACE(c.name);
        auto* a = GameObject::Create("A");
        Add(a, [&](Recorder& self, const std::string& what) {
            if (what != "Start") return;
            // The hook runs inside the very component that is being destroyed.
            if (c.immediate) GameObject::DestroyImmediate(self.gameObject());
            else GameObject::Destroy(self.gameObject());
        });
        Journal().clear();
        eng.Step();
        EXPECT_EQ(Journal(), c.expected);
        Journal().clear();
        // A further frame shows that nothing of the object is still being called.
        eng.Step();
        EXPECT_TRUE(Journal().empty());
    }
}

TEST_F(ObjectModel, DestroyImmediateOfOwnObjectInsideUpdateIsSafeAndStopsItsSiblings) {
    auto* a = GameObject::Create("A");
    Add(a, [](Recorder& self, const std::string& what) {
        if (what == "Update") {
            GameObject::DestroyImmediate(self.gameObject());
            // Still safe to look at ourselves until the frame ends.
            EXPECT_TRUE(self.destroyed());
            EXPECT_EQ(self.gameObject()->name(), "A");
        }
    });
    // Shares the object with the first recorder, so it dies before its turn and gets no Update,
    // while B goes on for both frames.
    Add(a)->label = "A2";
    Add(GameObject::Create("B"));
    eng.Step(2);
    EXPECT_EQ(JournalWith("Update"), (Lines{"A.Update", "B.Update", "B.Update"}));
    EXPECT_EQ(JournalWith("OnDestroy"), (Lines{"A.OnDestroy", "A2.OnDestroy"}));
}

TEST_F(ObjectModel, DestroyingATreeDisablesAllThenDestroysAllAndSkipsNeverAwokenComponents) {
    auto* root = GameObject::Create("Root");
    auto* kid = GameObject::Create("Kid", root);
    auto* sleeper = GameObject::Create("Sleeper", root);
    // Its recorder is added while inactive and so never wakes. It gets neither OnDisable nor
    // OnDestroy, yet the object is destroyed with the tree.
    sleeper->SetActive(false);
    Add(root);
    Add(kid);
    Add(sleeper);
    Journal().clear();
    GameObject::DestroyImmediate(root);
    // The whole tree is disabled before the first OnDestroy, so no OnDestroy runs while another
    // part of the tree is still enabled.
    EXPECT_EQ(Journal(), (Lines{"Root.OnDisable", "Kid.OnDisable", "Root.OnDestroy", "Kid.OnDestroy"}));
    EXPECT_TRUE(kid->destroyed());
    EXPECT_TRUE(sleeper->destroyed());
}

TEST_F(ObjectModel, WhatOnDestroyAddsToADyingObjectGoesWithIt) {
    auto* a = GameObject::Create("A");
    Ref<GameObject> kid;
    Add(a, [&](Recorder& self, const std::string& what) {
        if (what != "OnDestroy") return;
        // A child can still be created under the dying object, but it shares its fate and its
        // recorder is never woken. A component on the dying object itself is refused with null and
        // a log entry.
        kid = GameObject::Create("LateKid", self.gameObject());
        kid->AddComponent<Recorder>();
        EXPECT_EQ(self.gameObject()->AddComponent<Recorder>(), nullptr);
    });
    Journal().clear();
    GameObject::Destroy(a);
    eng.Step(2);
    EXPECT_FALSE(kid);
    EXPECT_EQ(GameObject::Find("LateKid"), nullptr);
    EXPECT_TRUE(JournalWith("LateKid").empty()) << "nothing wakes up under a dying object";
    EXPECT_TRUE(eng.log().contains("AddComponent on destroyed object \"A\""));
}

TEST_F(ObjectModel, DelayedDestroyWaitsForGameTime) {
    auto* a = GameObject::Create("A");
    Ref<GameObject> ref = a;
    eng.Step();  // the first frame advances no time
    GameObject::Destroy(a, 0.5f);
    // 29/60 s is about 0.483 s, just short of the delay; the next frame brings it to 30/60 = 0.5
    // s.
    eng.Step(29);
    EXPECT_TRUE(ref) << "29 frames of 1/60 s are less than 0.5 s";
    eng.Step();
    EXPECT_FALSE(ref) << "gone at the frame whose game time reaches 0.5 s";
}

TEST_F(ObjectModel, DestroyingAComponentLeavesTheObject) {
    auto* a = GameObject::Create("A");
    auto* r = Add(a);
    Ref<Recorder> ref = r;
    // Given a component, Destroy removes just that component at the end of the frame. The list is
    // then empty, so the transform is not counted among the components.
    GameObject::Destroy(r);
    eng.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(a->destroyed());
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(a->components().empty());
}

TEST_F(ObjectModel, RefEqualityAndAccessAfterDestruction) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    Ref<GameObject> ra = a, rb = b, empty;
    EXPECT_TRUE(ra == a);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(empty == nullptr);
    GameObject::DestroyImmediate(a);
    GameObject::DestroyImmediate(b);
    // Both handles now compare as null, although they pointed to different objects.
    EXPECT_TRUE(ra == rb) << "two dead handles are equal";
    EXPECT_TRUE(ra == nullptr);
    EXPECT_EQ(ra.get(), nullptr);
    // Access through a dead ref throws and logs the type, whereas get() quietly returns null, so
    // code that may meet a dead target has to test first.
    EXPECT_THROW(ra->name(), std::logic_error);
    EXPECT_TRUE(eng.log().contains("destroyed Ref<engine::GameObject>"));
}

TEST_F(ObjectModel, ExceptionInACallInIsLoggedAndTheFrameGoesOn) {
    auto* bad = GameObject::Create("Bad");
    Add(bad, [](Recorder&, const std::string& what) {
        if (what == "Update") throw std::runtime_error("boom");
    });
    Add(GameObject::Create("Good"));
    eng.Step(2);
    EXPECT_EQ(JournalWith("Good.Update").size(), 2u);
    // Logged once per frame: the exception costs the component that one call, not its later
    // Updates.
    EXPECT_EQ(eng.log().count("Exception in coretest::Recorder.Update on \"Bad\": boom"), 2) << eng.log().dump();
}

TEST_F(ObjectModel, DisabledComponentWaitsForStartAndGetsNoUpdates) {
    auto* a = GameObject::Create("A");
    auto* r = Add(a);
    // Disabled before its first frame, so its Start is still owed.
    r->SetEnabled(false);
    eng.Step(2);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    Journal().clear();
    r->SetEnabled(true);
    eng.Step();
    // Enabling calls OnEnable at once; the owed Start then runs in the next frame, ahead of
    // Update.
    EXPECT_EQ(Journal(), (Lines{"A.OnEnable", "A.Start", "A.Update"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST_F(ObjectModel, FindSeesActiveSceneAndPersistentObjectsAtOnce) {
    auto* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    auto* canvas = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel", canvas);
    panel->SetTag("Win");
    auto* hidden = GameObject::Create("Hidden", canvas);
    hidden->SetActive(false);
    hidden->SetTag("Win");
    // Its own flag is on, but the hidden parent makes it inactive in the hierarchy.
    auto* under = GameObject::Create("Under", hidden);

    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("Panel"), panel);
    // A path with a slash names the parent first, then the child.
    EXPECT_EQ(GameObject::Find("Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Under"), nullptr) << "inactive in hierarchy";
    EXPECT_EQ(GameObject::FindWithTag("Win"), panel);
    // Hidden has the same tag but is inactive, so it is left out.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Win"), std::vector<GameObject*>{panel});
    EXPECT_EQ(canvas->FindChild("Hidden/Under"), under) << "child paths see inactive objects";
    EXPECT_EQ(canvas->transform().Find("Hidden/Under"), &under->transform());

    EXPECT_TRUE(keeper->persistent());
    EXPECT_EQ(keeper->sceneName(), "DontDestroyOnLoad");
    EXPECT_FALSE(panel->persistent());
}

TEST_F(ObjectModel, DontDestroyOnLoadOfAChildMovesItsRoot) {
    auto* root = GameObject::Create("Root");
    auto* child = GameObject::Create("Child", root);
    // Persistence belongs to whole trees: asking for it on a child marks the root as well and
    // leaves the parent link intact.
    GameObject::DontDestroyOnLoad(child);
    EXPECT_TRUE(root->persistent());
    EXPECT_TRUE(child->persistent());
    EXPECT_EQ(child->parent(), root);
}

// Keeps each message it receives as "message:argument", in order of arrival.
class Listener : public Component {
public:
    std::vector<std::string> got;
    void OnMessage(const std::string& m, const std::string& a) override { got.push_back(m + ":" + a); }
};

TEST_F(ObjectModel, SendMessageReachesEveryComponentOfAnActiveObject) {
    auto* a = GameObject::Create("A");
    auto* l1 = a->AddComponent<Listener>();
    auto* l2 = a->AddComponent<Listener>();
    l2->SetEnabled(false);
    a->SendMessage("onConversionDataSuccess", "{}");
    EXPECT_EQ(l1->got, std::vector<std::string>{"onConversionDataSuccess:{}"});
    EXPECT_EQ(l2->got, l1->got) << "disabled components still receive messages";
    a->SetActive(false);
    // An inactive object delivers nothing, so the count stays at 1.
    a->SendMessage("x");
    EXPECT_EQ(l1->got.size(), 1u);
}

TEST_F(ObjectModel, SiblingOrderAndChildAccess) {
    auto* p = GameObject::Create("P");
    auto* a = GameObject::Create("a", p);
    auto* b = GameObject::Create("b", p);
    auto* c = GameObject::Create("c", p);
    // Joins the child names in sibling order, so one string shows the whole order.
    auto names = [&] {
        std::string s;
        for (int i = 0; i < p->transform().childCount(); ++i) s += p->transform().GetChild(i)->gameObject()->name();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    c->transform().SetAsLastSibling();
    EXPECT_EQ(names(), "abc");
    // The index is the place after the move: taking a out of "abc" leaves "bc", and putting it at
    // 1 gives "bac".
    a->transform().SetSiblingIndex(1);
    EXPECT_EQ(names(), "bac");
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    // An index past the end means last place: "bac" becomes "acb".
    b->transform().SetSiblingIndex(99);
    EXPECT_EQ(names(), "acb");
    // Three children have indexes 0 to 2, so 3 gives null and a log entry.
    EXPECT_EQ(p->transform().GetChild(3), nullptr);
    EXPECT_TRUE(eng.log().contains("GetChild(3) out of range"));
}

TEST_F(ObjectModel, ReparentingChangesActivityAndRejectsCycles) {
    auto* off = GameObject::Create("Off");
    off->SetActive(false);
    auto* a = GameObject::Create("A");
    auto* kid = GameObject::Create("Kid", a);
    Add(a);
    Journal().clear();
    // Going under an inactive parent disables the object as if it had been switched off; moving
    // back to the top level enables it again.
    a->transform().SetParent(&off->transform());
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable"}));
    a->transform().SetParent(nullptr);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable", "A.OnEnable"}));
    // Kid is a child of A, so this would close a loop. The call is refused and A stays at the top
    // level.
    a->transform().SetParent(&kid->transform());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(eng.log().contains("cannot go under itself or its descendant"));
}

TEST_F(ObjectModel, GetComponentVariantsRespectActivity) {
    auto* root = GameObject::Create("Root");
    auto* mid = GameObject::Create("Mid", root);
    auto* leaf = GameObject::Create("Leaf", mid);
    auto* r = leaf->AddComponent<Recorder>();
    auto* top = root->AddComponent<Listener>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    EXPECT_EQ(leaf->GetComponentInParent<Listener>(), top);
    // Called on a component, the search starts from the object that holds it.
    EXPECT_EQ(r->GetComponentInParent<Listener>(), top);
    // Switches off the middle of the tree, so Leaf is inactive in the hierarchy though its own
    // flag is on. The search finds it again only when true is passed to include inactive objects.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
}

TEST_F(ObjectModel, FixedUpdateRunsPerWholeFixedStepOfGameTime) {
    Add(GameObject::Create("A"));
    eng.Step();  // Start, no time
    Journal().clear();
    eng.Step(6);  // 6/60 s = 0.1 s = 5 fixed steps of 0.02 s
    EXPECT_EQ(JournalWith("FixedUpdate").size(), 5u);
    // Frames still run at scale 0, but they add no game time, so no fixed step ever falls due.
    Time::SetTimeScale(0);
    Journal().clear();
    eng.Step(10);
    EXPECT_TRUE(JournalWith("FixedUpdate").empty()) << "paused game time runs no fixed steps";
}

}  // namespace
