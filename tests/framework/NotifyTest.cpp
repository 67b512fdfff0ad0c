// Commands: chain points in declared order before observers, listeners that come and go during a
// notification, posted commands, and the dispatch mark on errors.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/commands/NotifyController.h"
#include "framework/log/VorelleFrameworkLog.h"

namespace {

using Vorelle::ICommand;

// Checks the order in which a scene passes a command to its listeners and then runs it. Chain
// nodes, observers and commands write into one Trace held by the fixture, so a case compares a
// single list of calls. SendCmd handles its command before it returns and then drains what PostCmd
// queued, while DispatchCmd drains the queue alone. The listeners cast to ValueCmd without a
// check, so commands of other types are sent only while none of them is registered.
struct Trace {
    std::vector<std::string> calls;
};

struct ValueCmd : ICommand {
    Trace* trace;
    std::string name;
    int value = 0;
    // Stays -1 until Excute runs, then keeps the value as the listeners left it.
    int executedWith = -1;
    ValueCmd(Trace* t, std::string n, int v = 0) : trace(t), name(std::move(n)), value(v) {}
    void Excute() override {
        executedWith = value;
        trace->calls.push_back("run " + name);
    }
};

struct ThrowCmd : ICommand {
    void Excute() override { throw std::runtime_error("excute failed"); }
};

struct Observer : Vorelle::SceneObject, Vorelle::INotify {
    Trace* trace = nullptr;
    std::string name;
    bool destroyOnNotify = false;
    std::function<void(ICommand&)> extra;
    Observer(Trace* t, std::string n) : trace(t), name(std::move(n)) {}
    void OnNotify(ICommand& cmd) override {
        trace->calls.push_back(name + " " + static_cast<ValueCmd&>(cmd).name);
        if (extra) extra(cmd);
        // Comes last, so the trace entry and the extra action happen while the object is still
        // live.
        if (destroyOnNotify) Destroy();
    }
};

struct Node : Vorelle::SceneObject, Vorelle::IChainNotify {
    Trace* trace;
    std::string name, point;
    std::function<void(ValueCmd&)> modify;
    Node(Trace* t, std::string n, std::string p, std::function<void(ValueCmd&)> m = {})
        : trace(t), name(std::move(n)), point(std::move(p)), modify(std::move(m)) {}
    std::string ChainPoint() const override { return point; }
    void OnNotify(ICommand& cmd) override {
        auto& v = static_cast<ValueCmd&>(cmd);
        trace->calls.push_back(name + " " + v.name);
        // Changes the command in place, so later stages and Excute work with the new value.
        if (modify) modify(v);
    }
};

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // Some cases look for framework messages in the engine log, and this sink is what carries
        // them there.
        Vorelle::VorelleFrameworkLog::SetLogHelper(std::make_shared<Vorelle::DefaultLogHelper>());
        scene = fwtest::AttachBare();
        ASSERT_NE(scene, nullptr);
    }
    std::shared_ptr<ValueCmd> Cmd(const std::string& n, int v = 0) { return std::make_shared<ValueCmd>(&t, n, v); }

    testsupport::TestEngine eng;
    Vorelle::BaseScene* scene = nullptr;
    Trace t;
};

TEST_F(Commands, ChainPointsInDeclaredOrderThenObserversThenExcute) {
    scene->InitChainPoints(std::vector<std::string>{"A", "B"});
    auto obs = Vorelle::Create<Observer>(&t, "obs");
    auto b = Vorelle::Create<Node>(&t, "b", "B");
    auto a = Vorelle::Create<Node>(&t, "a", "A");
    auto a2 = Vorelle::Create<Node>(&t, "a2", "A");
    scene->SendCmd(Cmd("c"));
    // Point A goes first because it was declared first, although b was created before a. Within A
    // the nodes keep their creation order, and the observer waits for the whole chain although it
    // is the oldest.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"a c", "a2 c", "b c", "obs c", "run c"}));
}

TEST_F(Commands, StageOrderAppliesModifiersWhateverTheCreationOrder) {
    scene->InitChainPoints(std::vector<std::string>{"flat", "multiply"});
    auto twice = Vorelle::Create<Node>(&t, "x2", "multiply", [](ValueCmd& c) { c.value *= 2; });
    auto plus = Vorelle::Create<Node>(&t, "+20", "flat", [](ValueCmd& c) { c.value += 20; });
    auto cmd = Cmd("bonus", 30);
    scene->SendCmd(cmd);
    // The flat stage gives 30 + 20 = 50 and the multiply stage doubles it to 100. Creation order
    // would give 30 * 2 + 20 = 80.
    EXPECT_EQ(cmd->executedWith, 100);
}

TEST_F(Commands, EmptyChainPointIsSilentUndeclaredOneIsAnError) {
    testsupport::LogCapture log;
    scene->InitChainPoints(std::vector<std::string>{"A"});
    auto silent = Vorelle::Create<Node>(&t, "silent", "");
    auto lost = Vorelle::Create<Node>(&t, "lost", "Nowhere");
    EXPECT_EQ(log.count("添加节点错误 : 没有找到Chain挂载点", engine::LogLevel::Error), 1);
    scene->SendCmd(Cmd("c"));
    // Neither node hears the command: one named no point, the other a point that does not exist.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"run c"}));
    silent->Destroy();
    // Still just the error from creating the lost node; removing the silent one, which was never
    // attached, logs nothing.
    EXPECT_EQ(log.errors().size(), 1u);
    lost->Destroy();
    EXPECT_EQ(log.count("删除节点错误 : 没有找到Chain挂载点", engine::LogLevel::Error), 1);
}

