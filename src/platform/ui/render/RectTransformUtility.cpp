/*
 * Treats world x and y as screen coordinates, so a screen point needs only the transform's inverse
 * to become local. The world-point conversion and the containment test both build on the local
 * conversion and fail when it fails; ScreenBounds works from the world corners instead.
 */
#include "platform/ui/render/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera*, Vec3 world) { return {world.x, world.y}; }

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Transform& rect, Vec2 screen, const Camera*, Vec2& local) {
    Affine2 m = rect.localToWorld();
    float det = m.a * m.d - m.b * m.c;
    // A zero scale on either axis makes the determinant 0. The output is zeroed so that callers
    // never see a stale point.
    if (std::abs(det) < 1e-12f || !std::isfinite(det)) {
        local = {};
        return false;
    }
    local = rect.worldToLocal().Apply(screen);
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const Transform& rect, Vec2 screen, const Camera* cam, Vec3& world) {
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
    world = {screen.x, screen.y, rect.position().z};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const Transform& rect, Vec2 screen, const Camera* cam) {
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
    Rect r = rect.rect();
    // Both edges count as inside, so touching rects share their border points.
    return local.x >= r.x && local.y >= r.y && local.x <= r.x + r.width && local.y <= r.y + r.height;
}

Rect RectTransformUtility::ScreenBounds(const Transform& rect) {
    Vec3 c[4];
    rect.GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x); x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y); y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
