#pragma once
// The gift's flight: its button follows a closed smooth path through the children of pointsNode,
// one lap every `speed` seconds, for ever; hidden, it pauses; shown again, it starts from the
// first point. Tapping it hides the gift. It holds still while the player drags something (a
// piece), so it neither crosses under the finger nor runs away from the player's eye.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"
#include "framework/panels/UIMonoBehaviour.h"

namespace engine {
class Button;
}

class FlyGift : public UIMonoBehaviour {
public:
    float speed = 8;
    engine::Ref<engine::GameObject> pointsNode;
    engine::Ref<engine::Button> target;
    std::vector<engine::Vec3> points;
    engine::Tween tween;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnGiftBtnClick();

private:
    void Fly();
    bool started_ = false;
    bool heldByDrag_ = false;
};
