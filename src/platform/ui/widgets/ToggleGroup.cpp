/*
 * Keeps a list of registered toggles and switches the others off when one goes on. Registering a
 * toggle that is already on makes it the winner, silently; EnsureValidState then turns on the
 * first entry if the group needs one.
 */
#include "platform/ui/widgets/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/widgets/Toggle.h"

namespace engine {

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (!t) return;
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(Ref<Toggle>(t));
    if (t->isOn()) NotifyToggleOn(t, false);
    EnsureValidState();
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    for (auto& r : toggles_)
        if (r && r.get() != on && r->isOn()) {
            // Written directly rather than through Set, so the keep-one-on check cannot refuse it.
            r->isOn_ = false;
            r->UpdateGraphic();
            if (notify) r->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Set refuses to switch off the last active toggle while this is false, so it is lifted for
    // the loop and restored afterwards.
    allowSwitchOff = true;
    for (auto& r : toggles_)
        if (r) r->Set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->SetIsOn(true);
}

}  // namespace engine
