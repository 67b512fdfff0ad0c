/*
 * Builds just enough of a game to show one template: a canvas, a current scene with its coroutine
 * object, then the panel through UIManager. The canvas comes first because the scene's Init looks
 * for it by name, and the panel is created under it last.
 */
#include "services/ShowTemplate.h"

#include <any>

#include "framework/scenes/BaseScene.h"
#include "framework/boot/GameLoader.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/render/Canvas.h"
#include "services/GameUtility.h"
#include "services/UIManager.h"

namespace {
// A scene with nothing of its own: Init finds the canvas like every game scene.
class TemplateViewScene : public Vorelle::UniformScene {};
}  // namespace

UIMonoBehaviour* ShowTemplateStandalone(const std::string& path, const std::optional<std::string>& param) {
    // Loaded before anything is built, so a missing template leaves no canvas or scene behind.
    auto prefab = GameUtility::LoadPrefab(path);
    if (!prefab) return nullptr;

    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();

    auto& scenes = Vorelle::SceneController::Instance();
    scenes.AttachScene(Vorelle::SceneType::Of<TemplateViewScene>());
    if (!scenes.CurScene() || !GameLoader::CreateSceneCoroutineObject()) {
        engine::Log::Error("ShowTemplateStandalone: no scene to show " + path + " in");
        return nullptr;
    }
    scenes.CurScene()->Init();  // finds "Canvas" for the panel manager
    // Covers an Init that set no main canvas, so that panels opened later through the shorter
    // Create overloads have a parent.
    if (!UIManager::Instance().MainCanvas()) UIManager::Instance().SetMainCanvas(canvas);

    std::any p;
    if (param) p = *param;
    auto* panel = UIManager::Instance().Create(nullptr, prefab, p, PanelMaskMode::None, canvas, nullptr);
    if (panel) engine::Log::Info("ShowTemplateStandalone: showing " + path);
    return panel;
}
