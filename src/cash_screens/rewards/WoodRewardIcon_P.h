#pragma once
// A button that opens the phone prize's reward list.
#include "platform/core/Object.h"

class WoodRewardIcon_P : public engine::Component {
public:
    void Awake() override;
    void ClickIcon();
};
