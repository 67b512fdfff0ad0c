#pragma once
// Grows the object and fades its graphic out once (a flash of light).
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

namespace engine {

class FxGrowFade : public Component {
public:
    float fromScale = 0.3f;
    float toScale = 1.6f;
    float duration = 0.8f;
    float delay = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Apply(float t);

private:
    Tween tween_;
};

}  // namespace engine
