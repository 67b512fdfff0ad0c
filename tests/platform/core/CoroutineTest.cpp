/*
 * Checks how coroutine tasks are started, resumed, awaited and stopped on a component, and that
 * their frames are released. Each test starts small routines on a host, steps the test engine
 * frame by frame at 1/60 s and reads counters or a journal that the routines write through
 * pointers. Those targets are locals of the test, so endless tasks must be stopped before the test
 * returns. Counting objects placed in parameters, locals and captures show whether a stopped frame
 * was unwound exactly once.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/TestEngine.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {

// Counts its destructions, to prove a stopped task's locals unwind.
struct Tracked {
    // Copies share this counter, so each copy adds one when it dies. The tests therefore take a
    // baseline after the temporaries of the call are gone.
    int* dtors;
    explicit Tracked(int* d) : dtors(d) {}
    Tracked(const Tracked& o) = default;
    ~Tracked() { ++*dtors; }
};

// Counts every copy made of a capture and every destruction: a task that ended or was stopped
// leaves made == gone. A capture destroyed twice (g++ 12 does that to a capturing temporary
// awaited in the co_await expression when the task is stopped) shows as gone > made.
struct Census {
    int made = 0, gone = 0;
};
struct Counted {
    Census* census;
    explicit Counted(Census* c) : census(c) { ++census->made; }
    Counted(const Counted& o) : census(o.census) { ++census->made; }
    // A move counts as a new object too, because the moved-from one is still destroyed. Without
    // this, `gone` would run ahead of `made` in correct code.
    Counted(Counted&& o) noexcept : census(o.census) { ++census->made; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { ++census->gone; }
};

class Host : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    // Marks each frame's update in the journal, so a test can see whether a task resumed before or
    // after it. With no journal set it does nothing.
    void Update() override {
        if (journal) journal->push_back("Update");
    }
};

class CoroutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostObj = GameObject::Create("HostObj");
        host = hostObj->AddComponent<Host>();
        eng.Step();  // the first frame advances no time; start from a normal frame
    }
    testsupport::TestEngine eng;
    GameObject* hostObj = nullptr;
    Host* host = nullptr;
};

Routine WaitThen(double seconds, int* done, int64_t* frameDone) {
    // The arguments are pointers because the routine goes on after StartCoroutine has returned;
    // what they point to has to outlive the task.
    co_await WaitSeconds(seconds);
    ++*done;
    *frameDone = Time::frameCount();
}

TEST_F(CoroutineTest, WaitSecondsResumesAtTheFrameWhoseGameTimeReachesTheEnd) {
    struct Case {
        double seconds;
        float timeScale;
        int frames;
    };
    // The frames follow from seconds / (scale / 60): 0.5 s at half speed needs 60, and 0.25 s at
    // double speed needs 7.5, so it resumes on the 8th. A wait of zero still takes one frame, and
    // 1/60 s must not slip to a second one through rounding.
    for (const Case& c : {Case{0.5, 1, 30}, Case{0, 1, 1}, Case{1.0 / 60, 1, 1}, Case{0.1, 1, 6}, Case{1.0, 1, 60},
                          Case{0.5, 0.5f, 60}, Case{0.25, 2, 8}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        int done = 0;
        int64_t at = 0;
        int64_t start = Time::frameCount();
        host->StartCoroutine(WaitThen(c.seconds, &done, &at));
        // Stops one frame short to prove that the task is not early; the single step after it
        // proves that it is not late.
        eng.Step(c.frames - 1);
        EXPECT_EQ(done, 0);
        eng.Step();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(at - start, c.frames);
    }
}

Routine Realtime(int* done) {
    co_await WaitSecondsRealtime(0.5);
    ++*done;
}

TEST_F(CoroutineTest, RealtimeWaitIgnoresTimeScale) {
    // Game time stands still at scale 0, so a wait that used it would never end. The real-time
    // wait is over on frame 30, which is 0.5 s.
    Time::SetTimeScale(0);
    int done = 0;
    host->StartCoroutine(Realtime(&done));
    eng.Step(29);
    EXPECT_EQ(done, 0);
    eng.Step();
    EXPECT_EQ(done, 1);
}

Routine Steps(std::vector<std::string>* j) {
    j->push_back("step 1");
    co_await NextFrame();
    j->push_back("step 2");
    co_await NextFrame();
    j->push_back("step 3");
}

TEST_F(CoroutineTest, RunsToFirstSuspensionAtOnceThenOnceAFrameAfterUpdates) {
    std::vector<std::string> j;
    host->journal = &j;
    CoroutineHandle h = host->StartCoroutine(Steps(&j));
    EXPECT_EQ(j, std::vector<std::string>{"step 1"});
    EXPECT_TRUE(h.running());
    eng.Step(3);
    // The first step ran inside StartCoroutine. After that each frame updates first and resumes
    // tasks second, so the third frame has just its Update because the routine ended in the
    // second.
    EXPECT_EQ(j, (std::vector<std::string>{"step 1", "Update", "step 2", "Update", "step 3", "Update"}));
    EXPECT_FALSE(h.running());
    EXPECT_EQ(Coroutines::RunningCount(host), 0u);
}

Routine Immediate(int* n) {
    ++*n;
    co_return;
}

TEST_F(CoroutineTest, RoutineEndingDuringStartGivesAnEmptyHandle) {
    int n = 0;
    CoroutineHandle h = host->StartCoroutine(Immediate(&n));
    EXPECT_EQ(n, 1);
    // The routine was over before StartCoroutine returned, so there is no task left for a handle
    // to refer to.
    EXPECT_FALSE(h);
    EXPECT_FALSE(h.running());
}

// The awaiters are named locals, as the rule beside the awaiters asks.
Routine Conditions(bool* busy, bool* ready, std::vector<std::string>* j, Census* census) {
    // The captured `k` plays no part in the condition. It is there to be counted whenever the
    // predicate is copied, moved or destroyed.
    WaitWhile whileBusy([busy, k = Counted(census)] { return *busy; });
    co_await whileBusy;
    j->push_back("not busy");
    WaitUntil untilReady([ready, k = Counted(census)] { return *ready; });
    co_await untilReady;
    j->push_back("ready");
}

TEST_F(CoroutineTest, WaitWhileAndWaitUntilPollOncePerFrame) {
    bool busy = true, ready = false;
    std::vector<std::string> j;
    Census census;
    host->StartCoroutine(Conditions(&busy, &ready, &j, &census));
    eng.Step(3);
    EXPECT_TRUE(j.empty());
    busy = false;
    // One frame after the flag changes the task goes on, and in the same resume it reaches the
    // second wait, which holds because `ready` is still false.
    eng.Step();
    EXPECT_EQ(j, std::vector<std::string>{"not busy"});
    eng.Step(2);
    ready = true;
    eng.Step();
    EXPECT_EQ(j, (std::vector<std::string>{"not busy", "ready"}));
    EXPECT_GT(census.made, 0);
    // The task has run to its end, so its frame and both awaiters are gone and the two counts must
    // match.
    EXPECT_EQ(census.gone, census.made) << "every capture destroyed once";
}

TEST_F(CoroutineTest, StoppingATaskWhileItWaitsOnAConditionDestroysEachCaptureOnce) {
    enum How { ByHandle, HostDestroyed, HostDeactivated, Shutdown };
    for (How how : {ByHandle, HostDestroyed, HostDeactivated, Shutdown}) {
        for (bool second : {false, true}) {  // waiting in WaitWhile, or in WaitUntil
            SCOPED_TRACE(testing::Message() << "how " << how << (second ? ", in WaitUntil" : ", in WaitWhile"));
            // Each round uses a host of its own, because most of the ways to stop a task also
            // destroy or disable the object it runs on.
            auto* obj = GameObject::Create("Waiter");
            auto* h = obj->AddComponent<Host>();
            bool busy = true, ready = false;
            std::vector<std::string> j;
            Census census;
            CoroutineHandle handle = h->StartCoroutine(Conditions(&busy, &ready, &j, &census));
            eng.Step(2);
            if (second) {
                // Lets the first wait finish, so the task is stopped inside WaitUntil, with the
                // WaitWhile capture still alive in the frame as well.
                busy = false;
                eng.Step(2);
                ASSERT_EQ(j, std::vector<std::string>{"not busy"});
            }
            switch (how) {
                case ByHandle: h->StopCoroutine(handle); break;
                case HostDestroyed: GameObject::DestroyImmediate(obj); break;
                case HostDeactivated: obj->SetActive(false); break;
                case Shutdown: engine::Engine::Shutdown(); break;
            }
            EXPECT_FALSE(handle.running());
            EXPECT_GT(census.made, 0);
            EXPECT_EQ(census.gone, census.made) << "a capture destroyed twice (or never)";
            // Meets the condition only after the stop: a task still registered by mistake would
            // now resume and add "ready" to the journal.
            ready = true;
            eng.Step(2);
            EXPECT_EQ(j.size(), second ? 1u : 0u) << "a stopped task never resumes";
            // Shutdown has already removed the object, and the first frame after it advances no
            // time, so one is stepped to get back to normal. HostDestroyed needs no cleaning up;
            // the two remaining cases do.
            if (how == Shutdown) eng.Step();  // a normal frame again
            else if (how != HostDestroyed) GameObject::DestroyImmediate(obj);
        }
    }
}

Routine Child(bool* go) {
    WaitUntil untilGo([go] { return *go; });
    co_await untilGo;
}

Routine Parent(CoroutineHandle child, int* after) {
    co_await child;
    ++*after;
}

TEST_F(CoroutineTest, AwaitingAHandleWaitsForTheTaskToEndOrStop) {
    for (bool stopIt : {false, true}) {
        SCOPED_TRACE(stopIt ? "stopped" : "ended");
        bool go = false;
        int after = 0;
        CoroutineHandle child = host->StartCoroutine(Child(&go));
        host->StartCoroutine(Parent(child, &after));
        eng.Step(3);
        EXPECT_EQ(after, 0);
        if (stopIt) host->StopCoroutine(child);
        else go = true;
        // Being stopped counts as being over, just like a normal end: the parent goes on in both
        // cases and does so once.
        eng.Step(2);
        EXPECT_EQ(after, 1);
    }
    int after = 0;
    host->StartCoroutine(Parent(CoroutineHandle(), &after));
    // No frame is stepped between the start and this check, so awaiting an empty handle does not
    // suspend at all.
    EXPECT_EQ(after, 1) << "an empty handle is already over";
}

Routine Forever(Tracked t, int* resumes) {
    // Gives the frame two tracked objects, the parameter copy and this local, so unwinding it adds
    // exactly two to the counter. The loop has no exit, so the task ends only by being stopped.
    Tracked local(t.dtors);
    for (;;) {
        co_await NextFrame();
        ++*resumes;
    }
}

TEST_F(CoroutineTest, StoppingByHandleRoutineOrAllDestroysTheFrame) {
    enum How { ByHandle, ByRoutine, All, HostDestroyed, HostDeactivated, HostRootDeactivated };
    for (How how : {ByHandle, ByRoutine, All, HostDestroyed, HostDeactivated, HostRootDeactivated}) {
        SCOPED_TRACE(how);
        auto* root = GameObject::Create("Root");
        auto* obj = GameObject::Create("Obj", root);
        auto* h = obj->AddComponent<Host>();
        int dtors = 0, resumes = 0, otherResumes = 0;
        // Kept in a variable because the ByRoutine case needs the same Routine object again in
        // order to stop it.
        Routine r = Forever(Tracked(&dtors), &resumes);
        CoroutineHandle handle = h->StartCoroutine(r);
        host->StartCoroutine(Forever(Tracked(&dtors), &otherResumes));  // another host: unaffected
        // The second task shares this counter, but it is still alive when the count is checked, so
        // its own two destructions do not disturb the result.
        const int baseline = dtors;  // the argument's temporaries
        eng.Step(2);
        EXPECT_EQ(resumes, 2);
        switch (how) {
            case ByHandle: h->StopCoroutine(handle); break;
            case ByRoutine: h->StopCoroutine(r); break;
            case All: h->StopAllCoroutines(); break;
            // Destroys just the component; its object stays. HostRootDeactivated covers the other
            // direction, where the host's own object is untouched and its parent is switched off.
            case HostDestroyed: GameObject::DestroyImmediate(h); break;
            case HostDeactivated: obj->SetActive(false); break;
            case HostRootDeactivated: root->SetActive(false); break;
        }
        EXPECT_EQ(dtors, baseline + 2) << "the frame's local and its copied argument unwound";
        EXPECT_FALSE(handle.running());
        eng.Step(2);
        EXPECT_EQ(resumes, 2);
        // Two frames before the stop and two after it: the task on the other host has not missed
        // one.
        EXPECT_EQ(otherResumes, 4);
        host->StopAllCoroutines();
        GameObject::DestroyImmediate(root);
    }
}

TEST_F(CoroutineTest, DisablingTheHostComponentKeepsItsTasks) {
    int dtors = 0, resumes = 0;
    host->StartCoroutine(Forever(Tracked(&dtors), &resumes));
    // Only deactivating the object stops tasks. Disabling the component leaves them running, so
    // both frames still count.
    host->SetEnabled(false);
    eng.Step(2);
    EXPECT_EQ(resumes, 2);
    host->StopAllCoroutines();  // its frame points at this test's locals
}

Routine StopsItself(CoroutineHandle* self, Tracked /*copied into the frame*/, std::vector<std::string>* j) {
    co_await NextFrame();
    j->push_back("before stop");
    // The frame is being executed here and cannot be destroyed under its own feet. The stop is
    // noted, the code runs on to the next co_await, and the frame is released there.
    Coroutines::Stop(*self);
    j->push_back("after stop");  // runs on to the next suspension
    co_await NextFrame();
    j->push_back("never");
}

