/*
 * Turns presses and the interactable flag into tint and scale feedback. A press selects the
 * object, stores its scale and shrinks it; ReleasePress undoes that on pointer up or disable.
 * Update reapplies the tint, so changes to the public fields show without a setter.
 */
#include "platform/ui/widgets/Selectable.h"

#include "platform/ui/input/EventSystem.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled(); }

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
    // Disabling in mid-press must end it here, or the object could stay shrunk.
    ReleasePress();
    if (transition == SelectableTransition::ColorTint && targetGraphic) targetGraphic->SetTint(Color::white());
}

void Selectable::Update() { ApplyState(); }

void Selectable::ApplyState() {
    if (transition != SelectableTransition::ColorTint || !targetGraphic) return;
    // Disabled wins over pressed.
    Color c = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    targetGraphic->SetTint(c);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable() || e.button != 0) return;
    EventSystem::current().SetSelectedGameObject(gameObject());
    pressed_ = true;
    if (pressScale != 1) {
        baseScale_ = transform().localScale();
        // Kept so ReleasePress can tell by exact comparison whether the scale is still its own.
        pressedScale_ = baseScale_ * pressScale;
        transform().SetLocalScale(pressedScale_);
    }
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    ReleasePress();
    ApplyState();
}

void Selectable::ReleasePress() {
    if (!pressed_) return;
    pressed_ = false;
    // Only undo our own shrink: a tween may have taken the scale over meanwhile.
    if (pressScale != 1 && transform().localScale() == pressedScale_) transform().SetLocalScale(baseScale_);
}

}  // namespace engine
