#pragma once
// At most one toggle of the group is on; with allowSwitchOff false exactly one stays on once any
// toggle is registered (the first one registered is switched on if none is).
//
// Template entry: { "type": "ToggleGroup", "allowSwitchOff": false }
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    void NotifyToggleOn(Toggle* t, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    void EnsureValidState();

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
