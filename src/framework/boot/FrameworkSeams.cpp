#include "framework/boot/FrameworkSeams.h"

namespace {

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
Seams& S() {
    static Seams s;
    return s;
}

template <class T>
T* Call(const std::function<T*()>& f) { return f ? f() : nullptr; }

}  // namespace

void FrameworkSeams::InstallUIManager(std::function<IUIManager*()> f) { S().ui = std::move(f); }
void FrameworkSeams::InstallAssetsManager(std::function<IAssetsManager*()> f) { S().assets = std::move(f); }
void FrameworkSeams::InstallSpriteManager(std::function<ISpriteManager*()> f) { S().sprite = std::move(f); }
void FrameworkSeams::InstallConfigManager(std::function<IConfigManager*()> f) { S().config = std::move(f); }
void FrameworkSeams::InstallDataManager(std::function<DataManager*()> f) { S().data = std::move(f); }
void FrameworkSeams::InstallAudioManager(std::function<IAudioManager*()> f) { S().audio = std::move(f); }
void FrameworkSeams::InstallCanvasHooks(std::function<void()> init, std::function<void()> release) {
    S().initCanvas = std::move(init);
    S().releaseCanvas = std::move(release);
}
void FrameworkSeams::InstallHubStarter(std::function<void()> f) { S().hub = std::move(f); }

IUIManager* FrameworkSeams::UIManager() { return Call(S().ui); }
IAssetsManager* FrameworkSeams::AssetsManager() { return Call(S().assets); }
ISpriteManager* FrameworkSeams::SpriteManager() { return Call(S().sprite); }
IConfigManager* FrameworkSeams::ConfigManager() { return Call(S().config); }
DataManager* FrameworkSeams::Data() { return Call(S().data); }
IAudioManager* FrameworkSeams::AudioManager() { return Call(S().audio); }
void FrameworkSeams::InitCanvas() { if (S().initCanvas) S().initCanvas(); }
void FrameworkSeams::ReleaseCanvas() { if (S().releaseCanvas) S().releaseCanvas(); }
void FrameworkSeams::StartHub() { if (S().hub) S().hub(); }
