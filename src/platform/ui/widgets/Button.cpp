/*
 * Clicks of button 0 and direct calls share one interactable check before onClick runs.
 */
#include "platform/ui/widgets/Button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
