#include <gtest/gtest.h>

#include "CallLog.h"
#include "support/TestEngine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

using namespace engine;
using coretest::Journal;
using Lines = std::vector<std::string>;

namespace scenetest {

// Journals its call-ins and, at Awake, whether the scene's other roots exist yet.
class Probe : public Component {
public:
    std::string peer;  // an object name looked up at Awake
    void Awake() override {
        // The lookup runs during Awake, so the line records what existed at that moment: Loader
        // logs "Loader.Awake misses Canvas" because Canvas is made after it.
        std::string seen = peer.empty() ? "" : (GameObject::Find(peer) ? " sees " : " misses ") + peer;
        Journal().push_back(gameObject()->name() + ".Awake" + seen);
    }
    void Start() override { Journal().push_back(gameObject()->name() + ".Start"); }
    void OnDestroy() override { Journal().push_back(gameObject()->name() + ".OnDestroy"); }
};

}  // namespace scenetest

REGISTER_COMPONENT_AS(Probe, scenetest::Probe, "Probe", FIELD(peer))

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        RegisterComponent_Probe();
        content.Write("Scenes/First.json", R"({"name":"First","objects":[
            {"name":"Old","components":[{"type":"Probe"}]}]})");
        content.Write("Scenes/Second.json", R"({"name":"Second","objects":[
            {"name":"Loader","components":[{"type":"Probe","fields":{"peer":"Canvas"}}],
             "children":[{"name":"LoaderKid","components":[{"type":"Probe"}]}]},
            {"name":"Canvas","components":[{"type":"Probe","fields":{"peer":"LoaderKid"}}]}]})");
        content.Write("Scenes/Broken.json", R"({"name":"Broken","objects":)");
        SceneManager::AddSceneUnloaded(engine::Owner::Process(), [](const std::string& n) { Journal().push_back("unloaded " + n); });
        SceneManager::AddSceneLoaded(engine::Owner::Process(), [](const std::string& n) { Journal().push_back("loaded " + n); });
    }
    testsupport::TempDir content;
    testsupport::TestEngine eng{[this] {
        testsupport::TestEngine::Options o;
        o.assetRoots = {content.path()};
        return o;
    }()};
};

TEST_F(SceneTest, LoadHappensNextFrameInTheDocumentedOrder) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_EQ(Journal(), (Lines{"Old.Awake", "loaded First"})) << "nothing unloaded before the first scene";
    auto* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<scenetest::Probe>();
    GameObject::DontDestroyOnLoad(keeper);
    // Lets the waiting Start calls of Old and Keeper run now, so they don't turn up among the
    // lines compared after the switch.
    eng.Step();
    Journal().clear();

    SceneManager::LoadScene("Second");
    EXPECT_TRUE(SceneManager::HasPendingLoad());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First") << "only recorded";
    EXPECT_TRUE(Journal().empty());
    eng.Step();
    // One step does the whole switch. Keeper has no line here because it is neither destroyed nor
    // awakened again, and the loaded listeners run before the first Start.
    EXPECT_EQ(Journal(), (Lines{"Old.OnDestroy", "unloaded First", "Loader.Awake misses Canvas", "LoaderKid.Awake",
                                "Canvas.Awake sees LoaderKid", "loaded Second", "Loader.Start", "LoaderKid.Start",
                                "Canvas.Start"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_EQ(GameObject::Find("Keeper"), keeper) << "persistent objects survive";
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas")->sceneName(), "Second");
}

TEST_F(SceneTest, BadRequestsLeaveTheCurrentSceneAlone) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    Journal().clear();
    SceneManager::LoadScene("Nowhere");
    EXPECT_FALSE(SceneManager::HasPendingLoad());
    EXPECT_TRUE(eng.log().contains("LoadScene: scene \"Nowhere\" not found (no Scenes/Nowhere.json in the asset roots)"));
    // The file exists but its JSON breaks off, so the load has to fail before the current scene is
    // torn down; otherwise Old.OnDestroy would be in the journal.
    EXPECT_FALSE(SceneManager::LoadSceneNow("Broken"));
    EXPECT_TRUE(eng.log().contains("/Scenes/Broken.json: invalid JSON"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_TRUE(GameObject::Find("Old"));
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(SceneManager::SceneExists("Second"));
    EXPECT_FALSE(SceneManager::SceneExists("Nowhere"));
}

TEST_F(SceneTest, LastRequestOfAFrameWinsAndListenersCanBeRemoved) {
    int id = SceneManager::AddSceneLoaded(engine::Owner::Process(), [](const std::string& n) { Journal().push_back("extra " + n); });
    SceneManager::LoadScene("Second");
    SceneManager::LoadScene("First");
    eng.Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_EQ(coretest::JournalWith("extra"), (Lines{"extra First"}));
    SceneManager::RemoveListener(id);
    SceneManager::LoadScene("Second");
    eng.Step();
    EXPECT_TRUE(coretest::JournalWith("extra Second").empty());
}

TEST_F(SceneTest, UnloadUnusedAssetsRunsTheInstalledHooks) {
    int calls = 0;
    int id = SceneManager::AddUnloadUnusedAssetsHook(Owner::Process(), [&] { ++calls; });
    SceneManager::UnloadUnusedAssets();
    EXPECT_EQ(calls, 1);
    SceneManager::RemoveListener(id);
    SceneManager::UnloadUnusedAssets();
    EXPECT_EQ(calls, 1);
}

}  // namespace
