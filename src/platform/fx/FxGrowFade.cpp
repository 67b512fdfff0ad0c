/*
 * Drives scale and alpha from one tween value: OnEnable starts the tween and OnDisable kills it.
 */
#include "platform/fx/FxGrowFade.h"

#include "platform/core/Registry.h"
#include "platform/ui/render/Graphic.h"

namespace engine {

void FxGrowFade::OnEnable() {
    // Set at once because the tween waits for `delay`: until then the object stands at fromScale,
    // fully opaque.
    Apply(0);
    tween_ = Tweens::Float(this, 0, 1, duration, [this](float t) { Apply(t); }).SetEase(Ease::OutQuad).SetDelay(delay).SetTarget(gameObject());
}

void FxGrowFade::OnDisable() { tween_.Kill(); }

void FxGrowFade::Apply(float t) {
    float s = fromScale + (toScale - fromScale) * t;
    transform().SetLocalScale({s, s, 1});
    if (auto* g = GetComponent<Graphic>()) g->SetAlpha(1 - t);
}

}  // namespace engine

REGISTER_COMPONENT_AS(FxGrowFade, engine::FxGrowFade, "FxGrowFade", FIELD(fromScale), FIELD(toScale), FIELD(duration), FIELD(delay))
