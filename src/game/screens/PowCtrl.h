#pragma once
// The energy display: one icon per point, the "next in:" countdown label, and the icon that flies
// from the spent point's slot to a target when a point is paid.
#include <functional>
#include <vector>

#include "framework/scenes/EventLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/runtime/Tween.h"

class TimeMove;

class PowCtrl : public engine::Component {
public:
    static constexpr const char* kPowImage = "Prefabs/PowImage";
    static constexpr float kFlySeconds = 0.5f;

    std::vector<engine::Ref<engine::Image>> PowImages;
    engine::SpritePtr OnPow;
    engine::SpritePtr OffPow;
    engine::Ref<engine::Text> NextInText;
    engine::Ref<TimeMove> sceneTime;
    engine::Vec3 moveTargetPos{};
    std::function<void()> curCallBack;
    engine::Owner curCallBackOwner;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // TimeEvent handler: restart the countdown from the stored state and show the points.
    void UpdateImage(Vorelle::BaseEvent& ev);
    void UpdateImage();
    // The callback belongs to `owner` (a panel passes itself): it is dropped once the owner is gone.
    void SetFlyTarget(engine::Owner owner, engine::Vec3 position, std::function<void()> callback);
    // As above, with the target's world position read when the flight starts (the layout may
    // still move it before then).
    void SetFlyTarget(engine::Owner owner, engine::GameObject* target, std::function<void()> callback);
    // Flies one icon from the slot of the point just spent, then runs the callback. Without an
    // icon to fly the callback runs at once, so the caller never waits for nothing.
    void StartFly();

    // The flying icon while it flies.
    engine::GameObject* flyingIcon() const { return flying_.get(); }

private:
    void RunCallback();
    engine::Ref<engine::GameObject> moveTarget_;
    engine::Ref<engine::GameObject> flying_;
    Vorelle::EventHandler timeHandler_;
    bool registered_ = false;
};
