#pragma once
// Where the layers above the framework plug in. The framework links only the engine, so the
// services it hands out through GI and the calls it makes into them go through these seams. Each
// is empty until its layer registers it from its register call (kept for the process); a test
// installs its own for one engine run with Install* (Engine::Shutdown takes it out again, and an
// empty one puts back what was registered).
//
// Service seams (GI's accessors, the interfaces of framework/ports). Each function returns the
// service's single instance, creating it on its first call; GI's first use calls them in the boot
// order: UIManager, AssetsManager, SpriteManager, ConfigManager, then the game data starter. AudioManager is only read (its component registers
// itself when the loader creates the persistent "AudioManager" object), so its seam must return the
// current instance or null and never create one.
//
// Hook seams:
// - canvas: UniformScene::Init calls initCanvas (find or create the scene's panel canvas),
//   UniformScene::OnDestroy calls releaseCanvas;
// - game data: GI's first use and every GameLoader (its step 8) call it, so the game's data
//   exists before the first scene reads it; the framework never sees the game's types;
// - hub: every GameLoader calls it at its step 9; the hub is created on the first call only.
//
// Without a seam the accessor returns null and the hook does nothing; boot still runs.
#include <functional>

class IUIManager;
class IAssetsManager;
class ISpriteManager;
class IAudioManager;
class IConfigManager;

class FrameworkSeams {
public:
    // From the layers' register calls.
    static void RegisterUIManager(std::function<IUIManager*()> instance);
    static void RegisterAssetsManager(std::function<IAssetsManager*()> instance);
    static void RegisterSpriteManager(std::function<ISpriteManager*()> instance);
    static void RegisterConfigManager(std::function<IConfigManager*()> instance);
    static void RegisterGameDataStarter(std::function<void()> firstUse);
    static void RegisterAudioManager(std::function<IAudioManager*()> currentInstance);
    static void RegisterCanvasHooks(std::function<void()> initCanvas, std::function<void()> releaseCanvas);
    static void RegisterHubStarter(std::function<void()> firstUse);

    // For one engine run (tests).
    static void InstallAudioManager(std::function<IAudioManager*()> currentInstance);
    static void InstallCanvasHooks(std::function<void()> initCanvas, std::function<void()> releaseCanvas);

    // Framework side.
    static IUIManager* UIManager();
    static IAssetsManager* AssetsManager();
    static ISpriteManager* SpriteManager();
    static IConfigManager* ConfigManager();
    static void StartGameData();
    static IAudioManager* AudioManager();
    static void InitCanvas();
    static void ReleaseCanvas();
    static void StartHub();
};
