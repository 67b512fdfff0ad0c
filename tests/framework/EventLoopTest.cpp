// The per-scene event loop: exact-class delivery, handler identity, errors, the full-queue warning,
// posting from another thread, and events dying with their scene.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/scenes/EventLoop.h"
#include "framework/scenes/StartScene.h"
#include "framework/log/VorelleFrameworkException.h"
#include "framework/log/VorelleFrameworkLog.h"

namespace {

using Vorelle::BaseEvent;
using Vorelle::EventHandler;
using Vorelle::EventLoop;

struct PingEvent : BaseEvent {
    int n = 0;
};
// Has its own class identity although it is a PingEvent, which is what tells exact matching from
// matching by base class.
struct DerivedPing : PingEvent {};
struct OtherEvent : BaseEvent {};

// Listeners in a test write to the same list, so it shows the order of calls between them as well
// as within one. The two throwing methods cover the two ways a send can fail: with an ordinary
// exception and with the framework's own.
struct Listener {
    std::vector<std::string>* calls;
    std::string name;
    void OnPing(PingEvent& e) { calls->push_back(name + ":" + std::to_string(e.n)); }
    void OnBase(BaseEvent&) { calls->push_back(name + ":base"); }
    void Throw(BaseEvent&) { throw std::runtime_error("boom"); }
    void ThrowFramework(BaseEvent&) { throw Vorelle::VorelleFrameworkException("own"); }
};

TEST(EventLoopDelivery, ExactClassOnlyInAddOrder) {
    EventLoop loop;
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    loop.AddEvent(typeid(BaseEvent), VORELLE_EVENT_HANDLER(&a, &Listener::OnBase));
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&b, &Listener::OnPing));
    // Added after b although a was created first, so the expected b, a can only come from the
    // order of adding.
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&a, &Listener::OnPing));
    PingEvent p;
    p.n = 1;
    loop.SendEvent(p);
    DerivedPing d;  // no handler for its own class
    loop.SendEvent(d);
    OtherEvent o;
    loop.SendEvent(o);
    // The handler for the base class is missing from the result even though all three events
    // derive from it, and sending a class that has no handler is not an error.
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1", "a:1"}));
}

TEST(EventLoopDelivery, RemoveTakesLastEqualRegistrationAndEmptiesTheRegistry) {
    EventLoop loop;
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    auto ha = VORELLE_EVENT_HANDLER(&a, &Listener::OnPing);
    loop.AddEvent(typeid(PingEvent), ha);
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&b, &Listener::OnPing));
    loop.AddEvent(typeid(PingEvent), ha);
    // A newly built handler equals the stored one when object and method are the same, so callers
    // need not keep the handler they added. With a, b, a registered, taking the last match leaves
    // a, b; taking the first would leave b, a.
    loop.RemoveEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&a, &Listener::OnPing));
    PingEvent p;
    loop.SendEvent(p);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:0", "b:0"})) << "the later duplicate went";
    loop.RemoveEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&a, &Listener::OnBase));  // not registered
    loop.RemoveEvent(typeid(OtherEvent), ha);                                           // class unknown
    ASSERT_EQ(loop.Registry().size(), 1u);
    EXPECT_EQ(loop.Registry()[0].handlers->size(), 2u);
    loop.RemoveEvent(typeid(PingEvent), ha);
    loop.RemoveEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&b, &Listener::OnPing));
    // Removing the last handler of a class drops the entry for the class too, so the registry does
    // not fill up with empty lists.
    EXPECT_TRUE(loop.Registry().empty());
    // Same method, other object: a different handler.
    loop.AddEvent(typeid(PingEvent), ha);
    loop.RemoveEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&b, &Listener::OnPing));
    EXPECT_EQ(loop.Registry().size(), 1u);
}

