#include "cash_screens/decor/PPSpark.h"

#include "platform/core/Registry.h"

void PPSpark::WaitTime() {
    // The band is fixed in the space of the marker layer's parent: undo the marker's and the
    // layer's offsets so that every spark covers the same stripe.
    engine::Vec3 base{};
    if (engine::GameObject* parent = gameObject()->parent()) {
        base = parent->transform().localPosition();
        if (engine::GameObject* grand = parent->parent()) base = base + grand->transform().localPosition();
    }
    tween_.Kill();
    transform().SetLocalPosition({Leftx - base.x, 150 - base.y, 0});
    tween_ = engine::Tweens::LocalMove(this, transform(), {RightX - base.x, 150 - base.y, 0}, time)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Restart);
}

void PPSpark::Start() {
    if (!tween_.IsActive()) WaitTime();
}

void PPSpark::OnMessage(const std::string& method, const std::string&) {
    if (method == "WaitTime") WaitTime();
}

void PPSpark::OnDestroy() { tween_.Kill(); }

REGISTER_COMPONENT(PPSpark, FIELD(Leftx), FIELD(RightX), FIELD(time))
