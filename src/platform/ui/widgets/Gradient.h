#pragma once
// A graphic that fills its rect with a two-colour gradient (the sky-to-lavender backgrounds);
// `color` multiplies both ends.
//
// Template entry: { "type": "Gradient", "from": [r, g, b, a], "to": [r, g, b, a],
//   "direction": "vertical" | "horizontal" }   (vertical: from = top, to = bottom)
#include "platform/ui/render/Graphic.h"

namespace engine {

class Gradient : public Graphic {
public:
    Color from{0.62f, 0.82f, 1.0f, 1};
    Color to{0.80f, 0.74f, 0.98f, 1};
    bool vertical = true;

    Gradient() { raycastTarget = false; }
    void Draw(detail::DrawContext& ctx) override;
};

}  // namespace engine
