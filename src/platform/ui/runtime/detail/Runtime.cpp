/*
 * Hooks the UI into the engine's frame and shutdown. RegisterUiLayer registers the component
 * types, then calls EnsureRuntime, which installs the input phase, the tween and layout late steps
 * and the cleanup hooks. Both guard their work with a static local, so a repeated call adds no
 * hook twice.
 */
#include "platform/ui/runtime/detail/Runtime.h"

#include "platform/ui/runtime/UiLayer.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/input/detail/InputPhase.h"
#include "platform/ui/runtime/Tween.h"

namespace engine::detail {

void EnsureRuntime() {
    static bool installed = [] {
        // Installed once per process and kept across Engine::Shutdown; the shutdown hook drops
        // the UI's per-run state.
        EnsureInputPhase();
        Engine::SetLateStep(Engine::LateStep::Tweens,
                            [] { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
        Engine::SetLateStep(Engine::LateStep::Layout, [] { Canvas::UpdateCanvases(); });
        Engine::AddObjectGoneHook([](const Object& gone) { Tweens::OnObjectGone(gone); });
        Engine::AddShutdownHook([] {
            // Tweens go first, and without running their actions, so no completion action can run
            // against the input state and resources dropped after them.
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
