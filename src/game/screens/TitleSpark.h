#pragma once
// A shine that sweeps from rightX to leftX every tweenTime seconds while it is enabled.
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

class TitleSpark : public engine::Component {
public:
    int rightX = 0;
    int leftX = 0;
    float tweenTime = 1;
    engine::Tween spartTween;

    void OnEnable() override;
    void OnDisable() override;
};
