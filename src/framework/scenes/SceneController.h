#pragma once
// The single scene controller: owns the current scene, loads scenes by class, and swaps the current
// scene when the engine reports scene changes.
//
// One scene change, in this order:
//   LoadScene(T): remember T, Destroy() the current scene (tasks stopped, OnDestroy), ask the engine
//     to load the scene named T (single mode, performed at the start of the next frame);
//   engine: old objects destroyed, then scene-unloaded -> a new T becomes CurScene;
//   engine: the new scene's objects are created in file order; its GameLoader (first) attaches a
//     fresh instance of the class named after the active scene and gives it its task host;
//   engine: scene-loaded -> unreferenced assets released, CurScene->Init().
#include <memory>
#include <string>

#include "framework/scenes/BaseScene.h"
#include "framework/scenes/SceneType.h"
#include "framework/util/TypeName.h"

namespace Vorelle {

class ISceneController {
public:
    virtual ~ISceneController() = default;
    virtual IBaseScene* CurScene() const = 0;
    // A class that is not a scene class (or no class) logs "附加场景失败" and changes nothing.
    virtual void AttachScene(const SceneType& sceneType) = 0;
    virtual void LoadScene(const SceneType& sceneType) = 0;
    virtual void LoadSceneAsync(const SceneType& sceneType) = 0;

    // The current scene as T when its name is T's class name; else null.
    template <class T>
    T* GetScene() const {
        IBaseScene* s = CurScene();
        if (!s || s->SceneName() != ShortTypeName(typeid(T))) return nullptr;
        return dynamic_cast<T*>(s);
    }
    template <class T>
    void LoadScene() { LoadScene(SceneType::Of<T>()); }
};

class SceneController : public ISceneController {
public:
    // Created on first use; subscribes to the engine's scene notifications.
    static SceneController& Instance();

    IBaseScene* CurScene() const override { return m_curScene.get(); }
    std::shared_ptr<IBaseScene> CurSceneShared() const { return m_curScene; }
    void AttachScene(const SceneType& sceneType) override;
    // A class that is not a scene class, or an engine scene that does not exist, logs an error
    // and leaves the current scene running.
    void LoadScene(const SceneType& sceneType) override;
    // The engine performs every load at the start of the next frame, so this is LoadScene.
    void LoadSceneAsync(const SceneType& sceneType) override { LoadScene(sceneType); }
    using ISceneController::LoadScene;

    const SceneType& loadSceneType() const { return m_loadSceneType; }

    // Where back leads from a scene (the phone's back button): the board to the picture list, the
    // list and the cash widgets to the start menu. No class from the start menu (back leaves the
    // game there) nor where back has no meaning (the loading screen).
    static bool IsStartScene(const std::string& sceneName);
    static SceneType BackSceneOf(const std::string& sceneName);

    void SceneManager_sceneLoaded(const std::string& sceneName);
    void SceneManager_sceneUnloaded(const std::string& sceneName);

private:
    SceneController();
    void Subscribe();
    // Engine shutdown (end of the program, or between test cases) drops the engine's scene
    // listeners: forget the scene and the request, and subscribe again on next use.
    void OnEngineShutdown();

    std::shared_ptr<IBaseScene> m_curScene;
    SceneType m_loadSceneType;
    bool m_subscribed = false;
};

}  // namespace Vorelle
