// Boot and scene changes through the real scene files: the loader binds the right class first,
// persistent objects are made once, and the scene-bound accessors follow every change.
#include <gtest/gtest.h>

#include <string>

#include "FrameworkFixture.h"
#include "framework/sequences/ClownController.h"
#include "framework/boot/GameManager.h"
#include "framework/scenes/GameScene.h"
#include "framework/scenes/PPLoading.h"
#include "framework/scenes/PPWidget.h"
#include "framework/scenes/PlayScene.h"
#include "framework/tasks/SceneCoroutineMono.h"
#include "framework/scenes/StartScene.h"
#include "platform/core/Application.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

// Boots the framework inside a test engine and checks what each scene load leaves behind. One
// fixture walks through the program's scenes and compares the scene controller, the accessors, the
// canvas counters and the persistent objects after every change. The other writes its own scene
// files to a temporary folder, where a probe component placed after the loader copies what it sees
// into static fields. In both, a load is only requested by the call, and the new scene is attached
// during the next engine step, so checks before and after that step look at different states.
DECLARE_COMPONENT_REGISTRATION(BootProbe);

namespace fwtest {
int AudioManagerAwakes();
}

namespace {

using Vorelle::IBaseScene;

// Never finishes by itself, so when its task stops running, something else must have stopped it.
engine::Routine Forever() {
    for (;;) co_await engine::NextFrame();
}

class BootFlow : public fwtest::SceneTest {
protected:
    // Checks that every accessor leads to one and the same scene object. The ASSERT lines protect
    // the dereferences below them, but they leave only this helper; the calling test carries on.
    template <class T>
    void ExpectCurrent(const std::string& name) {
        SCOPED_TRACE(name);
        IBaseScene* cur = GI::SceneCtrl().CurScene();
        ASSERT_NE(cur, nullptr);
        EXPECT_NE(dynamic_cast<T*>(cur), nullptr);
        EXPECT_EQ(cur->SceneName(), name);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), name);
        // The casts turn the scene pointer into the matching interface pointer first, because base
        // subobjects of one object may have different addresses.
        EXPECT_EQ(static_cast<Vorelle::IEventOperation*>(cur), GI::EventCtrl());
        EXPECT_EQ(static_cast<Vorelle::ICommandOperation*>(cur), GI::CmdCtrl());
        EXPECT_EQ(GI::SceneCtrl().GetScene<T>(), dynamic_cast<T*>(cur));
        auto* host = dynamic_cast<SceneCoroutineMono*>(cur->SceneCoroutine());
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->gameObject()->name(), "SceneCoroutine");
        // The task host belongs to its scene, so unlike GameManager and AudioManager it must not
        // be kept across loads.
        EXPECT_FALSE(host->gameObject()->persistent());
        EXPECT_NE(GI::ClownCtrl(), nullptr);
        EXPECT_EQ(engine::Time::targetFrameRate(), 60);
        EXPECT_EQ(engine::GameObject::Find("GameLoader"), nullptr) << "the loader removed itself";
    }

    // Needs a current scene, and gameManager, audioManager and audioAwakes already filled in by
    // the test.
    template <class T>
    void ChangeTo(const std::string& name) {
        SCOPED_TRACE("to " + name);
        std::shared_ptr<IBaseScene> before = Vorelle::SceneController::Instance().CurSceneShared();  // kept: no address reuse
        auto task = GI::CoroutineMgr().StartCoroutine(Forever());
        ASSERT_TRUE(task.running());
        // The counters and the log run on over several changes in one test, so each change is
        // measured as a difference from these values.
        const int init = initCanvas, release = releaseCanvas;
        const int loaderLines = eng->log().count("[Scene] GameLoader : " + name);

        // Leaving happens inside this call: the task, the canvas and the action controller are
        // checked as gone before any frame has run. Step then brings in the new scene.
        GI::SceneCtrl().LoadScene<T>();
        EXPECT_FALSE(task.running()) << "leaving a scene stops its tasks";
        EXPECT_EQ(releaseCanvas, release + 1);
        EXPECT_EQ(GI::ClownCtrl(), nullptr);
        Step();

        ExpectCurrent<T>(name);
        EXPECT_NE(GI::SceneCtrl().CurScene(), before.get());
        EXPECT_EQ(initCanvas, init + 1) << "Init ran once, on the instance the loader attached";
        EXPECT_EQ(eng->log().count("[Scene] GameLoader : " + name), loaderLines + 1);
        EXPECT_EQ(engine::GameObject::Find("GameManager"), gameManager);
        EXPECT_EQ(GameManager::Instance(), gameManager->GetComponent<GameManager>());
        EXPECT_EQ(fwtest::AudioManagerAwakes(), audioAwakes) << "no second AudioManager";
        EXPECT_EQ(engine::GameObject::Find("AudioManager"), audioManager);
    }

    // Recorded once after the first boot. ChangeTo compares against these pointers and this count,
    // so a persistent object made a second time shows up.
    engine::GameObject* gameManager = nullptr;
    engine::GameObject* audioManager = nullptr;
    int audioAwakes = 0;
};

