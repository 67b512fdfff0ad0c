#pragma once
// The global service registry. Every accessor reaches a process-wide service, except EventCtrl and
// CmdCtrl, which are the current scene: read them again after every scene change, never cache them.
//
// The first use of GI (the loader's step 7 on the first scene) sets it up once per process: writes
// "GI Init" to the framework log, then creates SceneController, CoroutineManager, UIManager,
// AssetsManager, SpriteManager, ConfigManager and the game's data, in that order. The services of
// the layers above come through FrameworkSeams as the interfaces of framework/ports; an accessor
// whose seam is empty returns null.
#include <any>
#include <functional>
#include <string>

#include "framework/boot/FrameworkSeams.h"
#include "framework/tasks/Timer.h"

namespace Vorelle {
class ISceneController;
class ICoroutineManager;
class IEventOperation;
class ICommandOperation;
class IClownController;
}  // namespace Vorelle

class GI {
public:
    GI() = delete;

    static inline const std::string Version = "1.3.2-20210119";

    static Vorelle::ISceneController& SceneCtrl();
    static Vorelle::ICoroutineManager& CoroutineMgr();
    static IUIManager* UIMgr();
    static Vorelle::IEventOperation* EventCtrl();
    static Vorelle::ICommandOperation* CmdCtrl();
    static IAssetsManager* AssetMgr();
    static ISpriteManager* Sprite();
    static IAudioManager* AudioMgr();
    // The current game scene's action controller; null between a scene's destruction and the next Init.
    static Vorelle::IClownController* ClownCtrl();
    static IConfigManager* Config();

    // A new repeating timer in the current scene (first updated next frame); it stops when its
    // owner is gone.
    static Vorelle::SceneRef<Vorelle::ITimer> StartTimer(engine::Owner owner, Vorelle::Timer::Callback callback,
                                                         float duration, std::any param = {});

    // Runs the one-time set-up if it has not run yet (every accessor does this first).
    static void EnsureInit();
    static bool Initialized();
};
