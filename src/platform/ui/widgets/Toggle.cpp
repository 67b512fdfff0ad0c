/*
 * Keeps an on/off state that clicks flip and that the alpha of `graphic` shows. Changes requested
 * here pass through Set, which applies the group's keep-one-on rule before it writes the state.
 * The group holds this toggle from OnEnable to OnDisable, and it switches other members off by
 * writing their isOn_ directly.
 */
#include "platform/ui/widgets/Toggle.h"

#include "platform/ui/widgets/ToggleGroup.h"

namespace engine {

void Toggle::Awake() {
    Selectable::Awake();
    UpdateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (group_) group_->RegisterToggle(this);
    UpdateGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (group_) group_->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(this);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (group_.get() == g) return;
    if (group_) group_->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) g->RegisterToggle(this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    if (!on && group_ && !group_->allowSwitchOff && isActiveAndEnabled()) {
        // The group keeps one toggle on: switching this one off only happens through another.
        bool another = false;
        for (auto* t : group_->ActiveToggles())
            if (t != this) another = true;
        if (!another) return;
    }
    isOn_ = on;
    UpdateGraphic();
    // Runs after isOn_ is written and before this toggle's own listeners, so they already find the
    // other registered toggles off.
    if (on && group_) group_->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (!graphic) return;
    Color t = graphic->tint();
    t.a = isOn_ ? 1.0f : 0.0f;
    graphic->SetTint(t);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace engine