TEST_F(CoroutineTest, RoutineStoppingItselfEndsAtItsNextSuspension) {
    CoroutineHandle self;
    int dtors = 0;
    std::vector<std::string> j;
    // `self` is filled in only after StartCoroutine returns. The routine's first co_await makes
    // sure that it reads the handle after that.
    self = host->StartCoroutine(StopsItself(&self, Tracked(&dtors), &j));
    int baseline = dtors;
    eng.Step(3);
    EXPECT_EQ(j, (std::vector<std::string>{"before stop", "after stop"}));
    // One destruction only: this routine holds the parameter copy and has no tracked local.
    EXPECT_EQ(dtors, baseline + 1);
    EXPECT_FALSE(self.running());
}

Routine StopsOthers(std::vector<CoroutineHandle>* victims, Component* hostToKill) {
    co_await NextFrame();
    // The list has one task that already ran in this frame and one whose turn is still to come, so
    // the scheduler has to cope with both being removed while it walks its tasks.
    for (auto& v : *victims) Coroutines::Stop(v);
    if (hostToKill) GameObject::DestroyImmediate(hostToKill->gameObject());
}

TEST_F(CoroutineTest, StoppingOtherTasksAndDestroyingHostsFromInsideATask) {
    std::vector<CoroutineHandle> victims;
    int dtors = 0, early = 0, late = 0, doomed = 0;
    victims.push_back(host->StartCoroutine(Forever(Tracked(&dtors), &early)));  // resumed before the stopper
    auto* doomedObj = GameObject::Create("Doomed");
    auto* doomedHost = doomedObj->AddComponent<Host>();
    host->StartCoroutine(StopsOthers(&victims, doomedHost));
    // Added to the vector after the stopper was started. That works because the stopper holds a
    // pointer to the vector and first reads it on the next frame.
    victims.push_back(host->StartCoroutine(Forever(Tracked(&dtors), &late)));  // later in this frame's list
    doomedHost->StartCoroutine(Forever(Tracked(&dtors), &doomed));
    eng.Step();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0) << "stopped before its turn in the same frame";
    EXPECT_EQ(doomed, 0) << "its host was destroyed earlier in the frame";
    // Without an argument the count covers all hosts. The stopper itself has finished as well, so
    // nothing may be left.
    EXPECT_EQ(Coroutines::RunningCount(), 0u);
    eng.Step(2);
    EXPECT_EQ(early, 1);
}

