/*
 * Keeps one replaceable function per service or hook and forwards the framework's calls to it.
 * Layers above store their functions through the Install methods; the accessors and hooks look
 * them up again at each call. Both sides meet in the single Seams object behind TheSeams, so a
 * layer must install its function before the framework's first call that depends on it.
 */
#include "framework/boot/FrameworkSeams.h"

namespace {

// An empty function means "not installed". Calling an empty std::function throws
// std::bad_function_call, so the readers below test before they call.
struct Seams {
    std::function<IUIManager*()> ui;
    std::function<IAssetsManager*()> assets;
    std::function<ISpriteManager*()> sprite;
    std::function<IConfigManager*()> config;
    std::function<DataManager*()> data;
    std::function<IAudioManager*()> audio;
    std::function<void()> initCanvas, releaseCanvas, hub;
};

// Built on first use: the installing layers' static initialisers may run before this file's.
Seams& TheSeams() {
    static Seams s;
    return s;
}

// Runs the function on each read and keeps no copy of the result, so a service that goes away or
// is replaced shows at the next read.
template <class T>
T* Call(const std::function<T*()>& f) { return f ? f() : nullptr; }

}  // namespace

// A second install replaces the first, and installing an empty function clears the seam.
void FrameworkSeams::InstallUIManager(std::function<IUIManager*()> f) { TheSeams().ui = std::move(f); }
void FrameworkSeams::InstallAssetsManager(std::function<IAssetsManager*()> f) { TheSeams().assets = std::move(f); }
void FrameworkSeams::InstallSpriteManager(std::function<ISpriteManager*()> f) { TheSeams().sprite = std::move(f); }
void FrameworkSeams::InstallConfigManager(std::function<IConfigManager*()> f) { TheSeams().config = std::move(f); }
void FrameworkSeams::InstallDataManager(std::function<DataManager*()> f) { TheSeams().data = std::move(f); }
void FrameworkSeams::InstallAudioManager(std::function<IAudioManager*()> f) { TheSeams().audio = std::move(f); }
void FrameworkSeams::InstallCanvasHooks(std::function<void()> init, std::function<void()> release) {
    TheSeams().initCanvas = std::move(init);
    TheSeams().releaseCanvas = std::move(release);
}
void FrameworkSeams::InstallHubStarter(std::function<void()> f) { TheSeams().hub = std::move(f); }

IUIManager* FrameworkSeams::UIManager() { return Call(TheSeams().ui); }
IAssetsManager* FrameworkSeams::AssetsManager() { return Call(TheSeams().assets); }
ISpriteManager* FrameworkSeams::SpriteManager() { return Call(TheSeams().sprite); }
IConfigManager* FrameworkSeams::ConfigManager() { return Call(TheSeams().config); }
DataManager* FrameworkSeams::Data() { return Call(TheSeams().data); }
IAudioManager* FrameworkSeams::AudioManager() { return Call(TheSeams().audio); }
void FrameworkSeams::InitCanvas() { if (TheSeams().initCanvas) TheSeams().initCanvas(); }
void FrameworkSeams::ReleaseCanvas() { if (TheSeams().releaseCanvas) TheSeams().releaseCanvas(); }
// There is no once-guard here: each call reaches the installed function, which has to tolerate
// repeats.
void FrameworkSeams::StartHub() { if (TheSeams().hub) TheSeams().hub(); }
