/*
 * Each enable puts the object at rightX and starts an endless restarting tween to leftX; disabling
 * kills it, so sweeps never stack.
 */
#include "game/screens/TitleSpark.h"

#include "platform/core/Registry.h"

void TitleSpark::OnEnable() {
    transform().SetLocalPosition({static_cast<float>(rightX), 0, 0});
    spartTween = engine::Tweens::LocalMove(this, transform(), {static_cast<float>(leftX), 0, 0}, tweenTime)
                     .SetLoops(-1, engine::LoopType::Restart);
}

void TitleSpark::OnDisable() { spartTween.Kill(); }

REGISTER_COMPONENT(TitleSpark, FIELD(rightX), FIELD(leftX), FIELD(tweenTime))
