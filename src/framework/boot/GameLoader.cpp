/*
 * Boots a scene from the loader's Awake, which runs the static helpers and framework seams in a
 * fixed order. The helpers share no fields: they pass state through the SceneController singleton,
 * whose current scene one attaches and the next reads. Either of those two failing ends the boot
 * before any service starts.
 */
#include "framework/boot/GameLoader.h"

#include "framework/boot/FrameworkSeams.h"
#include "framework/boot/GI.h"
#include "framework/boot/GameManager.h"
#include "framework/scenes/SceneController.h"
#include "framework/tasks/SceneCoroutineMono.h"
#include "framework/scenes/SceneType.h"
#include "framework/util/Utility.h"
#include "framework/log/VorelleFrameworkLog.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace {

// Returns normally after requesting the quit, so the caller must return at once or the remaining
// boot steps would still run.
void StopBoot(engine::GameObject* loader, const std::string& why) {
    engine::Log::Error("GameLoader: " + why + "; stopping");
    engine::Application::Quit(1);
    engine::GameObject::Destroy(loader);
}

}  // namespace

void GameLoader::Awake() {
    const std::string sceneName = engine::SceneManager::ActiveSceneName();
    engine::Log::Info("[Scene] GameLoader : " + sceneName);

    if (!LoadSceneController()) {
        StopBoot(gameObject(), "scene " + sceneName + " has no scene class");
        return;
    }
    if (!CreateSceneCoroutineObject()) {
        StopBoot(gameObject(), "scene " + sceneName + " has no current scene");
        return;
    }
    // The object's name is the only first-scene marker, so it must match the name
    // InitDontDestroyObject creates; otherwise every scene would add another pair.
    if (!engine::GameObject::Find("GameManager")) InitDontDestroyObject();

    // Must precede GI::EnsureInit: the framework log drops messages while it has no sink, so the
    // "GI Init" line would be lost.
    Vorelle::VorelleFrameworkLog::SetLogHelper(std::make_shared<Vorelle::DefaultLogHelper>());

    GI::EnsureInit();
    FrameworkSeams::StartGameData();

    SetTargetFrame();

    FrameworkSeams::StartHub();

    engine::GameObject::Destroy(gameObject());
}

bool GameLoader::LoadSceneController() {
    const std::string& name = engine::SceneManager::ActiveSceneName();
    Vorelle::SceneType type = Vorelle::SceneType::Find(name);
    if (type.empty()) engine::Log::Error(Vorelle::Utility::String::Format("没有找到{0}类", name));
    // Runs for an empty type too; only the return value tells Awake that the lookup failed.
    Vorelle::SceneController::Instance().AttachScene(type);
    return !type.empty();
}

// Needs LoadSceneController first. The null check precedes Create, so a failure leaves no stray
// host object.
bool GameLoader::CreateSceneCoroutineObject() {
    Vorelle::IBaseScene* scene = Vorelle::SceneController::Instance().CurScene();
    if (!scene) return false;
    engine::GameObject* host = engine::GameObject::Create("SceneCoroutine");
    scene->SetSceneCoroutine(host->AddComponent<SceneCoroutineMono>());
    return true;
}

void GameLoader::InitDontDestroyObject() {
    engine::GameObject* gm = engine::GameObject::Create("GameManager");
    gm->transform().SetPosition({0, 0, 0});
    gm->AddComponent<GameManager>();

    engine::GameObject* audio = engine::GameObject::Create("AudioManager");
    // The audio layer registers the component by name; before it exists the object stays bare.
    if (std::shared_ptr<engine::Component> c = engine::ComponentRegistry::Create("AudioManager"))
        audio->AddComponent(std::move(c));
}

// Applied on each successful scene boot, not just the first.
void GameLoader::SetTargetFrame() { engine::Time::SetTargetFrameRate(60); }

REGISTER_COMPONENT(GameLoader)
