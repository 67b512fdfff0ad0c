// Every kind of kept callback belongs to an owner: once the owner is destroyed before the
// callback is due, the callback never runs and whatever would run it (tween, sequence, task,
// timer, listener, hook) stops. The same table with the owner alive shows each one does run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FrameworkFixture.h"
#include "framework/sequences/ClownController.h"
#include "framework/sequences/ClownSequence.h"
#include "framework/tasks/CoroutineManager.h"
#include "framework/boot/GI.h"
#include "framework/tasks/Timer.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/runtime/Tween.h"

namespace {

using engine::GameObject;

// The owner: its callbacks touch it, as a screen's callbacks touch the screen.
struct Screen : engine::Component {
    int hits = 0;
};

engine::Routine WaitThenHit(Screen* screen, int* runs) {
    co_await engine::WaitSeconds(0.5);
    ++screen->hits;
    ++*runs;
}

struct Armed {
    std::function<void()> fire;       // makes an event-driven callback due (listeners); may be empty
    std::function<bool()> stillKept;  // whatever would run the callback is still there
};

struct Kind {
    const char* name;
    // Registers a callback owned by `owner`, due about 0.5 s from now; `target` is a separate
    // object a kind may act on.
    std::function<Armed(Screen* owner, GameObject* target, int* runs)> arm;
};

class Owners : public fwtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Boot("GameScene");  // a scene with its task host and action controller
    }
};

std::vector<Kind> Kinds() {
    return {
        {"tween",
         [](Screen* owner, GameObject* target, int* runs) {
             engine::Tween t = engine::Tweens::LocalMoveX(owner, target->transform(), 100, 0.5f)
                                   .OnComplete([owner, runs] { ++owner->hits, ++*runs; })
                                   .OnKill([owner, runs] { ++owner->hits, ++*runs; });
             return Armed{{}, [t] { return t.IsActive(); }};
         }},
        {"sequence",
         [](Screen* owner, GameObject*, int* runs) {
             Vorelle::SceneRef<Vorelle::ClownSequence> seq =
                 Vorelle::ClownSequenceBuilder(owner)
                     .AppendInterval(0.5f)
                     .AppendCallback([owner, runs] { ++owner->hits, ++*runs; })
                     .AppendInterval(0.1f)
                     .OnComplete([owner, runs] { ++owner->hits, ++*runs; })
                     .Build();
             seq->Run();
             return Armed{{}, [seq] { return !seq->IsCompleted() && !seq->IsDestroyed(); }};
         }},
        {"delayed call",
         [](Screen* owner, GameObject*, int* runs) {
             engine::CoroutineHandle h = GI::CoroutineMgr().Delay(
                 owner, 0.5f, [owner, runs](const std::any&) { ++owner->hits, ++*runs; });
             return Armed{{}, [h] { return h.running(); }};
         }},
        {"component's own delayed call",
         [](Screen* owner, GameObject*, int* runs) {
             engine::CoroutineHandle h = owner->Delay(0.5, [owner, runs] { ++owner->hits, ++*runs; });
             return Armed{{}, [h] { return h.running(); }};
         }},
        {"component task",
         [](Screen* owner, GameObject*, int* runs) {
             engine::CoroutineHandle h = GI::CoroutineMgr().StartCoroutine(owner, WaitThenHit(owner, runs));
             return Armed{{}, [h] { return h.running(); }};
         }},
        {"timer",
         [](Screen* owner, GameObject*, int* runs) {
             Vorelle::SceneRef<Vorelle::ITimer> timer =
                 GI::StartTimer(owner, [owner, runs](Vorelle::ITimer&) { ++owner->hits, ++*runs; }, 0.5f);
             return Armed{{}, [timer] { return !dynamic_cast<Vorelle::Timer*>(timer.get())->IsDestroyed(); }};
         }},
        {"button listener",
         [](Screen* owner, GameObject* target, int* runs) {
             auto* button = target->AddComponent<engine::Button>();
             button->onClick.AddListener(owner, [owner, runs] { ++owner->hits, ++*runs; });
             engine::Ref<engine::Button> b(button);
             return Armed{[b] { b->onClick.Invoke(); }, [b] { return b->onClick.listenerCount() > 0; }};
         }},
        {"frame hook",
         [](Screen* owner, GameObject*, int* runs) {
             auto due = std::make_shared<int>(30);  // the callback's part runs 30 frames from now
             auto lastFrame = std::make_shared<int64_t>(-1);
             engine::Engine::AddLateHook(owner, [owner, runs, due, lastFrame] {
                 *lastFrame = engine::Time::frameCount();
                 if (--*due == 0) ++owner->hits, ++*runs;
             });
             // Installed: it ran in the last frame.
             return Armed{{}, [lastFrame] { return *lastFrame == engine::Time::frameCount(); }};
         }},
    };
}

