#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CallLog.h"
#include "support/TestEngine.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Waits before it writes, so starting it adds no entry; each resume after that adds one. The loop
// has no exit, so it runs until its owner drops it, and j must stay valid that long.
Routine TaskStep(std::vector<std::string>* j) {
    for (;;) {
        co_await NextFrame();
        j->push_back("task");
    }
}

TEST(EngineTest, OneFrameRunsItsPhasesInOrder) {
    testsupport::TestEngine eng;
    Journal().clear();
    Engine::AddInputHook(Owner::Process(), [] { Journal().push_back("input"); });
    Engine::AddLateHook(Owner::Process(), [] { Journal().push_back("late"); });
    Engine::AddDrawHook(Owner::Process(), [] { Journal().push_back("draw"); });
    auto* a = GameObject::Create("A");
    auto* r = a->AddComponent<Recorder>();
    r->StartCoroutine(TaskStep(&Journal()));
    auto* doomed = GameObject::Create("Doomed")->AddComponent<Recorder>();
    GameObject::Destroy(doomed->gameObject());
    eng.Step();                  // first frame: no time, so no fixed step
    Journal().clear();
    GameObject::Destroy(GameObject::Create("Late")->AddComponent<Recorder>()->gameObject());
    Journal().clear();
    eng.Step(1, 0.02);
    EXPECT_EQ(Journal(), (Lines{"input", "A.FixedUpdate", "Late.Start", "A.Update", "Late.Update", "task", "late",
                                "Late.OnDisable", "Late.OnDestroy", "draw"}));
}

TEST(EngineTest, TimeAccumulatesInDoubleAndScales) {
    testsupport::TestEngine eng;
    eng.Step();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(Time::deltaTime(), 0.0f) << "the first frame advances no time";
    // 30 frames of 1/60 s make 0.5 s of game time.
    eng.Step(30);
    EXPECT_NEAR(Time::time(), 0.5, Time::kEpsilon);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);
    Time::SetTimeScale(0.5f);
    // At scale 0.5 a frame of 0.1 s adds 0.05 s of game time but the full 0.1 s of unscaled time:
    // 0.5 becomes 0.55 and 0.6. A sum kept in float could not meet the 1e-9 tolerance.
    eng.Step(1, 0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::time(), 0.55, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 0.6, 1e-9);
    // A negative scale is clamped to zero, so game time cannot run backwards.
    Time::SetTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTargetFrameRate(60);
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST(EngineTest, GuardLogsWhatEscapes) {
    testsupport::LogCapture log;
    EXPECT_TRUE(Guard("nothing", [] {}));
    EXPECT_FALSE(Guard("panel Init", [] { throw std::runtime_error("bad index"); }));
    // An int carries no message, so the log can only call it an unknown exception.
    EXPECT_FALSE(Guard("callback", [] { throw 42; }));
    EXPECT_EQ(log.texts(), (Lines{"Exception in panel Init: bad index", "Exception in callback: unknown exception"}));
}

TEST(EngineTest, HooksAreGuardedRemovableAndResetByShutdownUnlessKept) {
    int plain = 0, kept = 0, shutdowns = 0;
    {
        testsupport::TestEngine eng;
        int id = Engine::AddLateHook(Owner::Process(), [&] { ++plain; });
        int keptId = Engine::AddHook(Owner::Process(), Engine::Phase::Late, [&] { ++kept; }, true);
        int sid = Engine::AddShutdownHook(Owner::Process(), [&] { ++shutdowns; });
        Engine::AddInputHook(Owner::Process(), [] { throw std::runtime_error("input broke"); });
        int selfRemoving = 0;
        int sr = 0;
        sr = Engine::AddLateHook(Owner::Process(), [&] {
            ++selfRemoving;
            Engine::RemoveHook(sr);
        });
        eng.Step(2);
        EXPECT_EQ(plain, 2);
        EXPECT_EQ(selfRemoving, 1);
        EXPECT_EQ(eng.log().count("Exception in input hook: input broke"), 2);
        Engine::RemoveHook(id);
        eng.Step();
        EXPECT_EQ(plain, 2);
        EXPECT_EQ(kept, 3);
        Engine::Shutdown();
        EXPECT_EQ(shutdowns, 1);
        Engine::Step(1.0 / 60);
        EXPECT_EQ(kept, 4) << "kept hooks stay installed";
        EXPECT_EQ(eng.log().count("input broke"), 3) << "plain hooks are gone";
        Engine::RemoveHook(keptId);
        Engine::RemoveHook(sid);
    }
    EXPECT_EQ(shutdowns, 1) << "removed before the harness's own Shutdown";
}