Routine DestroysOwnHost(Component* self, int* after) {
    co_await NextFrame();
    // `self` is dead after this line. The code that follows touches just the test's counter, as
    // the routine still runs up to its next suspension.
    GameObject::DestroyImmediate(self->gameObject());
    ++*after;
    co_await NextFrame();
    ++*after;
}

TEST_F(CoroutineTest, TaskDestroyingItsOwnHostStopsSafely) {
    int after = 0;
    Ref<GameObject> obj = hostObj;
    host->StartCoroutine(DestroysOwnHost(host, &after));
    eng.Step(3);
    // The first increment happens after the host is gone, the second never, because the task is
    // not resumed after its next co_await.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(obj);
}

Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("task broke");
}

TEST_F(CoroutineTest, ExceptionEndsOnlyThatTaskAndIsLogged) {
    int dtors = 0, resumes = 0;
    CoroutineHandle bad = host->StartCoroutine(Throws());
    host->StartCoroutine(Forever(Tracked(&dtors), &resumes));
    eng.Step(2);
    EXPECT_FALSE(bad.running());
    // The other task on the same host resumes in both frames, so the exception was caught for each
    // task separately and did not break off the pass.
    EXPECT_EQ(resumes, 2);
    host->StopAllCoroutines();
    EXPECT_EQ(eng.log().count("Exception in a task of "), 1) << eng.log().dump();
    EXPECT_TRUE(eng.log().contains("Host on \"HostObj\": task broke"));
}

