/*
 * One linear yoyo tween does all the work: -1 loops keep it running, so no Update is needed.
 */
#include "game/screens/PlayBtnTween.h"

#include "platform/core/Registry.h"
#include "platform/ui/runtime/Tween.h"

void PlayBtnTween::Start() {
    engine::Tweens::Scale(this, transform(), engine::Vec3{1.1f, 1.1f, 1}, 1.0f)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::Linear);
}

REGISTER_COMPONENT(PlayBtnTween)