// The late phase runs its steps in the order of the LateStep list, whichever layer filled a step
// first; hooks added with AddLateHook follow. A step that throws is logged and the rest still run.
TEST(EngineTest, LateStepsRunInTheirListedOrderWhateverOrderTheyWereFilledIn) {
    using Step = Engine::LateStep;
    testsupport::TestEngine eng;
    Journal().clear();
    Engine::AddLateHook(Owner::Process(), [] { Journal().push_back("hook"); });
    // Filled backwards, as layers registered in another order would.
    Engine::SetLateStep(Owner::Process(), Step::Http, [] {
        Journal().push_back("http");
        throw std::runtime_error("poll broke");
    });
    Engine::SetLateStep(Owner::Process(), Step::Driver, [] { Journal().push_back("driver"); });
    Engine::SetLateStep(Owner::Process(), Step::Layout, [] { Journal().push_back("wrong"); });
    Engine::SetLateStep(Owner::Process(), Step::Layout, [] { Journal().push_back("layout"); });  // replaces, not adds
    Engine::SetLateStep(Owner::Process(), Step::Tweens, [] { Journal().push_back("tweens"); });
    eng.Step();
    EXPECT_EQ(Journal(), (Lines{"tweens", "layout", "driver", "http", "hook"}));
    EXPECT_EQ(eng.log().count("Exception in late step http: poll broke"), 1);

    Engine::SetLateStep(Owner::Process(), Step::Driver, {});
    EXPECT_FALSE(Engine::HasLateStep(Step::Driver));
    Engine::Shutdown();
    Journal().clear();
    eng.Step();
    EXPECT_EQ(Journal(), (Lines{"tweens", "layout", "http"})) << "steps are kept across Shutdown; an emptied one is skipped";
    for (Step s : {Step::Tweens, Step::Layout, Step::Http}) Engine::SetLateStep(Owner::Process(), s, {});
}

TEST(EngineTest, RunStopsAtQuitOrFrameLimit) {
    testsupport::TestEngine eng;
    int frames = 0;
    Engine::AddLateHook(Owner::Process(), [&] {
        if (++frames == 5) Application::Quit(3);
    });
    EXPECT_EQ(Engine::Run(0, 0.01), 3);
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(Application::quitRequested());
    Application::ResetQuit();
    EXPECT_EQ(Engine::Run(4, 0.01), 0);
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(Time::frameCount(), 9);
}

// The wall-clock loop drops to the idle rate once nothing reports activity, waits through the
// idle waiter (which may wake it for input), and is back at full rate on the first activity.
// Fixed-step runs never idle.
TEST(EngineTest, TheWallClockLoopIdlesWithoutActivityAndWakesOnIt) {
    testsupport::TestEngine eng;
    auto token = std::make_shared<int>(0);
    bool active = false;
    int waits = 0;
    double waited = 0;
    std::vector<bool> idleFrames;
    Engine::SetIdlePacing(30, 0.02);
    Engine::AddActivityProbe(Owner(token), [&] { return active; });
    Engine::SetIdleWaiter(Owner(token), [&](double seconds) {
        ++waits;
        waited = seconds;
        active = true;  // input came
        return true;
    });
    Engine::AddLateHook(Owner::Process(), [&] {
        idleFrames.push_back(Engine::idle());
        if (waits > 0 && !Engine::idle()) Application::Quit(0);
    });
    // Bounded: at 60 fps the loop is idle after 0.02 s, long before the frame limit.
    EXPECT_EQ(Engine::Run(600, 0), 0);
    ASSERT_TRUE(Application::quitRequested()) << "the loop never went idle";
    EXPECT_EQ(waits, 1);
    EXPECT_GT(waited, 0.0);
    EXPECT_LE(waited, 1.0 / 30 + 1e-3) << "an idle wait lasts at most one idle frame";
    ASSERT_GE(idleFrames.size(), 3u);
    EXPECT_FALSE(idleFrames.front());
    EXPECT_TRUE(idleFrames[idleFrames.size() - 2]) << "the frame woken by input ran while idle";
    EXPECT_FALSE(idleFrames.back()) << "the next frame is back at full rate";

    Application::ResetQuit();
    active = false;
    waits = 0;
    Engine::SetIdlePacing(30, 0);
    EXPECT_EQ(Engine::Run(20, 1.0 / 60), 0);
    EXPECT_EQ(waits, 0) << "fixed-step runs never idle";
    token.reset();
}

