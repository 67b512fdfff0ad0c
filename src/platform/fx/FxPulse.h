#pragma once
// Breathes the object's scale and its graphic's alpha while it is enabled (the glow under the
// last piece, shown while the piece is pressed).
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

namespace engine {

class FxPulse : public Component {
public:
    float minScale = 0.9f;
    float maxScale = 1.15f;
    float period = 0.8f;  // seconds for one in-and-out
    float minAlpha = 0.55f;

    void OnEnable() override;
    void OnDisable() override;
    // Pulse position t in [0, 1] (0 = smallest, faintest).
    void Apply(float t);

private:
    Tween tween_;
};

}  // namespace engine
