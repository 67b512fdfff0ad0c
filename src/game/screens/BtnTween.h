#pragma once
// A ring that grows from nothing to 0.8 while its image turns a soft transparent gold, over and
// over, from its first update on.
#include "platform/core/Object.h"

class BtnTween : public engine::Component {
public:
    void Start() override;
};
