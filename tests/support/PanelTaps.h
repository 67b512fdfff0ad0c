#pragma once
// Taps through the pointer input and the event system, and the open panels (header only; the
// test links the services layer).
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "services/UIManager.h"
#include "support/TestEngine.h"

namespace testsupport {

// A tap at a screen point; runs until the pointer is done, then one frame more.
inline void TapAt(TestEngine& eng, engine::Vec2 screen) {
    engine::ScriptedPointer pointer;
    pointer.Tap(screen);
    ASSERT_TRUE(eng.StepUntil([&] { return pointer.done(); }, 10));
    eng.Step(1);
}

// A tap at the centre of `go`.
inline void TapOn(TestEngine& eng, const engine::GameObject* go) {
    ASSERT_NE(go, nullptr);
    engine::Canvas::UpdateCanvases();
    TapAt(eng, engine::ScriptedPointer::ScreenPointOf(go));
}

// The topmost open panel of class T, or null.
template <class T>
T* TopPanel() {
    const auto& panels = UIManager::Instance().GetAllPanel();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (auto* p = dynamic_cast<T*>(it->get()); p && p->IsRunning()) return p;
    return nullptr;
}

}  // namespace testsupport
