/*
 * Holds posted actions, starts each on the next update and destroys it once completed; counting
 * down the block time is left to the action's own Update.
 */
#include "framework/sequences/ClownController.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace Vorelle {

SceneRef<ClownController> ClownController::Instance;

void ClownController::PostClown(const SceneRef<IClown>& action) {
    if (!action.get() || !dynamic_cast<IInnerClown*>(action.get())) {
        engine::Log::Error("ClownController.PostClown: not a framework action");
        return;
    }
    clownList.push_back(action);
}

void ClownController::RemoveClown(const IClown* action) {
    // Compares addresses because SceneRef equality treats any two destroyed objects as equal.
    auto it = std::find_if(clownList.begin(), clownList.end(), [&](const SceneRef<IClown>& c) { return c.get() == action; });
    if (it != clownList.end()) clownList.erase(it);
}

void ClownController::Update() {
    if (clownList.empty()) return;
    // Starting or destroying an action can change clownList, so the loop walks a copy, whose
    // handles also keep removed actions alive.
    const std::vector<SceneRef<IClown>> entries = clownList;
    for (const SceneRef<IClown>& entry : entries) {
        auto* inner = dynamic_cast<IInnerClown*>(entry.get());
        if (!entry->Started()) inner->InnerRun();
        if (entry->IsCompleted()) {
            RemoveClown(entry.get());
            inner->Destroy();
        }
    }
}

}  // namespace Vorelle
