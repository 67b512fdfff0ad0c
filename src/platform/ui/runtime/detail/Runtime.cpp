#include "platform/ui/runtime/detail/Runtime.h"

#include "platform/ui/runtime/UiLayer.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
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
        Engine::SetLateStep(Owner::Process(), Engine::LateStep::Tweens,
                            [] { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
        Engine::SetLateStep(Owner::Process(), Engine::LateStep::Layout, [] { Canvas::UpdateCanvases(); });
        Engine::AddObjectGoneHook(Owner::Process(), [](const Object& gone) { Tweens::OnObjectGone(gone); });
        // A moving panel or piece keeps the wall-clock loop at its full rate.
        Engine::AddActivityProbe(Owner::Process(), [] { return Tweens::AnyFinitePlaying(); });
        Engine::AddShutdownHook(Owner::Process(), [] {
            Tweens::Clear();
            EventSystem::current().Reset();
            Input::Reset();
            Resources::ClearCache();
        });
        SceneManager::AddUnloadUnusedAssetsHook(Owner::Process(), [] { Resources::UnloadUnusedAssets(); });
        return true;
    }();
    (void)installed;
}

}  // namespace engine::detail

// Entries a UI part writes with REGISTER_COMPONENT (the built-in widgets are registered by hand).
DECLARE_LAYER_COMPONENTS(platform_ui_resources);
DECLARE_LAYER_COMPONENTS(platform_ui_render);
DECLARE_LAYER_COMPONENTS(platform_ui_input);
DECLARE_LAYER_COMPONENTS(platform_ui_widgets);
DECLARE_LAYER_COMPONENTS(platform_ui_runtime);

namespace engine {

void RegisterUiLayer() {
    static const bool done = [] {
        detail::RegisterUiComponents();
        RegisterLayerComponents_platform_ui_resources();
        RegisterLayerComponents_platform_ui_render();
        RegisterLayerComponents_platform_ui_input();
        RegisterLayerComponents_platform_ui_widgets();
        RegisterLayerComponents_platform_ui_runtime();
        detail::EnsureRuntime();
        return true;
    }();
    (void)done;
}

}  // namespace engine
