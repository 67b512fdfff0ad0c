/*
 * Gives drawable components their shared defaults: colour times tint per channel, canvas lookup, a
 * rect hit test, and a Draw that paints nothing.
 */
#include "platform/ui/render/Graphic.h"

#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/RectTransformUtility.h"

namespace engine {

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

float Graphic::pixelScale() const {
    Canvas* c = Canvas::RootCanvasOf(gameObject());
    // Without a root canvas, one layout unit counts as one pixel.
    return c ? c->scaleFactor() : 1.0f;
}

bool Graphic::IsRaycastHit(Vec2 screen) const {
    return RectTransformUtility::RectangleContainsScreenPoint(transform(), screen);
}

void Graphic::Draw(detail::DrawContext&) {}

}  // namespace engine
