#pragma once
// Rocks its object between 0 and 30 degrees, from its first update on.
#include "platform/core/Object.h"

class WoodTween : public engine::Component {
public:
    void Start() override;
};