TEST(EngineTest, RunOnTheWallClockGivesRealBoundedDeltas) {
    testsupport::TestEngine eng;
    Time::SetTargetFrameRate(1000);  // keeps the run to a few milliseconds
    std::vector<float> deltas;
    Engine::AddLateHook(Owner::Process(), [&] { deltas.push_back(Time::unscaledDeltaTime()); });
    EXPECT_EQ(Engine::Run(4), 0);
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_EQ(deltas[0], 0.0f);
    for (size_t i = 1; i < deltas.size(); ++i) {
        EXPECT_GT(deltas[i], 0.0f);
        EXPECT_LE(deltas[i], 0.25f);
    }
}

TEST(EngineTest, ShutdownResetsAllGlobalState) {
    testsupport::TempDir content;
    content.Write("Scenes/S.json", R"({"name":"S","objects":[{"name":"InScene"}]})");
    testsupport::TestEngine::Options o;
    o.assetRoots = {content.path()};
    testsupport::TestEngine eng(o);
    Journal().clear();
    ASSERT_TRUE(SceneManager::LoadSceneNow("S"));
    auto* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>();
    GameObject::DontDestroyOnLoad(keeper);
    Ref<GameObject> ref = keeper;
    int loadedCalls = 0;
    SceneManager::AddSceneLoaded(engine::Owner::Process(), [&](const std::string&) { ++loadedCalls; });
    Settings::SetInt("x", 1);
    eng.Step(5);
    Time::SetTimeScale(2);

    Engine::Shutdown();
    EXPECT_FALSE(ref);
    EXPECT_EQ(coretest::JournalWith("OnDestroy"), Lines{"Keeper.OnDestroy"});
    EXPECT_EQ(GameObject::Find("InScene"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "");
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Settings::isOpen());
    EXPECT_FALSE(Settings::HasKey("x"));
    SceneManager::LoadSceneNow("S");
    EXPECT_EQ(loadedCalls, 0) << "scene listeners are cleared";
}

TEST(EngineTest, StepInsideAFrameIsRefused) {
    testsupport::TestEngine eng;
    int frames = 0;
    Engine::AddLateHook(Owner::Process(), [&] {
        ++frames;
        Engine::Step(0.1);
    });
    eng.Step();
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(eng.log().contains("Engine::Step called inside a frame"));
}

// Sets an environment variable for the lifetime of the object, or removes it when value is null,
// and restores the earlier state at the end. The name is kept as a pointer, so it must outlive the
// object; string literals do.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied before the change, because setenv may invalidate the pointer that getenv
        // returned.
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Tells a variable that was unset from one that was set but empty; old_ has meaning only when
    // this is true.
    bool had_;
    std::string old_;
};

TEST(ApplicationTest, DataPathDefaultsToTheXdgFolderThenHome) {
    testsupport::TempDir tmp;
    std::string saved = Application::persistentDataPath();
    {
        EnvVar xdg("XDG_DATA_HOME", (tmp.path() + "/xdg").c_str());
        Application::SetPersistentDataPath("");
        EXPECT_EQ(Application::persistentDataPath(), tmp.path() + "/xdg/puzzle");
        EXPECT_TRUE(fs::is_directory(tmp.path() + "/xdg/puzzle"));
    }
    {
        EnvVar xdg("XDG_DATA_HOME", nullptr);
        // With XDG_DATA_HOME removed, the path falls back to a folder under HOME.
        EnvVar home("HOME", tmp.path().c_str());
        Application::SetPersistentDataPath("");
        EXPECT_EQ(Application::persistentDataPath(), tmp.path() + "/.local/share/puzzle");
    }
    Application::SetPersistentDataPath(saved);
}

