/*
 * Moves the content's anchored position in response to drags, the wheel, normalised positions and
 * per-frame inertia. Limits are computed in the view's local space by CalculateOffset, while
 * positions live in the space of the content's parent, so drags and SetNormalized convert through
 * world space. Drags, the wheel and Update write through SetContentAnchoredPosition, which freezes
 * disabled axes and notifies. Update derives velocity_ while a drag lasts and spends it after
 * release.
 */
#include "platform/ui/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/render/RectTransformUtility.h"

namespace engine {

namespace {
// Maps an overshoot to a damped one that keeps its sign and approaches viewSize but never reaches
// it. Pulling 100 past the edge of a 200 view gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards `target` (the reference smooth-damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor avoids dividing by zero, so an elasticity of 0 acts as a nearly instant spring.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Polynomial approximation of exp(-x), which stays stable for long frames.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // If the step would cross the target, land on it and stop, so the spring does not oscillate.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}
}  // namespace

Transform& ScrollRect::viewRect() { return viewport ? viewport->transform() : transform(); }

ScrollRect::Bounds ScrollRect::ViewBounds() {
    Rect r = viewRect().rect();
    return {r.min(), r.max()};
}

// Takes the box around the four corners in view space, so a scaled or rotated content is measured
// in the view's units. Without content it equals the view, which leaves nothing to scroll.
ScrollRect::Bounds ScrollRect::ContentBounds() {
    if (!content) return ViewBounds();
    Vec3 c[4];
    content->transform().GetWorldCorners(c);
    Affine2 toView = viewRect().worldToLocal();
    Vec2 p0 = toView.Apply(c[0].xy());
    Bounds b{p0, p0};
    for (int i = 1; i < 4; ++i) {
        Vec2 p = toView.Apply(c[i].xy());
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

// How far the content must move (in view space) to cover the view again after moving by delta.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
    // Example on one axis: view 0..100, content -50..250, delta 80. The content would span
    // 30..330, leaving a gap of 30 at the low edge, so the result is -30.
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds(), cont = ContentBounds();
    Vec2 pivot = content ? content->transform().pivot() : Vec2{0.5f, 0.5f};
    // Content smaller than the view counts as view-sized around its pivot, so it stays put.
    auto axis = [&](float vmin, float vmax, float cmin, float cmax, float d, bool on, float pv) {
        if (!on) return 0.0f;
        float excess = (vmax - vmin) - (cmax - cmin);
        if (excess > 0) {
            cmin -= excess * pv;
            cmax += excess * (1 - pv);
        }
        cmin += d;
        cmax += d;
        float minOffset = vmin - cmin, maxOffset = vmax - cmax;
        // The 0.001 tolerance keeps rounding noise from counting as a gap, which would have Update
        // correcting a content at rest.
        if (minOffset < -0.001f) return minOffset;
        if (maxOffset > 0.001f) return maxOffset;
        return 0.0f;
    };
    offset.x = axis(view.min.x, view.max.x, cont.min.x, cont.max.x, delta.x, horizontal, pivot.x);
    offset.y = axis(view.min.y, view.max.y, cont.min.y, cont.max.y, delta.y, vertical, pivot.y);
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    if (!content) return;
    Transform& t = content->transform();
    Vec2 cur = t.anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    // Listeners hear only real moves, so Update can call this each frame without flooding them.
    if (p != cur) {
        t.SetAnchoredPosition(p);
        onValueChanged.Invoke(normalizedPosition());
    }
}

// Divides the part hidden before the view's low edge by the total hidden length; axis 0 is x, 1 is
// y. View 0..100 and content -50..250 give 50 / 200 = 0.25.
float ScrollRect::Normalized(int axis) {
    Bounds view = ViewBounds(), cont = ContentBounds();
    float vmin = axis == 0 ? view.min.x : view.min.y;
    float cmin = axis == 0 ? cont.min.x : cont.min.y;
    float csize = axis == 0 ? cont.size().x : cont.size().y;
    float vsize = axis == 0 ? view.size().x : view.size().y;
    float hidden = csize - vsize;
    // Equal sizes leave no range to divide by, so the answer is just one end or the other.
    if (std::abs(hidden) < 0.001f) return vmin > cmin ? 1.0f : 0.0f;
    return (vmin - cmin) / hidden;
}

void ScrollRect::SetNormalized(float value, int axis) {
    if (!content) return;
    Bounds view = ViewBounds(), cont = ContentBounds();
    float vmin = axis == 0 ? view.min.x : view.min.y;
    float cmin = axis == 0 ? cont.min.x : cont.min.y;
    float hidden = (axis == 0 ? cont.size().x - view.size().x : cont.size().y - view.size().y);
    // Inverse of Normalized: with 200 hidden and the view starting at 0, value 0.25 wants the
    // content to start at -50. The value is not clamped, so one outside 0..1 moves the content
    // past the edge.
    float wantedMin = vmin - value * hidden;
    float deltaView = wantedMin - cmin;
    if (std::abs(deltaView) < 0.0001f) return;
    // View-space delta -> the content's parent space (anchored positions live there).
    Transform& ct = content->transform();
    Affine2 viewToWorld = viewRect().localToWorld();
    Vec2 worldDelta = viewToWorld.ApplyVector(axis == 0 ? Vec2{deltaView, 0} : Vec2{0, deltaView});
    Transform* parent = ct.parent();
    Vec2 parentDelta = parent ? parent->worldToLocal().ApplyVector(worldDelta) : worldDelta;
    Vec2 p = ct.anchoredPosition() + parentDelta;
    Vec2 cur = ct.anchoredPosition();
    // Under a rotated parent the converted step can have a part on the other axis, which is
    // dropped here.
    if (axis == 0) p.y = cur.y; else p.x = cur.x;
    // Written directly, because SetContentAnchoredPosition would refuse the move on an axis the
    // user may not scroll.
    ct.SetAnchoredPosition(p);
    velocity_ = {};
    onValueChanged.Invoke(normalizedPosition());
}

Vec2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
// Each axis that moves notifies separately, so a listener may first see the new x with the old y.
void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() { return Normalized(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
float ScrollRect::verticalNormalizedPosition() { return Normalized(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != 0) return;
    // Stops coasting before the drag proper; OnBeginDrag leaves the velocity alone.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !content) return;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, nullptr, pointerStartLocal_);
    contentStartPosition_ = content->transform().anchoredPosition();
    dragging_ = true;
    // Makes the next Update only record a position, so no velocity is derived from one stored
    // before the drag.
    havePrev_ = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != 0 || !content) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, nullptr, local)) return;
    // Measured from the drag's start rather than the last event, so errors do not accumulate and
    // the elastic resistance is applied to the full pull each time.
    Vec2 pointerDelta = local - pointerStartLocal_;
    // View-local delta into the content's parent space.
    Transform& ct = content->transform();
    Vec2 worldDelta = viewRect().localToWorld().ApplyVector(pointerDelta);
    Vec2 parentDelta = ct.parent() ? ct.parent()->worldToLocal().ApplyVector(worldDelta) : worldDelta;
    Vec2 position = contentStartPosition_ + parentDelta;
    // The offset is in view space; take it to the content's parent space (the same one for the
    // usual content directly under an unscaled viewport).
    Vec2 offset = CalculateOffset(position - ct.anchoredPosition());
    Vec2 worldOffset = viewRect().localToWorld().ApplyVector(offset);
    offset = ct.parent() ? ct.parent()->worldToLocal().ApplyVector(worldOffset) : worldOffset;
    position += offset;
    // Adding the offset put the content flush with the edge, which is final for Clamped. Elastic
    // gives back the damped part of the overshoot.
    if (movementType == MovementType::Elastic) {
        Bounds view = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != 0) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content || !isActiveAndEnabled()) return;
    // The wheel turns the view: up shows what lies above, right (or down, on a view that only
    // runs sideways) shows what lies to the right. The content moves the other way.
    const Vec2 w = e.scrollDelta;
    Vec2 d{-w.x, -w.y};
    if (vertical && !horizontal) {
        if (std::abs(w.x) > std::abs(w.y)) d.y = w.x;
        d.x = 0;
    }
    if (horizontal && !vertical) {
        // On a sideways view, wheel down (0, -1) gives d.x = -1; at sensitivity 20 the content
        // moves 20 left and uncovers what lies to the right.
        if (std::abs(w.y) > std::abs(w.x)) d.x = w.y;
        d.y = 0;
    }
    Vec2 position = content->transform().anchoredPosition() + d * scrollSensitivity;
    // Elastic is held to the edges here like Clamped, so the wheel never overshoots.
    if (movementType == MovementType::Clamped || movementType == MovementType::Elastic)
        position += CalculateOffset(position - content->transform().anchoredPosition());
    velocity_ = {};
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::Update() {
    if (!content) return;
    float dt = Time::unscaledDeltaTime();
    Transform& ct = content->transform();
    Vec2 position = ct.anchoredPosition();
    // A zero delta skips the movement and the division by dt below; the position is still
    // recorded.
    if (dt > 0) {
        Vec2 offset = CalculateOffset({});
        if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
            // The axes are handled separately: one may spring back while the other coasts.
            for (int axis = 0; axis < 2; ++axis) {
                float& v = axis == 0 ? velocity_.x : velocity_.y;
                float& p = axis == 0 ? position.x : position.y;
                float off = axis == 0 ? offset.x : offset.y;
                if (movementType == MovementType::Elastic && off != 0) {
                    p = SmoothDamp(p, p + off, v, elasticity, dt);
                    if (std::abs(v) < 1) v = 0;
                } else if (inertia) {
                    // Raising the rate to dt makes the slowdown independent of frame rate: at
                    // 0.135, a speed of 1000 falls to about 367 after half a second and 135 after
                    // one. Speeds under 1 unit per second are cut to 0 so the motion ends.
                    v *= std::pow(decelerationRate, dt);
                    if (std::abs(v) < 1) v = 0;
                    p += v * dt;
                } else {
                    v = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                position += CalculateOffset(position - ct.anchoredPosition());
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia && havePrev_) {
            Vec2 newVelocity = (ct.anchoredPosition() - prevPosition_) / dt;
            // Blends towards the latest speed, by 16% for a 0.016 s frame and fully from 0.1 s up.
            // Holding still before release therefore bleeds the fling away.
            velocity_ = Vec2::Lerp(velocity_, newVelocity, std::min(1.0f, dt * 10));
        }
    }
    prevPosition_ = ct.anchoredPosition();
    havePrev_ = true;
}

}  // namespace engine
