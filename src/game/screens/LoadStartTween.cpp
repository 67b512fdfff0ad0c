/*
 * Runs an endless chain of tweens over the component's children: Awake stores each rest position,
 * and GenTween shows the child at index and asks to be called again when its move ends.
 */
#include "game/screens/LoadStartTween.h"

#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/runtime/Tween.h"

void LoadStartTween::Awake() {
    curPosList.clear();
    // Rest positions must be read before GenTween displaces a child, since the stored list is the
    // only record of them.
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        curPosList.push_back(child->localPosition());
        child->gameObject()->SetActive(false);
    }
    GenTween();
}

void LoadStartTween::GenTween() {
    const int count = static_cast<int>(curPosList.size());
    // Returning here schedules no tween, so the chain ends.
    if (count == 0 || transform().childCount() < count) return;
    // With four children, index 4 hides all four and starts over at 0.
    if (index >= count) {
        index = 0;
        for (int i = 0; i < count; ++i) transform().GetChild(i)->gameObject()->SetActive(false);
    }
    engine::Transform* child = transform().GetChild(index);
    child->gameObject()->SetActive(true);
    child->SetLocalPosition(SavePos(index));
    engine::Tweens::LocalMove(this, *child, curPosList[static_cast<size_t>(index)], kMoveSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { GenTween(); });
    if (auto* image = child->gameObject()->GetComponent<engine::Image>()) {
        image->color = {1, 1, 1, 0};
        engine::Tweens::Color(this, *image, {1, 1, 1, 1}, kFadeSeconds).SetEase(engine::Ease::Linear);
    }
    ++index;
}

engine::Vec3 LoadStartTween::SavePos(int index) {
    switch (index) {
        case 0: return {-200, 200, 0};
        case 1: return {200, 200, 0};
        case 2: return {200, -200, 0};
        case 3: return {-200, -200, 0};
        default: return {0, 0, 0};
    }
}

REGISTER_COMPONENT(LoadStartTween)