// The player's data folder is made owner-only; a folder that was already there keeps its mode.
TEST(ApplicationTest, TheDataFolderItMakesIsTheOwnersOnly) {
    testsupport::TempDir tmp;
    std::string saved = Application::persistentDataPath();
    const std::string made = tmp.path() + "/fresh/data", kept = tmp.path() + "/kept";
    fs::create_directories(kept);
    fs::permissions(kept, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
    Application::SetPersistentDataPath(made);
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    Application::SetPersistentDataPath(kept);
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    Application::SetPersistentDataPath(saved);
}

TEST(ApplicationTest, FindAssetSearchesRootsInOrderAndStaysInside) {
    testsupport::TempDir a, b;
    a.Write("Resources/X.json", "a");
    b.Write("Resources/X.json", "b");
    b.Write("Resources/Y.json", "y");
    b.Write("StreamingAssets/LumenSDKConfig.json", "{}");
    // Lies in the first root, so the empty results below come from refusing the name, not from a
    // missing file.
    a.Write("secret.txt", "s");
    auto saved = Application::assetRoots();
    // The second root is itself written with "..", which is accepted in a root though not in an
    // asset name.
    Application::SetAssetRoots({a.path(), b.path() + "/Resources/.."});
    EXPECT_EQ(Application::FindAsset("Resources/X.json"), a.path() + "/Resources/X.json");
    EXPECT_NE(Application::FindAsset("Resources/Y.json"), "");
    EXPECT_EQ(Application::FindAsset("Resources/Z.json"), "");
    // Refused although the path would end up inside the root again.
    EXPECT_EQ(Application::FindAsset("Resources/../secret.txt"), "");
    EXPECT_EQ(Application::FindAsset(a.path() + "/secret.txt"), "");
    // Only the second root has this folder, and the result keeps the root's spelling as it was
    // given.
    EXPECT_EQ(Application::streamingAssetsPath(), b.path() + "/Resources/../StreamingAssets");
    Application::SetAssetRoots(saved);
    EXPECT_FALSE(Application::assetRoots().empty());
}

TEST(ApplicationTest, WriteFileReplacesAtomically) {
    testsupport::LogCapture log;
    testsupport::TempDir tmp;
    std::string path = tmp.path() + "/deep/er/kov_config.dat";
    // The explicit length of 9 carries the text past its null byte. The missing folders are
    // created by the write.
    ASSERT_TRUE(WriteFile(path, std::string("v1\0binary", 9)));
    ASSERT_TRUE(WriteFile(path, "v2"));
    std::string back;
    ASSERT_TRUE(ReadFile(path, back));
    EXPECT_EQ(back, "v2");
    int files = 0;
    for (auto& e : fs::directory_iterator(tmp.path() + "/deep/er")) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file left";
    // A folder in the way: the write fails and says so.
    fs::create_directories(tmp.path() + "/blocked");
    EXPECT_FALSE(WriteFile(tmp.path() + "/blocked", "x"));
    EXPECT_TRUE(log.contains("Cannot write " + tmp.path() + "/blocked"));
    EXPECT_FALSE(ReadFile(tmp.path() + "/missing", back));
    // A failed read leaves the output string as it was.
    EXPECT_EQ(back, "v2");
}

TEST(LogTest, ListenersFileAndThreads) {
    testsupport::TempDir tmp;
    testsupport::LogCapture log;
    ASSERT_TRUE(Log::SetFile(tmp.path() + "/game.log"));
    Log::Info("hello");
    Log::Debug("details");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) Log::Warning("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    // All writers must be done before the entries are counted.
    for (auto& th : threads) th.join();
    Log::SetFile("");
    EXPECT_EQ(log.count("thread "), 200);
    EXPECT_EQ(log.count("details", LogLevel::Debug), 1);
    std::ifstream in(tmp.path() + "/game.log");
    std::string line;
    int lines = 0, whole = 0;
    while (std::getline(in, line)) {
        ++lines;
        if (line.find("[Warning] thread ") != std::string::npos) ++whole;
    }
    // 4 threads with 50 lines each, plus "hello" and "details".
    EXPECT_EQ(lines, 202);
    EXPECT_EQ(whole, 200) << "each line is written whole";
}

TEST(ClockTest, FakeClockDrivesUtcNow) {
    using namespace std::chrono;
    {
        // Replaces the clock until the end of the block. 1000 s advanced by 1500 ms reads as
        // 1001500 ms.
        FakeClock fake(Clock::TimePoint(seconds(1000)));
        EXPECT_EQ(Clock::UnixSeconds(), 1000);
        fake.Advance(milliseconds(1500));
        EXPECT_EQ(Clock::UnixMillis(), 1001500);
        Clock::SetLocalOffset(hours(8));
        EXPECT_EQ(Clock::LocalNow(), Clock::UtcNow() + hours(8));
        Clock::ResetLocalOffset();
    }
    EXPECT_GT(Clock::UnixSeconds(), 1700000000) << "the real clock is back";
}

TEST(ClockTest, AClockSetForARunEndsWithIt) {
    using namespace std::chrono;
    Engine::Shutdown();
    Clock::SetUtcNowProvider([] { return Clock::TimePoint(seconds(42)); });
    EXPECT_EQ(Clock::UnixSeconds(), 42);
    Engine::Shutdown();
    EXPECT_GT(Clock::UnixSeconds(), 1700000000) << "the shutdown put the real clock back";
}

}  // namespace
