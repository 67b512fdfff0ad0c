#pragma once
// Pulses its object's scale up to 1.1 and back, from its first update on.
#include "platform/core/Object.h"

class PlayBtnTween : public engine::Component {
public:
    void Start() override;
};
