#pragma once
// A shine stripe that sweeps while its object is shown and stops when it is hidden. Its band is
// fixed in the space of its grandparent's parent (worldPos, taken when it is created).
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

class NoneSpark : public engine::Component {
public:
    float Leftx = -500;
    float RightX = 1080;
    float time = 1.3f;
    engine::Tween tween;
    engine::Vec3 worldPos{};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
