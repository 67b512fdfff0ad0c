/*
 * Swings scale and alpha together between their low and high ends with one endless tween, started
 * by OnEnable and killed by OnDisable.
 */
#include "platform/fx/FxPulse.h"

#include "platform/core/Registry.h"
#include "platform/ui/render/Graphic.h"

namespace engine {

void FxPulse::OnEnable() {
    Apply(0);
    // Half the period, since Yoyo plays the tween back again: 0.4 s up and 0.4 s down make the
    // default 0.8.
    tween_ = Tweens::Float(this, 0, 1, period * 0.5f, [this](float t) { Apply(t); })
                 .SetEase(Ease::InOutSine)
                 .SetLoops(-1, LoopType::Yoyo)
                 .SetTarget(gameObject());
}

void FxPulse::OnDisable() { tween_.Kill(); }

void FxPulse::Apply(float t) {
    float s = minScale + (maxScale - minScale) * t;
    transform().SetLocalScale({s, s, 1});
    if (auto* g = GetComponent<Graphic>()) g->SetAlpha(minAlpha + (1 - minAlpha) * t);
}

}  // namespace engine

REGISTER_COMPONENT_AS(FxPulse, engine::FxPulse, "FxPulse", FIELD(minScale), FIELD(maxScale), FIELD(period), FIELD(minAlpha))
