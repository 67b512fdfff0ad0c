/*
 * Loops a launch with one tween that counts the seconds within a cycle; Apply works out from that
 * time where the rocket and the sparks are and how visible. OnDisable kills the tween.
 */
#include "platform/fx/FxFirework.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/fx/FxMath.h"
#include "platform/ui/render/Graphic.h"

namespace engine {

namespace {
void SetAlpha(Transform* t, float a) {
    if (auto* g = t->gameObject()->GetComponent<Graphic>()) g->SetAlpha(a);
}
}  // namespace

void FxFirework::OnEnable() {
    Apply(0);
    // An interval shorter than the flight is stretched so that the burst can finish. The defaults
    // need 0.55 + 1.2 = 1.75 s of 2.4, which leaves a pause of 0.65 s.
    float cycle = std::max(interval, riseTime + burstTime);
    tween_ = Tweens::Float(this, 0, cycle, cycle, [this](float s) { Apply(s); })
                 .SetEase(Ease::Linear)
                 .SetDelay(delay)
                 .SetLoops(-1, LoopType::Restart)
                 .SetTarget(gameObject());
}

void FxFirework::OnDisable() { tween_.Kill(); }

void FxFirework::Apply(float seconds) {
    Transform& self = transform();
    int n = self.childCount();
    if (n == 0) return;
    Transform* rocket = self.GetChild(0);
    bool rising = seconds < riseTime;
    float climb = fx::Clamp01(seconds / riseTime);
    climb = 1 - (1 - climb) * (1 - climb);
    rocket->SetLocalPosition({0, rise * climb, 0});
    // At 0 the rocket stays hidden, so it does not show at the launch point during `delay`.
    SetAlpha(rocket, rising && seconds > 0 ? 1.0f : 0.0f);
    float b = fx::Clamp01((seconds - riseTime) / burstTime);
    float spread = 1 - (1 - b) * (1 - b) * (1 - b);
    for (int k = 1; k < n; ++k) {
        Transform* c = self.GetChild(k);
        // Child 0 is the rocket, so the sparks share the circle among n - 1; with the rocket alone
        // this loop does not run and nothing divides by zero.
        float angle = fx::kTau * (float(k - 1) + 0.4f * fx::Jitter(seed, k, 0)) / float(n - 1);
        float reach = radius * (0.7f + 0.3f * fx::Jitter(seed, k, 1));
        c->SetLocalPosition({std::cos(angle) * reach * spread, rise + std::sin(angle) * reach * spread - gravity * b * b, 0});
        float s = 1 - 0.6f * b;
        c->SetLocalScale({s, s, 1});
        SetAlpha(c, rising ? 0.0f : 1 - fx::Smooth(0.5f, 1.0f, b));
    }
}

}  // namespace engine

REGISTER_COMPONENT_AS(FxFirework, engine::FxFirework, "FxFirework", FIELD(delay), FIELD(rise), FIELD(riseTime),
                      FIELD(radius), FIELD(burstTime), FIELD(gravity), FIELD(interval), FIELD(seed))