TEST_F(Commands, RepeatedChainPointNameIsRefused) {
    EXPECT_THROW(scene->InitChainPoints(std::vector<std::string>{"A", "A"}), Vorelle::VorelleFrameworkException);
    // Succeeds only if the refused call above left no A behind.
    scene->InitChainPoints(std::vector<std::string>{"A"});
    // Points add up over calls, so this A clashes with the one already declared.
    EXPECT_THROW(scene->InitChainPoints(std::vector<std::string>{"B", "A"}), Vorelle::VorelleFrameworkException);
    // A null list is accepted and keeps the declared points, as the node on A shows.
    scene->InitChainPoints(nullptr);
    auto n = Vorelle::Create<Node>(&t, "n", "A");
    scene->SendCmd(Cmd("c"));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"n c", "run c"}));
}

TEST_F(Commands, PostedCommandsWaitForTheNextSendAndRunAfterIt) {
    scene->PostCmd(Cmd("p1"));
    scene->PostCmd(Cmd("p2"));
    scene->Update();  // the scene's update does not dispatch commands
    EXPECT_TRUE(t.calls.empty());
    // The sent command overtakes p1 and p2 although they were posted earlier; the queue is
    // drained, in posting order, once it has run.
    scene->SendCmd(Cmd("s"));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"run s", "run p1", "run p2"}));
}

TEST_F(Commands, ObserverThatDestroysItselfHearsTheCurrentCommandOnly) {
    auto quitter = Vorelle::Create<Observer>(&t, "quitter");
    quitter->destroyOnNotify = true;
    auto stay = Vorelle::Create<Observer>(&t, "stay");
    // The quitter leaves during its own callback, and the observer right behind it must not be
    // skipped because of that.
    scene->SendCmd(Cmd("one"));
    scene->SendCmd(Cmd("two"));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"quitter one", "stay one", "run one", "stay two", "run two"}));
}

TEST_F(Commands, ListenersCreatedDuringANotificationJoinAtOnce) {
    scene->InitChainPoints(std::vector<std::string>{"A"});
    Vorelle::SceneRef<Node> late;
    Vorelle::SceneRef<Observer> lateObs;
    auto first = Vorelle::Create<Node>(&t, "first", "A", [&](ValueCmd&) {
        // An empty ref tests false, so the latecomer is created once.
        if (!late) late = Vorelle::Create<Node>(&t, "late", "A");
    });
    auto obs = Vorelle::Create<Observer>(&t, "obs");
    obs->extra = [&](ICommand&) {
        if (!lateObs) lateObs = Vorelle::Create<Observer>(&t, "lateObs");
    };
    scene->SendCmd(Cmd("c"));
    // The late node joins point A behind the first and the late observer joins behind obs, and the
    // pass already running reaches both.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"first c", "late c", "obs c", "lateObs c", "run c"}));
}

TEST_F(Commands, CommandSentFromExcuteRunsNestedNotQueued) {
    struct Outer : ICommand {
        Vorelle::BaseScene* scene;
        Trace* t;
        std::shared_ptr<ValueCmd> inner;
        void Excute() override {
            t->calls.push_back("outer start");
            scene->SendCmd(inner);
            t->calls.push_back("outer end");
        }
    };
    auto outer = std::make_shared<Outer>();
    outer->scene = scene;
    outer->t = &t;
    outer->inner = Cmd("inner");
    scene->PostCmd(Cmd("posted"));
    scene->SendCmd(outer);
    // The nested SendCmd drains the queue too, so the posted command runs before the outer one has
    // ended.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"outer start", "run inner", "run posted", "outer end"}));
}

TEST_F(Commands, ErrorDuringDispatchPropagatesAndLeavesLaterDispatchesWorking) {
    auto& notify = scene->Notify();
    scene->PostCmd(std::make_shared<ThrowCmd>());
    scene->PostCmd(Cmd("after"));
    EXPECT_THROW(scene->DispatchCmd(), std::runtime_error);
    // The mark has to be cleared when dispatch is left by an exception as well.
    EXPECT_FALSE(notify.IsDispatching());
    EXPECT_TRUE(t.calls.empty());
    // No second throw: the failed command had already left the queue, while the one behind it
    // stayed.
    scene->DispatchCmd();
    EXPECT_EQ(t.calls, (std::vector<std::string>{"run after"}));

    // A listener error inside SendCmd's drain as well.
    auto obs = Vorelle::Create<Observer>(&t, "obs");
    obs->extra = [](ICommand& c) {
        if (static_cast<ValueCmd&>(c).name == "bad") throw std::runtime_error("listener failed");
    };
    scene->PostCmd(Cmd("bad"));
    // The sent command itself passes the listener and runs; the error comes from the posted "bad"
    // while the same call drains the queue.
    EXPECT_THROW(scene->SendCmd(Cmd("first")), std::runtime_error);
    EXPECT_FALSE(notify.IsDispatching());
    // Drops the entries of the failed round, so the list below shows only the new one.
    t.calls.clear();
    scene->PostCmd(Cmd("p"));
    scene->SendCmd(Cmd("s"));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"obs s", "run s", "obs p", "run p"}));
}

TEST_F(Commands, DoFlyCmdAnnouncesItself) {
    testsupport::LogCapture log;
    scene->SendCmd(Vorelle::DoFlyCmd::Create());
    // This command writes no Trace entry, so its run is looked for in the engine log.
    EXPECT_EQ(log.count("执行Cmd", engine::LogLevel::Info), 1);
}

}  // namespace
