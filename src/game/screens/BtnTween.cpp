/*
 * Starts two endless tweens on its own object, one for scale and one for image colour. Both run
 * 1.5 s linearly and restart together, which keeps them in step.
 */
#include "game/screens/BtnTween.h"

#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/runtime/Tween.h"

void BtnTween::Start() {
    transform().SetLocalScale({0, 0, 0});
    engine::Tweens::Scale(this, transform(), engine::Vec3{0.8f, 0.8f, 0.8f}, 1.5f)
        .SetLoops(-1, engine::LoopType::Restart)
        .SetEase(engine::Ease::Linear);
    // Without an image only the scale is animated.
    if (auto* image = GetComponent<engine::Image>())
        engine::Tweens::Color(this, *image, engine::Color{1, 0.87058824f, 0.39215687f, 0.5f}, 1.5f)
            .SetLoops(-1, engine::LoopType::Restart)
            .SetEase(engine::Ease::Linear);
}

REGISTER_COMPONENT(BtnTween)
