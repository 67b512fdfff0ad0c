/*
 * Keeps a clamped value and mirrors it in the anchors of the fill and handle. Pointer presses and
 * drags become a 0..1 fraction in FromPointer, pass through SetNormalizedValue and end in Set,
 * where the setters meet. Set stores the value and updates the visuals before notifying, so
 * listeners see a consistent slider.
 */
#include "platform/ui/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/render/RectTransformUtility.h"

namespace engine {

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    // std::clamp needs ordered bounds; sorting them allows minValue above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, since the range or direction may have changed.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    if (fillRect) {
        Transform& t = fillRect->transform();
        Vec2 mn{0, 0}, mx{1, 1};
        // At n = 0.3 a reversed fill spans 0.7..1, a forward one 0..0.3.
        if (reverse) (axis == 0 ? mn.x : mn.y) = 1 - n;
        else (axis == 0 ? mx.x : mx.y) = n;
        t.SetAnchorMin(mn);
        t.SetAnchorMax(mx);
    }
    if (handleRect) {
        Transform& t = handleRect->transform();
        // Starts from the current anchors so the handle keeps its cross-axis placement.
        Vec2 mn = t.anchorMin(), mx = t.anchorMax();
        float at = reverse ? 1 - n : n;
        (axis == 0 ? mn.x : mn.y) = at;
        (axis == 0 ? mx.x : mx.y) = at;
        t.SetAnchorMin(mn);
        t.SetAnchorMax(mx);
    }
}

void Slider::FromPointer(Vec2 screen) {
    // The value follows the pointer across the fill's parent (the fill area), else the slider.
    Transform* area = &transform();
    // The fill itself will not do as a ruler, because its size changes with the value.
    if (fillRect && fillRect->transform().parent()) area = fillRect->transform().parent();
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, screen, nullptr, local)) return;
    Rect r = area->rect();
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    float len = axis == 0 ? r.width : r.height;
    if (len <= 0) return;
    // r.x is the area's low edge in its own space: with r.x -100, width 200 and a pointer at 50, n
    // is 0.75, or 0.25 when reversed.
    float n = axis == 0 ? (local.x - r.x) / len : (local.y - r.y) / len;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
    SetNormalizedValue(std::clamp(n, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The value jumps to the pointer on press, before any drag.
    if (IsInteractable() && e.button == 0) FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable() && e.button == 0) FromPointer(e.position);
}

}  // namespace engine
