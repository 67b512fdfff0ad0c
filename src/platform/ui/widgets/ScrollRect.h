#pragma once
// A scroll view: drags anywhere over it (or over children that do not take drags themselves)
// move `content` inside `viewport` (this object when unset) along the enabled axes.
//
// Movement: Clamped keeps the content covering the view; Elastic lets a drag pull past the edge
// with growing resistance and springs back (elasticity seconds) on release; Unrestricted never
// limits. With inertia the content keeps moving after release, slowing by decelerationRate per
// second. Normalised position: 0 = left / bottom edge of the content at the view's, 1 = right /
// top; setting it stops the inertia (tweens drive it that way).
// The wheel moves the content scrollSensitivity layout units per notch (one row or one item is
// what a player expects; the template sets it to the item pitch).
// Clipping is the viewport's business: give it a RectMask2D (or a Mask).
//
// Template entry: { "type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
//   "horizontal": true, "vertical": false, "movementType": "elastic" | "clamped" | "unrestricted",
//   "elasticity": 0.1, "inertia": true, "decelerationRate": 0.135, "scrollSensitivity": 20 }
#include "platform/core/Object.h"
#include "platform/ui/input/EventHandlers.h"
#include "platform/ui/widgets/UIEvent.h"

namespace engine {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 20;
    UIEvent<Vec2> onValueChanged;

    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v);
    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }
    // The viewport's rect transform (this object's when unset).
    Transform& viewRect();

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    Bounds ViewBounds();
    Bounds ContentBounds();
    Vec2 CalculateOffset(Vec2 delta);
    void SetContentAnchoredPosition(Vec2 p);
    void SetNormalized(float value, int axis);
    float Normalized(int axis);
    bool dragging_ = false;
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    Vec2 velocity_;
    Vec2 prevPosition_;
    bool havePrev_ = false;
};

}  // namespace engine
