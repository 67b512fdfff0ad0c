#pragma once
// Base of the interactive controls (Button, Toggle, Slider, InputField): interactable state and
// the colour-tint transition on the target graphic (its tint, not its colour), plus the house
// press feedback: the object shrinks to pressScale while pressed and returns on release (buttons
// use 0.95; the other controls keep 1).
//
// Template keys shared by the controls: "interactable": true, "targetGraphic": "Path" (default
// the graphic on the same object), "transition": "colorTint" | "none", "normalColor",
// "pressedColor", "disabledColor": [r, g, b, a], "pressScale": 0.95 (buttons) / 1.
#include "platform/core/Object.h"
#include "platform/ui/input/EventHandlers.h"
#include "platform/ui/render/Graphic.h"

namespace engine {

enum class SelectableTransition { None, ColorTint };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressScale = 1;

    // Interactable, enabled and active.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    bool isSelected() const { return selected_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override { selected_ = true; }
    void OnDeselect() override { selected_ = false; }

protected:
    void ApplyState();
    void ReleasePress();

private:
    bool pressed_ = false;
    bool selected_ = false;
    Vec3 baseScale_{1, 1, 1};
    Vec3 pressedScale_{1, 1, 1};
};

}  // namespace engine
