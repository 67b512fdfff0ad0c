#pragma once
// A button: onClick runs on a click (press and release on it, not cancelled by a drag taken by a
// scroll view behind it) while interactable.
//
// Template entry: { "type": "Button", ...Selectable keys }
#include "platform/ui/widgets/Selectable.h"
#include "platform/ui/widgets/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    Button() { pressScale = 0.95f; }
    void OnPointerClick(PointerEventData& e) override;
    // Runs the click as a player would (nothing when not interactable).
    void Press();
};

}  // namespace engine
