#pragma once
// The burst of small card icons that fly from an opened box to the panel's PayPal or gift-card
// counter. The last icon's arrival ends the burst. The amount is booked exactly once: when the
// burst ends, or when it is destroyed before it could end (the player left while it flew), then
// without the end callback.
#include <functional>
#include <vector>

#include "cash_screens/wallet/WalletType.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/ui/runtime/Tween.h"

class BoxReward_P;

class BoxReward_PTween : public engine::Component {
public:
    static constexpr float kFirstIcon = 0.2f;
    static constexpr float kIconInterval = 0.1f;
    static constexpr float kShowBeforeFlight = 0.3f;
    static constexpr float kFlight = 0.3f;
    static constexpr const char* kIconPrefix = "clip_";

    std::function<void()> animEndCallback;
    WalletType cardType = WalletType::PayPal;
    engine::Ref<BoxReward_P> parentScript;
    int32_t count = 0;
    std::vector<engine::CoroutineHandle> delays;
    std::vector<engine::Tween> tweeners;

    void Awake() override;
    void OnDestroy() override;

    void SetItemData(WalletType type, BoxReward_P* parent);
    void SetAnimEndCallback(std::function<void()> callback) { animEndCallback = std::move(callback); }
    // The booking of the amount shown; runs once, before the end callback.
    void SetBookCallback(std::function<void()> callback) { book_ = std::move(callback); }

    bool ended() const { return ended_; }

private:
    void StartTween(const engine::Ref<engine::GameObject>& icon);
    void OnStartFlyTween(const engine::Ref<engine::GameObject>& icon);
    void Book();

    std::function<void()> book_;
    bool booked_ = false;
    bool ended_ = false;
};