TEST(EventLoopDelivery, HandlerErrorsStopTheRestAndPropagate) {
    EventLoop loop;
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&a, &Listener::OnPing));
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&a, &Listener::Throw));
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&b, &Listener::OnPing));
    PingEvent p;
    try {
        loop.SendEvent(p);
        FAIL() << "no exception";
    } catch (const Vorelle::VorelleFrameworkException& e) {
        // An ordinary exception arrives wrapped: the outer text is fixed, and the cause has to be
        // read from the inner message.
        EXPECT_STREQ(e.what(), "SendEvent Exception");
        EXPECT_EQ(e.InnerMessage(), "boom");
    }
    // The handler before the failing one has run and keeps its effect; the one after it is not
    // called.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:0"}));

    EventLoop own;
    own.AddEvent(typeid(OtherEvent), VORELLE_EVENT_HANDLER(&a, &Listener::ThrowFramework));
    OtherEvent o;
    try {
        own.SendEvent(o);
        FAIL() << "no exception";
    } catch (const Vorelle::VorelleFrameworkException& e) {
        EXPECT_STREQ(e.what(), "own") << "a framework error passes unchanged";
        EXPECT_FALSE(e.InnerException());
    }
}

TEST(EventLoopDelivery, ChangesDuringASendApplyFromTheNextSend) {
    EventLoop loop;
    std::vector<std::string> calls;
    Listener late{&calls, "late"};
    struct Self {
        EventLoop* loop;
        Listener* late;
        std::vector<std::string>* calls;
        void OnPing(PingEvent&) {
            calls->push_back("self");
            // This removes the only handler of the class, and with it the registry entry, while
            // that entry's handlers are being called. The send under way must therefore work on
            // the list as it was when it began, which is also why the listener added next has to
            // wait.
            loop->RemoveEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(this, &Self::OnPing));
            loop->AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(late, &Listener::OnPing));
        }
    } self{&loop, &late, &calls};
    loop.AddEvent(typeid(PingEvent), VORELLE_EVENT_HANDLER(&self, &Self::OnPing));
    PingEvent p;
    loop.SendEvent(p);
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    loop.SendEvent(p);
    // The second send reaches only the new listener, so both the removal and the addition have
    // taken effect by then.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "late:0"}));
}

class EventLoopInScene : public fwtest::SceneTest {};

TEST_F(EventLoopInScene, HundredPostsWarnFromTheHundredthAndAllArriveInOrderNextUpdate) {
    Boot();
    eng->log().clear();
    std::vector<int> got;
    struct Sink {
        std::vector<int>* got;
        void On(PingEvent& e) { got->push_back(e.n); }
    } sink{&got};
    GI::EventCtrl()->AddEvent<PingEvent>(VORELLE_EVENT_HANDLER(&sink, &Sink::On));
    for (int i = 0; i < 101; ++i) {
        auto e = std::make_shared<PingEvent>();
        e->n = i;
        GI::EventCtrl()->PostEvent(e);
        // Index 98 is the 99th post, the last one without a warning. Posts 100 and 101 each log
        // one, which makes the two counted below.
        if (i == 98) {
            EXPECT_EQ(eng->log().count("EventQue is Full"), 0);
        }
    }
    EXPECT_EQ(eng->log().count("EventQue is Full", engine::LogLevel::Warning), 2);
    EXPECT_TRUE(got.empty()) << "posting never delivers at once";
    Step();
    // The warning drops nothing: the events posted past the limit are delivered like the others.
    ASSERT_EQ(got.size(), 101u);
    for (size_t i = 0; i < 101; ++i) EXPECT_EQ(got[i], static_cast<int>(i));
}

TEST_F(EventLoopInScene, EventsPostedByHandlersArriveInTheSamePassAfterQueuedOnes) {
    Boot();
    std::vector<std::string> got;
    struct Chain {
        std::vector<std::string>* got;
        void OnPing(PingEvent& e) {
            got->push_back("ping" + std::to_string(e.n));
            // Posted while the queue is being delivered, when the second ping is still waiting.
            // The new event goes behind it, and the same step goes on until it has delivered this
            // one too.
            if (e.n == 0) GI::EventCtrl()->PostEvent(std::make_shared<OtherEvent>());
        }
        void OnOther(OtherEvent&) { got->push_back("other"); }
    } c{&got};
    GI::EventCtrl()->AddEvent<PingEvent>(VORELLE_EVENT_HANDLER(&c, &Chain::OnPing));
    GI::EventCtrl()->AddEvent<OtherEvent>(VORELLE_EVENT_HANDLER(&c, &Chain::OnOther));
    auto p0 = std::make_shared<PingEvent>(), p1 = std::make_shared<PingEvent>();
    p1->n = 1;
    GI::EventCtrl()->PostEvent(p0);
    GI::EventCtrl()->PostEvent(p1);
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{"ping0", "ping1", "other"}));
}

