#include "cash_screens/decor/NoneSpark.h"

#include "platform/core/Registry.h"

void NoneSpark::Awake() {
    worldPos = transform().localPosition();
    if (engine::GameObject* parent = gameObject()->parent()) {
        worldPos = worldPos + parent->transform().localPosition();
        if (engine::GameObject* grand = parent->parent()) {
            const engine::Vec3 g = grand->transform().localPosition();
            worldPos = worldPos + engine::Vec3{g.x, 0, g.z};
        }
    }
}

void NoneSpark::OnEnable() {
    if (tween.IsActive()) return;
    transform().SetLocalPosition({Leftx - worldPos.x, -worldPos.y, 0});
    tween = engine::Tweens::LocalMove(this, transform(), {RightX - worldPos.x, -worldPos.y, 0}, time)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart);
}

void NoneSpark::OnDisable() {
    tween.Kill();
    tween = {};
}

REGISTER_COMPONENT(NoneSpark, FIELD(Leftx), FIELD(RightX), FIELD(time))
