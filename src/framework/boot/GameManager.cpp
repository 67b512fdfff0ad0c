/*
 * Passes the engine's frame update to the current scene. Awake caches the scene controller, not
 * the scene; Update asks for the scene every frame, so scene changes need no rewiring.
 */
#include "framework/boot/GameManager.h"

#include "framework/scenes/SceneController.h"
#include "framework/tasks/SceneCoroutineMono.h"
#include "platform/core/Registry.h"

engine::Ref<GameManager> GameManager::m_ins;

void GameManager::Awake() {
    m_ins = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    m_sceneController = &Vorelle::SceneController::Instance();
}

void GameManager::Update() {
    if (!m_sceneController) return;
    if (Vorelle::IBaseScene* scene = m_sceneController->CurScene()) scene->Update();
}

REGISTER_COMPONENT(GameManager)
REGISTER_COMPONENT(SceneCoroutineMono)