TEST_F(EventLoopInScene, PostingFromAnotherThreadIsDeliveredOnTheMainThread) {
    Boot();
    constexpr int kCount = 3000;
    // The handler writes these from whichever thread delivers the event. They are atomic so that a
    // delivery on the wrong thread is reported by the check and does not become a data race.
    std::atomic<int> delivered{0};
    std::atomic<bool> offThread{false};
    const auto mainId = std::this_thread::get_id();
    struct Sink {
        std::atomic<int>* delivered;
        std::atomic<bool>* offThread;
        std::thread::id mainId;
        void On(PingEvent&) {
            if (std::this_thread::get_id() != mainId) *offThread = true;
            ++*delivered;
        }
    } sink{&delivered, &offThread, mainId};
    GI::EventCtrl()->AddEvent<PingEvent>(VORELLE_EVENT_HANDLER(&sink, &Sink::On));
    // Looked up once on the main thread, so the poster uses nothing but the loop itself. No scene
    // is loaded during the test, so the pointer stays valid until the join.
    Vorelle::IEventOperation* loop = GI::EventCtrl();
    std::thread poster([loop] {
        for (int i = 0; i < kCount; ++i) loop->PostEvent(std::make_shared<PingEvent>());
    });
    // Frames run while the other thread posts.
    for (int f = 0; f < 10000 && delivered < kCount; ++f) Step();
    // The join comes before the last step: after it no more posts can arrive, so that step
    // delivers whatever the loop above left in the queue.
    poster.join();
    Step();
    EXPECT_EQ(delivered, kCount);
    EXPECT_FALSE(offThread);
}

TEST_F(EventLoopInScene, PostedEventsAndHandlersDieWithTheirScene) {
    Boot();
    int calls = 0;
    struct Sink {
        int* calls;
        void On(PingEvent&) { ++*calls; }
    } sink{&calls};
    GI::EventCtrl()->AddEvent<PingEvent>(VORELLE_EVENT_HANDLER(&sink, &Sink::On));
    // No step runs between this post and the load, so the event is still queued in the old scene
    // when that scene is replaced.
    GI::EventCtrl()->PostEvent(std::make_shared<PingEvent>());
    auto old = Vorelle::SceneController::Instance().CurSceneShared();  // kept: no address reuse
    GI::SceneCtrl().LoadScene<StartScene>();
    // Gives the new scene time to start, and gives the event several updates in which it would
    // show up if the queue had been carried over.
    Step(3);
    EXPECT_NE(GI::EventCtrl(), static_cast<Vorelle::IEventOperation*>(old.get()));
    EXPECT_EQ(calls, 0);
    PingEvent p;
    GI::EventCtrl()->SendEvent(p);
    EXPECT_EQ(calls, 0) << "the new scene's loop does not know the old handler";
    // Removing it from the new scene (a component going away late) is harmless.
    GI::EventCtrl()->RemoveEvent<PingEvent>(VORELLE_EVENT_HANDLER(&sink, &Sink::On));
}

TEST(EventLoopDelivery, NullPostIsRefusedAndDoesNotStallTheQueue) {
    Vorelle::VorelleFrameworkLog::SetLogHelper(std::make_shared<Vorelle::DefaultLogHelper>());
    testsupport::LogCapture log;
    EventLoop loop;
    // GetEvent returns null to say that the queue is empty. A null in the queue would look the
    // same and hide the events behind it, so posting one is refused with an error line.
    loop.PostEvent(nullptr);
    loop.PostEvent(std::make_shared<PingEvent>());
    EXPECT_NE(loop.GetEvent(), nullptr);
    // The first call took the only real event, so this null means empty and shows that the refused
    // post left no entry behind.
    EXPECT_EQ(loop.GetEvent(), nullptr);
    EXPECT_EQ(log.count("PostEvent: null event ignored", engine::LogLevel::Error), 1);
}

}  // namespace
