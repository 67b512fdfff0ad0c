/*
 * Drives scene changes from two sides: callers validate and request a change here, and the
 * engine's unloaded and loaded notifications complete it. The requested class is kept in a member
 * between the two, because the engine performs the load later. Class names double as engine scene
 * names, so the two must match.
 */
#include "framework/scenes/SceneController.h"

#include "framework/scenes/GameScene.h"
#include "framework/scenes/PPWidget.h"
#include "framework/scenes/PlayScene.h"
#include "framework/scenes/StartScene.h"
#include "framework/sequences/ClownController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace Vorelle {

SceneController& SceneController::Instance() {
    static SceneController* s_instance = new SceneController();  // process lifetime, never torn down
    // Checked on each access, since a shutdown clears the flag while the instance itself survives.
    if (!s_instance->m_subscribed) s_instance->Subscribe();
    return *s_instance;
}

SceneController::SceneController() {
    // Registered once with the instance, unlike the scene listeners, which Subscribe adds again
    // after a shutdown.
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [this] { OnEngineShutdown(); });
}

void SceneController::Subscribe() {
    m_subscribed = true;
    // The controller lives as long as the process.
    engine::SceneManager::AddSceneLoaded(engine::Owner::Process(), [this](const std::string& n) { SceneManager_sceneLoaded(n); });
    engine::SceneManager::AddSceneUnloaded(engine::Owner::Process(), [this](const std::string& n) { SceneManager_sceneUnloaded(n); });
}

void SceneController::OnEngineShutdown() {
    ClownController::Instance = nullptr;
    m_curScene.reset();
    m_loadSceneType = SceneType();
    m_subscribed = false;
}

void SceneController::AttachScene(const SceneType& sceneType) {
    std::shared_ptr<BaseScene> scene = sceneType.CreateInstance();
    if (!scene) {
        engine::Log::Error("附加场景失败");
        return;
    }
    // Assigned only after creation succeeded, so a failure keeps the previous scene.
    m_curScene = std::move(scene);
}

void SceneController::LoadScene(const SceneType& sceneType) {
    if (!sceneType.IsScene()) {
        engine::Log::Error("LoadScene: " + (sceneType.empty() ? std::string("(none)") : sceneType.Name()) +
                           " is not a scene class");
        return;
    }
    if (!engine::SceneManager::SceneExists(sceneType.Name())) {
        engine::Log::Error("LoadScene: no engine scene named " + sceneType.Name());
        return;
    }
    // Must be set before the engine load, because the unloaded handler creates its instance from
    // it.
    m_loadSceneType = sceneType;
    // The local copy keeps the scene alive through Destroy() even if m_curScene is replaced
    // meanwhile.
    if (auto cur = m_curScene) cur->Destroy();
    engine::SceneManager::LoadScene(sceneType.Name());
}

bool SceneController::IsStartScene(const std::string& sceneName) {
    return sceneName == ShortTypeName(typeid(StartScene));
}

SceneType SceneController::BackSceneOf(const std::string& sceneName) {
    if (sceneName == ShortTypeName(typeid(GameScene))) return SceneType::Of<PlayScene>();
    if (sceneName == ShortTypeName(typeid(PlayScene)) || sceneName == ShortTypeName(typeid(PPWidget)))
        return SceneType::Of<StartScene>();
    // An empty type means there is no way back; for example "StartScene" matches neither test
    // above and ends here.
    return SceneType();
}

void SceneController::SceneManager_sceneLoaded(const std::string&) {
    engine::SceneManager::UnloadUnusedAssets();
    if (auto cur = m_curScene) cur->Init();
}

void SceneController::SceneManager_sceneUnloaded(const std::string&) {
    // Nothing was requested (the engine changed scenes on its own): the new scene's loader attaches.
    if (!m_loadSceneType.IsScene()) return;
    // Only constructed here; Init() waits for the loaded notification.
    m_curScene = m_loadSceneType.CreateInstance();
}

}  // namespace Vorelle
