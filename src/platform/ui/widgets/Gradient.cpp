/*
 * Fills the transform's rect with two triangles whose corner colours come from the two ends, each
 * multiplied by drawColor().
 */
#include "platform/ui/widgets/Gradient.h"

#include "platform/ui/render/detail/Draw.h"

namespace engine {

void Gradient::Draw(detail::DrawContext& ctx) {
    Color k = drawColor();
    auto mul = [&](Color c) { return Color{c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a}; };
    Color a = mul(from), b = mul(to);
    Rect r = transform().rect();
    Vec2 bl{r.x, r.y}, br{r.x + r.width, r.y}, tl{r.x, r.y + r.height}, tr{r.x + r.width, r.y + r.height};
    // vertical: from = top, to = bottom; horizontal: from = left, to = right.
    Color cbl = vertical ? b : a, cbr = b, ctl = a, ctr = vertical ? a : b;
    using V = detail::DrawContext::Vertex;
    // Both triangles use the same colours at the ends of their shared bl-tr diagonal, so they meet
    // without a seam. Texture v runs downward, so the bottom corners get 1.
    std::vector<V> v{V{bl, cbl, {0, 1}}, V{br, cbr, {1, 1}}, V{tr, ctr, {1, 0}},
                     V{bl, cbl, {0, 1}}, V{tr, ctr, {1, 0}}, V{tl, ctl, {0, 0}}};
    ctx.Triangles(ctx.White(), v, transform().localToWorld());
}

}  // namespace engine