TEST_F(BootFlow, FirstSceneThenEveryChangeKeepsOnePersistentSetAndTheRightScene) {
    // The awake counter is static and is not reset between tests, so only its growth during this
    // boot means anything.
    const int awakesBefore = fwtest::AudioManagerAwakes();
    Boot();
    EXPECT_EQ(eng->log().count("[Scene] GameLoader : PPLoading", engine::LogLevel::Info), 1);
    ExpectCurrent<PPLoading>("PPLoading");
    EXPECT_EQ(initCanvas, 1);
    gameManager = engine::GameObject::Find("GameManager");
    audioManager = engine::GameObject::Find("AudioManager");
    ASSERT_NE(gameManager, nullptr);
    ASSERT_NE(audioManager, nullptr);
    EXPECT_TRUE(gameManager->persistent());
    EXPECT_TRUE(audioManager->persistent());
    EXPECT_EQ(GameManager::Instance(), gameManager->GetComponent<GameManager>());
    audioAwakes = fwtest::AudioManagerAwakes();
    EXPECT_EQ(audioAwakes, awakesBefore + 1);

    ChangeTo<StartScene>("StartScene");
    // GetScene gives null when the current scene is of another class, rather than a wrongly typed
    // pointer.
    EXPECT_EQ(GI::SceneCtrl().GetScene<GameScene>(), nullptr);
    ChangeTo<PlayScene>("PlayScene");
    ChangeTo<GameScene>("GameScene");
    EXPECT_EQ(GI::SceneCtrl().GetScene<StartScene>(), nullptr);
    ChangeTo<GameScene>("GameScene");  // next level: a fresh instance of the same class
    ChangeTo<PPWidget>("PPWidget");
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
    // At most one: the line may be absent from this engine's log, but the five changes above must
    // not repeat it.
    EXPECT_LE(eng->log().count("GI Init"), 1);
}

TEST_F(BootFlow, GameManagerDrivesTheCurrentSceneEveryFrame) {
    Boot("StartScene");
    // Created after the boot frame, so the five steps below are the only frames it can count.
    auto p = Vorelle::Create<fwtest::Probe>();
    Step(5);
    EXPECT_EQ(p->updates, 5);
}

TEST_F(BootFlow, RejectedLoadsAndAttachesLeaveTheSceneRunning) {
    Boot();
    IBaseScene* cur = GI::SceneCtrl().CurScene();
    // Empties the log so that the error count below covers just the two rejected loads.
    eng->log().clear();

    GI::SceneCtrl().LoadScene(Vorelle::SceneType::Of<GameManager>());  // not a scene class
    GI::SceneCtrl().LoadScene<fwtest::BareScene>();                    // no engine scene of that name
    EXPECT_EQ(eng->log().errors().size(), 2u) << eng->log().dump();
    // A valid load releases the canvas at once, as ChangeTo checks, so zero here shows the
    // rejection came before any teardown.
    EXPECT_EQ(releaseCanvas, 0) << "the current scene was not destroyed";

    GI::SceneCtrl().AttachScene(Vorelle::SceneType::Of<GameManager>());
    GI::SceneCtrl().AttachScene(Vorelle::SceneType::Find("GameManager"));  // known, but not a scene
    GI::SceneCtrl().AttachScene(Vorelle::SceneType::Find("NoSuchClass"));
    EXPECT_EQ(eng->log().count("附加场景失败", engine::LogLevel::Error), 3);
    EXPECT_EQ(GI::SceneCtrl().CurScene(), cur);
    // Extra frames would expose a rejected request that had been queued and took effect later.
    Step(3);
    EXPECT_EQ(GI::SceneCtrl().CurScene(), cur);
    EXPECT_FALSE(engine::SceneManager::HasPendingLoad());
}

