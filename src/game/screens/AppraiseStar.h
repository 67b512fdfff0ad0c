#pragma once
// One star of the rating panel; `index` is the score it stands for.
#include <cstdint>

#include "platform/core/Object.h"

class AppraiseStar : public engine::Component {
public:
    int32_t index = 0;

    void Awake() override;
    void ClickBtn();
};
