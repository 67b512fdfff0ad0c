/*
 * Keeps one process-wide slot for each service or hook and routes the framework's calls through
 * it. Register functions set a slot's fallback, Install functions put an override in it, and the
 * accessors and hook calls use whatever the slot yields at that moment. The slots hold functions,
 * not instances, so registering creates no service and no result is cached here.
 */
#include "framework/boot/FrameworkSeams.h"

#include "platform/core/GlobalSlot.h"

namespace {

// These slots are local to this file, so other code reaches them only through the static functions
// of FrameworkSeams.
engine::GlobalSlot<std::function<IUIManager*()>> uiSeam("framework: UI manager");
engine::GlobalSlot<std::function<IAssetsManager*()>> assetsSeam("framework: assets manager");
engine::GlobalSlot<std::function<ISpriteManager*()>> spriteSeam("framework: sprite manager");
engine::GlobalSlot<std::function<IConfigManager*()>> configSeam("framework: config manager");
engine::GlobalSlot<std::function<void()>> gameDataSeam("framework: game data starter");
engine::GlobalSlot<std::function<IAudioManager*()>> audioSeam("framework: audio manager");
engine::GlobalSlot<std::function<void()>> initCanvasSeam("framework: canvas init");
engine::GlobalSlot<std::function<void()>> releaseCanvasSeam("framework: canvas release");
engine::GlobalSlot<std::function<void()>> hubSeam("framework: hub starter");

// T is deduced from the slot, so Call(uiSeam) returns an IUIManager*. A null result can mean an
// empty slot or a function that itself returned null.
template <class T>
T* Call(const engine::GlobalSlot<std::function<T*()>>& slot) {
    const auto* f = slot.get();
    return f ? (*f)() : nullptr;
}

void Run(const engine::GlobalSlot<std::function<void()>>& slot) {
    if (const auto* f = slot.get()) (*f)();
}

}  // namespace

void FrameworkSeams::RegisterUIManager(std::function<IUIManager*()> f) { uiSeam.SetFallback(std::move(f)); }
void FrameworkSeams::RegisterAssetsManager(std::function<IAssetsManager*()> f) { assetsSeam.SetFallback(std::move(f)); }
void FrameworkSeams::RegisterSpriteManager(std::function<ISpriteManager*()> f) { spriteSeam.SetFallback(std::move(f)); }
void FrameworkSeams::RegisterConfigManager(std::function<IConfigManager*()> f) { configSeam.SetFallback(std::move(f)); }
void FrameworkSeams::RegisterGameDataStarter(std::function<void()> f) { gameDataSeam.SetFallback(std::move(f)); }
void FrameworkSeams::RegisterAudioManager(std::function<IAudioManager*()> f) { audioSeam.SetFallback(std::move(f)); }
// Both halves are set in one call, so that the release hook in use belongs with the init hook that
// made the canvas.
void FrameworkSeams::RegisterCanvasHooks(std::function<void()> init, std::function<void()> release) {
    initCanvasSeam.SetFallback(std::move(init));
    releaseCanvasSeam.SetFallback(std::move(release));
}
void FrameworkSeams::RegisterHubStarter(std::function<void()> f) { hubSeam.SetFallback(std::move(f)); }

void FrameworkSeams::InstallAudioManager(std::function<IAudioManager*()> f) { audioSeam.Install(std::move(f)); }
void FrameworkSeams::InstallCanvasHooks(std::function<void()> init, std::function<void()> release) {
    initCanvasSeam.Install(std::move(init));
    releaseCanvasSeam.Install(std::move(release));
}

// The stored function runs on every call, so handing back the same instance each time is that
// function's duty.
IUIManager* FrameworkSeams::UIManager() { return Call(uiSeam); }
IAssetsManager* FrameworkSeams::AssetsManager() { return Call(assetsSeam); }
ISpriteManager* FrameworkSeams::SpriteManager() { return Call(spriteSeam); }
IConfigManager* FrameworkSeams::ConfigManager() { return Call(configSeam); }
// Nothing here remembers an earlier run: each call runs the starter again, so any run-once guard
// must be inside the registered function. The same holds for StartHub.
void FrameworkSeams::StartGameData() { Run(gameDataSeam); }
IAudioManager* FrameworkSeams::AudioManager() { return Call(audioSeam); }
void FrameworkSeams::InitCanvas() { Run(initCanvasSeam); }
void FrameworkSeams::ReleaseCanvas() { Run(releaseCanvasSeam); }
void FrameworkSeams::StartHub() { Run(hubSeam); }
