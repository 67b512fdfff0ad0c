#pragma once
// Scenes: files of the template format in assets/Scenes/<Name>.json, loaded by name in single
// mode (the new scene replaces every loaded object except the persistent ones).
//
// Scene file: { "name": "GameScene", "objects": [ object entries as in templates ] }
//
// Order of one load (the framework relies on it):
//   1. LoadScene(name) only records the request; the load happens at the start of the next frame.
//   2. Every non-persistent object is destroyed (OnDisable, OnDestroy).
//   3. sceneUnloaded(old name) listeners run.
//   4. The new scene becomes the active scene; its objects are instantiated in file order, each
//      root's tree gets Awake/OnEnable before the next root is created (the first object of a
//      scene file, its loader, therefore runs before any other code of the scene).
//   5. sceneLoaded(new name) listeners run.
//   6. Starts follow in that frame's update phase.
// LoadScene of a scene that does not exist logs an error and records nothing; a second
// LoadScene in the same frame replaces the first request. A scene file that fails to load
// leaves the current scene as it was.
#include <functional>
#include <string>

#include "platform/core/Owner.h"

namespace engine {

class SceneManager {
public:
    using Listener = std::function<void(const std::string& sceneName)>;

    static void LoadScene(const std::string& name);
    static const std::string& ActiveSceneName();
    static bool SceneExists(const std::string& name);
    // Listener ids are returned for removal (tests); the program never unsubscribes. A listener
    // is dropped unrun once its owner is gone.
    static int AddSceneLoaded(Owner owner, Listener l);
    static int AddSceneUnloaded(Owner owner, Listener l);
    static void RemoveListener(int id);
    // The engine releases assets no longer referenced (cached sprites/textures without users).
    static void UnloadUnusedAssets();
    // The layers owning asset caches install what UnloadUnusedAssets runs (kept across Shutdown;
    // dropped unrun once its owner is gone).
    static int AddUnloadUnusedAssetsHook(Owner owner, std::function<void()> hook);

    // Engine use: perform a pending load now; true if one happened.
    static bool ProcessPendingLoad();
    static bool HasPendingLoad();
    // Loads at once (used for the first scene and by tests).
    static bool LoadSceneNow(const std::string& name);
    static void Reset();
};

}  // namespace engine