TEST_F(Owners, ACallbackWhoseOwnerIsDestroyedBeforeItIsDueNeverRunsAndItsTaskStops) {
    for (const Kind& kind : Kinds()) {
        for (bool destroyOwner : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (destroyOwner ? ", owner destroyed" : ", owner alive"));
            auto* ownerObj = GameObject::Create("Screen");
            auto* owner = ownerObj->AddComponent<Screen>();
            auto* target = GameObject::Create("Target");
            int runs = 0;
            Armed armed = kind.arm(owner, target, &runs);
            Step(3);
            ASSERT_EQ(runs, 0) << "not due yet";
            ASSERT_TRUE(armed.stillKept());
            if (destroyOwner) GameObject::Destroy(ownerObj);
            Step(60);  // 1 s: well past due
            if (armed.fire) armed.fire();
            if (destroyOwner) {
                EXPECT_EQ(runs, 0);
                EXPECT_FALSE(armed.stillKept()) << "stopped, not left waiting";
            } else {
                EXPECT_GT(runs, 0) << "the same callback runs while its owner lives";
                EXPECT_EQ(owner->hits, runs);
                GameObject::Destroy(ownerObj);
            }
            GameObject::Destroy(target);
            Step();
            EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
        }
    }
}

// A null pointer, an empty handle or a default-made owner is a dead owner on every API that keeps
// a callback: nothing runs, as for an owner already destroyed. Owner::Process() always runs.
TEST_F(Owners, ANullOrEmptyOwnerIsDeadOnEveryApiAndTheProcessOwnerLives) {
    struct Api {
        const char* name;
        std::function<void(engine::Owner owner, GameObject* target, int* runs)> keep;
        std::function<void(GameObject* target)> fire;  // makes an event-driven callback due
    };
    std::vector<int> engineIds, sceneIds, logIds;
    auto forget = [&] {
        for (int id : engineIds) engine::Engine::RemoveHook(id);
        for (int id : sceneIds) engine::SceneManager::RemoveListener(id);
        for (int id : logIds) engine::Log::RemoveListener(id);
        engineIds.clear(), sceneIds.clear(), logIds.clear();
        engine::Engine::SetLateStep(engine::Owner::Process(), engine::Engine::LateStep::Driver, {});
    };
    const std::vector<Api> apis = {
        {"tween",
         [](engine::Owner o, GameObject* target, int* runs) {
             engine::Tweens::LocalMoveX(o, target->transform(), 100, 0.1f).OnComplete([runs] { ++*runs; });
         },
         {}},
        {"timer",
         [](engine::Owner o, GameObject*, int* runs) {
             auto timer = GI::StartTimer(o, [runs](Vorelle::ITimer& t) { ++*runs, t.Stop(); }, 0.1f);
         },
         {}},
        {"sequence",
         [](engine::Owner o, GameObject*, int* runs) {
             Vorelle::ClownSequenceBuilder(o).AppendInterval(0.1f).AppendCallback([runs] { ++*runs; }).Build()->Run();
         },
         {}},
        {"button listener",
         [](engine::Owner o, GameObject* target, int* runs) {
             target->AddComponent<engine::Button>()->onClick.AddListener(o, [runs] { ++*runs; });
         },
         [](GameObject* target) { target->GetComponent<engine::Button>()->onClick.Invoke(); }},
        {"frame hook",
         [](engine::Owner o, GameObject*, int* runs) {
             auto once = std::make_shared<bool>(false);
             engine::Engine::AddLateHook(o, [runs, once] {
                 if (!*once) *once = true, ++*runs;
             });
         },
         {}},
        // Process-lifetime hooks stay across Shutdown: each row's hook is removed after it.
        {"late step",
         [&](engine::Owner o, GameObject*, int* runs) {
             engine::Engine::SetLateStep(o, engine::Engine::LateStep::Driver, [runs] { ++*runs; });
             EXPECT_EQ(engine::Engine::HasLateStep(engine::Engine::LateStep::Driver), o.alive());
         },
         {}},
        {"shutdown hook",
         [&](engine::Owner o, GameObject*, int* runs) {
             engineIds.push_back(engine::Engine::AddShutdownHook(o, [runs] { ++*runs; }));
         },
         [this](GameObject*) {
             engine::Engine::Shutdown();
             Boot("GameScene");
         }},
        {"object gone hook",
         [&](engine::Owner o, GameObject*, int* runs) {
             engineIds.push_back(engine::Engine::AddObjectGoneHook(o, [runs](const engine::Object&) { ++*runs; }));
         },
         [this](GameObject*) {
             GameObject::Destroy(GameObject::Create("Gone"));
             Step();
         }},
        {"unload unused assets hook",
         [&](engine::Owner o, GameObject*, int* runs) {
             sceneIds.push_back(engine::SceneManager::AddUnloadUnusedAssetsHook(o, [runs] { ++*runs; }));
         },
         [](GameObject*) { engine::SceneManager::UnloadUnusedAssets(); }},
        {"log listener",
         [&](engine::Owner o, GameObject*, int* runs) {
             logIds.push_back(engine::Log::AddListener(o, [runs](engine::LogLevel, const std::string&) { ++*runs; }));
         },
         [](GameObject*) { engine::Log::Info("a line for the listeners"); }},
    };
    struct Given {
        const char* name;
        engine::Owner owner;
        bool runs;
    };
    const std::vector<Given> owners = {
        {"null pointer", engine::Owner(static_cast<const engine::Component*>(nullptr)), false},
        {"nullptr", nullptr, false},
        {"empty handle", engine::Ref<Screen>(), false},
        {"empty token", std::weak_ptr<int>(), false},
        {"default-made", engine::Owner(), false},
        {"the process", engine::Owner::Process(), true},
    };
    for (const Api& api : apis) {
        for (const Given& given : owners) {
            SCOPED_TRACE(std::string(api.name) + ", " + given.name);
            EXPECT_EQ(given.owner.alive(), given.runs);
            auto* target = GameObject::Create("Target");
            engine::Ref<GameObject> targetRef(target);  // a row may shut the engine down
            int runs = 0;
            api.keep(given.owner, target, &runs);
            Step(30);
            if (api.fire) api.fire(target);
            EXPECT_EQ(runs > 0, given.runs);
            forget();
            if (targetRef) GameObject::Destroy(targetRef.get());
            Step();
        }
    }
}

TEST_F(Owners, ATaskAComponentStartsRunsOnThatComponentNotOnTheScene) {
    auto* ownerObj = GameObject::Create("Screen");
    auto* owner = ownerObj->AddComponent<Screen>();
    int runs = 0;
    engine::Component* sceneHost = fwtest::Cur()->SceneCoroutine();
    ASSERT_NE(sceneHost, nullptr);
    const size_t onScene = engine::Coroutines::RunningCount(sceneHost);
    GI::CoroutineMgr().StartCoroutine(owner, WaitThenHit(owner, &runs));
    GI::CoroutineMgr().Delay(owner, 0.5f, [](const std::any&) {});
    EXPECT_EQ(engine::Coroutines::RunningCount(owner), 2u);
    EXPECT_EQ(engine::Coroutines::RunningCount(sceneHost), onScene);
    // A null or dead owner is refused, not moved onto the scene.
    EXPECT_FALSE(GI::CoroutineMgr().StartCoroutine(nullptr, WaitThenHit(owner, &runs)));
    EXPECT_TRUE(eng->log().contains("the owner is null or destroyed"));
    GameObject::Destroy(ownerObj);
    Step(60);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(engine::Coroutines::RunningCount(sceneHost), onScene);
}

}  // namespace
