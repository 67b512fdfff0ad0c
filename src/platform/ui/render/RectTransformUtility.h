#pragma once
// Conversions between screen points and rect transforms. The camera argument of the reference
// API is the identity main camera (see Camera.h) and may be null.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class Camera;

class RectTransformUtility {
public:
    static Vec2 WorldToScreenPoint(const Camera* cam, Vec3 world);
    // Screen point -> point in `rect`'s local space (its rect() coordinates). False only when the
    // transform cannot be inverted (a zero scale).
    static bool ScreenPointToLocalPointInRectangle(const Transform& rect, Vec2 screen, const Camera* cam, Vec2& local);
    static bool ScreenPointToWorldPointInRectangle(const Transform& rect, Vec2 screen, const Camera* cam, Vec3& world);
    static bool RectangleContainsScreenPoint(const Transform& rect, Vec2 screen, const Camera* cam = nullptr);
    // Axis-aligned screen bounds of a rect transform's world corners.
    static Rect ScreenBounds(const Transform& rect);
};

}  // namespace engine