// Scenes written for the case, searched before the project's assets.
class TempScenes : public ::testing::Test {
protected:
    void SetUp() override {
        fwtest::RegisterFakeAudioManager();
        RegisterComponent_BootProbe();
        // The loader is listed before the probe, and this order is what lets the probe observe the
        // loader's finished work.
        dir.Write("Scenes/GameScene.json", R"({"name": "GameScene", "objects": [
            {"name": "GameLoader", "components": [{"type": "GameLoader"}]},
            {"name": "Probe", "components": [{"type": "BootProbe"}]}]})");
        // The engine can load this scene, so the failure under test comes from the loader finding
        // no class for it.
        dir.Write("Scenes/NoSuchScene.json", R"({"name": "NoSuchScene", "objects": [
            {"name": "GameLoader", "components": [{"type": "GameLoader"}]}]})");
        testsupport::TestEngine::Options o;
        o.assetRoots = {dir.path(), testsupport::SourceDir() + "/tests/framework/data"};
        eng = std::make_unique<testsupport::TestEngine>(o);
        // For this engine run only.
        FrameworkSeams::InstallCanvasHooks([this] { ++initCanvas; }, [] {});
    }
    // Ends the engine while the folder it reads scenes from still exists.
    void TearDown() override { eng.reset(); }
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::TestEngine> eng;

public:
    // Static and public so that BootProbe can read it without a fixture object. It is not reset
    // between tests, so compare differences only.
    static int initCanvas;
};
int TempScenes::initCanvas = 0;

// Sees the scene as it is when the second object of a scene file is created.
struct BootProbe : engine::Component {
    // The engine creates the component, so its findings go into statics that the test can read
    // after the step.
    static IBaseScene* seen;
    static bool hadHost;
    static int initsBefore;
    void Awake() override {
        seen = Vorelle::SceneController::Instance().CurScene();
        hadHost = seen && seen->SceneCoroutine();
        initsBefore = TempScenes::initCanvas;
    }
};
IBaseScene* BootProbe::seen = nullptr;
bool BootProbe::hadHost = false;
int BootProbe::initsBefore = -1;

TEST_F(TempScenes, LoaderRunsBeforeAnyOtherObjectOfTheScene) {
    engine::SceneManager::LoadScene("PPLoading");
    eng->Step(1);
    // With n inits after boot, the probe must still read n during its Awake, and the count must be
    // n + 1 once the step ends.
    const int initsAfterBoot = initCanvas;
    GI::SceneCtrl().LoadScene<GameScene>();
    eng->Step(1);
    ASSERT_NE(BootProbe::seen, nullptr);
    EXPECT_EQ(BootProbe::seen, GI::SceneCtrl().CurScene()) << "already the loader's fresh instance";
    EXPECT_NE(dynamic_cast<GameScene*>(BootProbe::seen), nullptr);
    EXPECT_TRUE(BootProbe::hadHost);
    EXPECT_EQ(BootProbe::initsBefore, initsAfterBoot) << "Init comes after the scene's objects";
    EXPECT_EQ(initCanvas, initsAfterBoot + 1);
}

TEST_F(TempScenes, SceneWithoutAClassStopsTheProgramCleanly) {
    engine::SceneManager::LoadScene("NoSuchScene");
    eng->Step(1);
    EXPECT_EQ(eng->log().count("没有找到NoSuchScene类", engine::LogLevel::Error), 1) << eng->log().dump();
    EXPECT_EQ(eng->log().count("附加场景失败", engine::LogLevel::Error), 1);
    // The quit is only a request recorded by the engine, so the test keeps running and can read
    // the exit code.
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(engine::Application::exitCode(), 1);
    EXPECT_EQ(engine::GameObject::Find("GameManager"), nullptr) << "boot stopped before the persistent objects";
    EXPECT_EQ(engine::GameObject::Find("GameLoader"), nullptr);
}

}  // namespace

REGISTER_COMPONENT(BootProbe)
