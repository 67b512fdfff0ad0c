#include "platform/ui/input/detail/InputPhase.h"

#include "platform/core/Engine.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/render/Canvas.h"

namespace engine::detail {

namespace {
bool inputThisFrame = false;  // the idle loop's activity: any input or window event this frame

void InputPhase() {
    Input::BeginFrame();
    ScriptedPointer::TickAll();
    const bool windowEvents = Input::PumpWindowEvents();
    inputThisFrame = windowEvents || Input::HasQueued();
    Canvas::UpdateCanvases();
    EventSystem::current().Process();
}
}  // namespace

void EnsureInputPhase() {
    // Once per process, kept across Engine::Shutdown.
    static const bool installed = [] {
        Engine::AddHook(Owner::Process(), Engine::Phase::Input, InputPhase, true);
        Engine::AddActivityProbe(Owner::Process(), [] { return inputThisFrame; });
        Engine::SetIdleWaiter(Owner::Process(), [](double seconds) { return Input::WaitForWindowEvent(seconds); });
        return true;
    }();
    (void)installed;
}

}  // namespace engine::detail
