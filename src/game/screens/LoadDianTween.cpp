/*
 * Start records where each child rests, and Hop then loops over the children, sending one out and
 * back per turn.
 */
#include "game/screens/LoadDianTween.h"

#include "platform/core/Registry.h"
#include "platform/ui/runtime/Tween.h"

void LoadDianTween::Start() {
    rest_.clear();
    for (int i = 0; i < transform().childCount(); ++i) rest_.push_back(transform().GetChild(i)->localPosition());
    if (!rest_.empty()) StartCoroutine(Hop());
}

engine::Routine LoadDianTween::Hop() {
    for (;;) {
        if (index >= static_cast<int>(rest_.size()) || index >= transform().childCount()) index = 0;
        engine::Transform* dot = transform().GetChild(index);
        engine::Tweens::KillAll(dot->gameObject());
        const engine::Vec3 rest = rest_[static_cast<size_t>(index)];  // index only counts up from 0
        // By default a hop lasts 2 x 0.6 s, but three dots come round every 0.9 s. The old tween
        // is therefore killed and the dot put back before it hops again.
        dot->SetLocalPosition(rest);
        engine::Tweens::LocalMove(this, *dot, rest + engine::Vec3{tweenMax, 0, 0}, waitTime)
            .SetLoops(2, engine::LoopType::Yoyo);
        co_await engine::WaitSeconds(kGapSeconds);
        ++index;
    }
}

REGISTER_COMPONENT(LoadDianTween, FIELD(tweenMax), FIELD(waitTime))
