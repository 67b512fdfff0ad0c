/*
 * Starts from zero rotation and swings to 30 degrees and back in one-second linear legs,
 * endlessly.
 */
#include "game/screens/WoodTween.h"

#include "platform/core/Registry.h"
#include "platform/ui/runtime/Tween.h"

void WoodTween::Start() {
    transform().SetLocalRotationZ(0);
    engine::Tweens::Rotate(this, transform(), 30, 1.0f).SetLoops(-1, engine::LoopType::Yoyo).SetEase(engine::Ease::Linear);
}

REGISTER_COMPONENT(WoodTween)