TEST_F(CoroutineTest, StartOnAnInactiveObjectIsRefusedAndUnstartedRoutinesAreFreed) {
    int dtors = 0, resumes = 0;
    hostObj->SetActive(false);
    CoroutineHandle h = host->StartCoroutine(Forever(Tracked(&dtors), &resumes));
    EXPECT_FALSE(h);
    EXPECT_TRUE(eng.log().contains("cannot start a task while its object is inactive"));
    int before = dtors;
    { Routine unused = Forever(Tracked(&dtors), &resumes); }
    // The body never began, so there is no local to unwind. The two are the temporary handed to
    // the call and the copy held in the frame.
    EXPECT_EQ(dtors, before + 2) << "the unstarted frame and its argument copy are released";
    hostObj->SetActive(true);
    Routine r = Forever(Tracked(&dtors), &resumes);
    // Passed as a variable so that the same routine can be offered twice. The second attempt gets
    // an empty handle and a log line, and the first task keeps running.
    EXPECT_TRUE(host->StartCoroutine(r));
    EXPECT_FALSE(host->StartCoroutine(r)) << "a routine runs once";
    EXPECT_TRUE(eng.log().contains("already running"));
    host->StopAllCoroutines();
}

TEST_F(CoroutineTest, ShutdownStopsEverything) {
    int dtors = 0, resumes = 0;
    host->StartCoroutine(Forever(Tracked(&dtors), &resumes));
    int before = dtors;
    engine::Engine::Shutdown();
    // The two are the frame's parameter copy and its local, so a shutdown unwinds a waiting task
    // just as an ordinary stop does.
    EXPECT_EQ(dtors, before + 2);
    EXPECT_EQ(Coroutines::RunningCount(), 0u);
}

}  // namespace
