#pragma once
// A slider: value between minValue and maxValue (0..1 by default), shown by the fill rect's
// right anchor (left to right) and the handle's anchors; pressing or dragging on it sets the value
// from the pointer while interactable. Setting the value by code works whether or not it is.
//
// Template entry: { "type": "Slider", "value": 0, "minValue": 0, "maxValue": 1,
//   "wholeNumbers": false, "fillRect": "Fill Area/Fill", "handleRect": "Handle Slide Area/Handle",
//   "direction": "leftToRight" | "rightToLeft" | "bottomToTop" | "topToBottom", ...Selectable keys }
#include "platform/ui/widgets/Selectable.h"
#include "platform/ui/widgets/UIEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    Ref<GameObject> fillRect;
    Ref<GameObject> handleRect;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);  // clamped (and rounded with wholeNumbers); notifies on change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void Awake() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDrag(PointerEventData& e) override;

    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void FromPointer(Vec2 screen);
    float value_ = 0;
};

}  // namespace engine
