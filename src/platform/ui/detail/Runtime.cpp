#include "platform/ui/detail/Runtime.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScriptedPointer.h"
#include "platform/ui/Tween.h"

namespace engine::detail {

void InputPhase() {
    Input::BeginFrame();
    ScriptedPointer::TickAll();
    Display::PumpEvents();
    Canvas::UpdateCanvases();
    EventSystem::current().Process();
}

void LatePhase() {
    Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
    Canvas::UpdateCanvases();
}

void EnsureRuntime() {
    static bool installed = [] {
        // Installed once per process and kept across Engine::Shutdown; the shutdown hook drops
        // the UI's per-run state.
        Engine::AddHook(Engine::Phase::Input, InputPhase, true);
        Engine::AddHook(Engine::Phase::Late, LatePhase, true);
        Engine::AddObjectGoneHook([](const Object& gone) { Tweens::OnObjectGone(gone); });
        Engine::AddShutdownHook([] {
            Tweens::Clear();
            EventSystem::current().Reset();
            Input::Reset();
            Resources::ClearCache();
        });
        SceneManager::AddUnloadUnusedAssetsHook([] { Resources::UnloadUnusedAssets(); });
        return true;
    }();
    (void)installed;
}

namespace {
// The library installs its hooks when loaded, so a program only has to link it.
struct AutoInstall {
    AutoInstall() { EnsureRuntime(); }
} g_autoInstall;
}  // namespace

}  // namespace engine::detail
