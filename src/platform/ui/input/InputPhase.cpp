#include "platform/ui/input/detail/InputPhase.h"

#include "platform/core/Engine.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/render/Canvas.h"

namespace engine::detail {

namespace {
void InputPhase() {
    Input::BeginFrame();
    ScriptedPointer::TickAll();
    Input::PumpWindowEvents();
    Canvas::UpdateCanvases();
    EventSystem::current().Process();
}
}  // namespace

void EnsureInputPhase() {
    // Once per process, kept across Engine::Shutdown.
    static const bool installed = [] {
        Engine::AddHook(Owner::Process(), Engine::Phase::Input, InputPhase, true);
        return true;
    }();
    (void)installed;
}

}  // namespace engine::detail
