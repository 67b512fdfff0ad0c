/*
 * Offers static access to the framework's services and starts them on first use. Every accessor
 * goes through EnsureInit, which touches the scene and coroutine controllers before it calls the
 * seams; Initialized asks about that state without causing it. The two controllers come back as
 * references, while seam services and the current scene are pointers that can be null.
 */
#include "framework/boot/GI.h"

#include <atomic>

#include "framework/sequences/ClownController.h"
#include "framework/tasks/CoroutineManager.h"
#include "framework/scenes/SceneController.h"
#include "framework/log/VorelleFrameworkLog.h"

namespace {
std::atomic<bool> s_initialized{false};
}

void GI::EnsureInit() {
    // Function-local static: runs once, also if two threads race to the first use.
    static const bool once = [] {
        Vorelle::Log::Info("GI Init");
        Vorelle::SceneController::Instance();
        Vorelle::CoroutineManager::Instance();
        // A function registered for these seams must not call a GI accessor: re-entering this
        // static's initializer while it runs is undefined behaviour.
        FrameworkSeams::UIManager();
        FrameworkSeams::AssetsManager();
        FrameworkSeams::SpriteManager();
        FrameworkSeams::ConfigManager();
        FrameworkSeams::StartGameData();
        // Set last, so Initialized stays false until every step above has returned.
        s_initialized = true;
        return true;
    }();
    (void)once;
}

bool GI::Initialized() { return s_initialized; }

Vorelle::ISceneController& GI::SceneCtrl() {
    EnsureInit();
    return Vorelle::SceneController::Instance();
}

Vorelle::ICoroutineManager& GI::CoroutineMgr() {
    EnsureInit();
    return Vorelle::CoroutineManager::Instance();
}

IUIManager* GI::UIMgr() {
    EnsureInit();
    return FrameworkSeams::UIManager();
}

// The current scene is looked up on each call, so a pointer kept across a scene change must be
// compared again before use, as UpdateCoin::OnDestroy does.
Vorelle::IEventOperation* GI::EventCtrl() {
    EnsureInit();
    return Vorelle::SceneController::Instance().CurScene();
}

Vorelle::ICommandOperation* GI::CmdCtrl() {
    EnsureInit();
    return Vorelle::SceneController::Instance().CurScene();
}

IAssetsManager* GI::AssetMgr() {
    EnsureInit();
    return FrameworkSeams::AssetsManager();
}

ISpriteManager* GI::Sprite() {
    EnsureInit();
    return FrameworkSeams::SpriteManager();
}

IAudioManager* GI::AudioMgr() {
    EnsureInit();
    return FrameworkSeams::AudioManager();
}

Vorelle::IClownController* GI::ClownCtrl() {
    EnsureInit();
    return Vorelle::ClownController::Instance ? Vorelle::ClownController::Instance.get() : nullptr;
}

IConfigManager* GI::Config() {
    EnsureInit();
    return FrameworkSeams::ConfigManager();
}

Vorelle::SceneRef<Vorelle::ITimer> GI::StartTimer(engine::Owner owner, Vorelle::Timer::Callback callback,
                                                  float duration, std::any param) {
    EnsureInit();
    return Vorelle::Create<Vorelle::Timer>(std::move(owner), std::move(callback), duration, std::move(param));
}
