#pragma once
// Loading animation: the children (dots) hop one after another, 0.3 s apart, for ever.
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class LoadDianTween : public engine::Component {
public:
    static constexpr float kGapSeconds = 0.3f;

    float tweenMax = 15;  // hop distance
    int index = 0;
    float waitTime = 0.6f;  // one way of a hop

    void Start() override;

private:
    engine::Routine Hop();
    // Hops are measured from where the dots rest, so overlapping hops never drift.
    std::vector<engine::Vec3> rest_;
};
