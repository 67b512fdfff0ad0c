#pragma once
// Base of everything a canvas draws (Image, Text, Gradient). A graphic draws its rect transform's
// rect and is a raycast target unless told otherwise.
//
// `color` is the game's colour. `tint` is a separate multiplier owned by the UI controls (the
// pressed tint of a button, a toggle's checkmark visibility) so that they never overwrite the
// colour the game sets. What is drawn is color * tint.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/Material.h"

namespace engine {

namespace detail { class DrawContext; }
class Canvas;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    MaterialPtr material;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    Color drawColor() const;

    Canvas* canvas() const;
    // Pixels per layout unit where this graphic is drawn (the root canvas's scale factor).
    float pixelScale() const;

    // True when `screen` (screen pixels, y up) hits this graphic. The default tests the rect;
    // images refine it with the sprite's alpha.
    virtual bool IsRaycastHit(Vec2 screen) const;
    virtual void Draw(detail::DrawContext& ctx);

private:
    Color tint_ = Color::white();
};

}  // namespace engine
