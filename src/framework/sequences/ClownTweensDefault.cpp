// Actions fade and scale through the engine's tweens unless a test installs its own.
#include "framework/sequences/Clown.h"
#include "framework/boot/FrameworkLayer.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/runtime/Tween.h"

namespace Vorelle {
namespace {

// Adapts an engine tween to the single call the actions need, so they can stop it without knowing
// the engine's tween type.
class EngineClownTween : public IClownTween {
public:
    explicit EngineClownTween(engine::Tween t) : tween_(std::move(t)) {}
    void Kill() override { tween_.Kill(false); }

private:
    engine::Tween tween_;
};

}  // namespace

// Install replaces both functions, so a test's own pair has to be installed after this runs.
void InstallDefaultClownTweens() {
    ClownTweens::Install(
        [](engine::Owner owner, engine::Component& image, float alpha, float duration) -> std::shared_ptr<IClownTween> {
            auto* g = dynamic_cast<engine::Graphic*>(&image);
            // The seam accepts any component, but only a Graphic can be faded. For others the
            // action gets no tween and still blocks for its duration.
            if (!g) return nullptr;
            engine::Tween t = engine::Tweens::Fade(std::move(owner), *g, alpha, duration);
            return std::make_shared<EngineClownTween>(t);
        },
        [](engine::Owner owner, engine::GameObject& obj, float scale, float duration) -> std::shared_ptr<IClownTween> {
            engine::Tween t = engine::Tweens::Scale(std::move(owner), obj.transform(), scale, duration);
            return std::make_shared<EngineClownTween>(t);
        });
}

}  // namespace Vorelle
