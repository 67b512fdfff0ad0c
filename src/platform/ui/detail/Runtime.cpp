/*
 * Connects the UI to the engine's frame loop by installing hooks for input, tweens, layout and
 * clean-up. Installation happens at the first request and later requests do nothing, so any entry
 * point may ask for it. Each frame, input is gathered and delivered first, while tweens and a
 * further layout pass run as late steps.
 */
#include "platform/ui/detail/Runtime.h"

#include "platform/ui/UiLayer.h"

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

// The order matters: both input sources queue their events before Process takes them, and the
// canvases are updated in between so that hit tests use current positions.
void InputPhase() {
    Input::BeginFrame();
    ScriptedPointer::TickAll();
    Display::PumpEvents();
    Canvas::UpdateCanvases();
    EventSystem::current().Process();
}

void EnsureRuntime() {
    // The initialiser of a local static runs once, which keeps a second call from adding every
    // hook twice.
    static bool installed = [] {
        // Installed once per process and kept across Engine::Shutdown; the shutdown hook drops
        // the UI's per-run state.
        Engine::AddHook(Engine::Phase::Input, InputPhase, true);
        Engine::SetLateStep(Engine::LateStep::Tweens,
                            [] { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
        Engine::SetLateStep(Engine::LateStep::Layout, [] { Canvas::UpdateCanvases(); });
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

}  // namespace engine::detail

namespace engine {

void RegisterUiLayer() {
    static const bool done = [] {
        detail::RegisterUiComponents();
        detail::EnsureRuntime();
        return true;
    }();
    (void)done;
}

}  // namespace engine
