/*
 * Spreads the object's children from the centre along jittered directions, each pose worked out
 * from the tween's progress: OnEnable sets progress 0 and starts the tween, whose values go to
 * Apply, and OnDisable kills it.
 */
#include "platform/fx/FxBurst.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/fx/FxMath.h"
#include "platform/ui/render/Graphic.h"

namespace engine {

void FxBurst::OnEnable() {
    Apply(0);
    tween_ = Tweens::Float(this, 0, 1, duration, [this](float t) { Apply(t); }).SetEase(Ease::OutQuad).SetTarget(gameObject());
}

void FxBurst::OnDisable() { tween_.Kill(); }

void FxBurst::Apply(float t) {
    Transform& self = transform();
    int n = self.childCount();
    for (int k = 0; k < n; ++k) {
        Transform* c = self.GetChild(k);
        // Each child has a slice of the circle and strays by less than 35% of it, so directions
        // keep their order: 8 children have 45 degrees each and stray under 15.75.
        float angle = fx::kTau * (float(k) + 0.35f * fx::Jitter(seed, k, 0)) / float(n);
        float reach = distance * (0.75f + 0.5f * fx::Jitter(seed, k, 1));
        c->SetLocalPosition({std::cos(angle) * reach * t, std::sin(angle) * reach * t, 0});
        float s = 1 + (endScale - 1) * t;
        c->SetLocalScale({s, s, 1});
        c->SetLocalRotationZ((k % 2 ? spin : -spin) * t);
        if (auto* g = c->gameObject()->GetComponent<Graphic>()) g->SetAlpha(1 - fx::Smooth(0.45f, 1.0f, t));
    }
}

}  // namespace engine

REGISTER_COMPONENT_AS(FxBurst, engine::FxBurst, "FxBurst", FIELD(distance), FIELD(duration), FIELD(endScale), FIELD(spin), FIELD(seed))
