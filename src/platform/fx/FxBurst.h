#pragma once
// Flings the object's children outward from its centre once, spinning, shrinking and fading
// (the star burst over a placed piece, the sparks of a key-bar box).
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

namespace engine {

class FxBurst : public Component {
public:
    float distance = 160;   // how far the children travel (layout units)
    float duration = 0.9f;  // seconds
    float endScale = 0.3f;
    float spin = 240;       // degrees over the burst; alternates direction per child
    int seed = 0;           // varies directions and reach per child

    void OnEnable() override;
    void OnDisable() override;
    // Places every child for burst progress t in [0, 1] (0 = all at the centre).
    void Apply(float t);

private:
    Tween tween_;
};

}  // namespace engine
