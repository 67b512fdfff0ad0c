#pragma once
// An image: a sprite (or a plain colour rectangle without one) stretched over its rect.
//
// Types: simple (whole sprite; preserveAspect fits it inside the rect), sliced (9-slice by the
// sprite border, one sprite pixel = one unit), filled (fillAmount of the rect along fillMethod
// from fillOrigin: horizontal 0 = left / 1 = right, vertical 0 = bottom / 1 = top, radial360
// 0 = bottom, 1 = right, 2 = top, 3 = left, clockwise by default).
//
// Hit testing: with a sprite and alphaHitTestMinimumThreshold > 0 (0.1 by default) a point hits
// only where the sprite's alpha there exceeds the threshold, so overlapping jigsaw pieces are hit
// inside their shapes; without a sprite, with type sliced, or with the threshold 0, the rect is
// tested. Every texture keeps its pixels, so every sprite is readable.
//
// Template entry: { "type": "Image", "sprite": "UI/rounded", "color": [r, g, b, a] | "#RRGGBB",
//   "imageType": "simple" | "sliced" | "filled", "fillMethod": "horizontal" | "vertical" |
//   "radial360", "fillOrigin": 0, "fillAmount": 1, "fillClockwise": true, "preserveAspect": false,
//   "raycastTarget": true, "material": "Materials/bian2", "alphaHitThreshold": 0.1,
//   "nativeSize": false }
#include <memory>

#include "platform/ui/render/Graphic.h"
#include "platform/ui/resources/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float alphaHitTestMinimumThreshold = 0.1f;

    // Size delta = the sprite's pixel size (no-op without a sprite).
    void SetNativeSize();

    bool IsRaycastHit(Vec2 screen) const override;
    void Draw(detail::DrawContext& ctx) override;

    // The rect the sprite covers inside the rect transform's rect (differs with preserveAspect).
    Rect drawRect() const;

private:
    std::shared_ptr<Texture> EffectTexture();
    std::shared_ptr<Texture> effectTex_;
    const void* effectSprite_ = nullptr;
    uint64_t effectVersion_ = 0;
    float effectWidth_ = -1;
    MaterialEffect effectKind_ = MaterialEffect::None;
};

}  // namespace engine
