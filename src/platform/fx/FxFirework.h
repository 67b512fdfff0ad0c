#pragma once
// A firework that repeats while enabled: child 0 (the rocket) rises, then the other children
// burst from the top of its climb, fall a little and fade.
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

namespace engine {

class FxFirework : public Component {
public:
    float delay = 0;        // seconds before the first launch
    float rise = 260;       // rocket climb (layout units)
    float riseTime = 0.55f;
    float radius = 230;     // burst radius
    float burstTime = 1.2f;
    float gravity = 90;     // drop of the sparks over the burst
    float interval = 2.4f;  // seconds between launches
    int seed = 0;

    void OnEnable() override;
    void OnDisable() override;
    // Places the children at `seconds` into one launch cycle.
    void Apply(float seconds);

private:
    Tween tween_;
};

}  // namespace engine
