#include "game/screens/LoadDianTween.h"

#include "platform/core/Registry.h"
#include "platform/ui/Tween.h"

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
        dot->SetLocalPosition(rest_[index]);
        engine::Tweens::LocalMove(*dot, rest_[index] + engine::Vec3{tweenMax, 0, 0}, waitTime)
            .SetLoops(2, engine::LoopType::Yoyo);
        co_await engine::WaitSeconds(kGapSeconds);
        ++index;
    }
}

REGISTER_COMPONENT(LoadDianTween, FIELD(tweenMax), FIELD(waitTime))
