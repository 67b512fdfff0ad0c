#pragma once
// One reward box: it breathes while closed, turns edge-on when a key opens it, shows its card,
// sends its reward event and, when the reward is shown in place, plays the icon burst and shows
// the amount. A box opens once, whatever is tapped afterwards.
#include <functional>
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "cash_screens/rewards/BoxReward_P.h"
#include "cash_screens/wallet/WalletType.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/runtime/Tween.h"

class BoxRewardItem_P : public engine::Component, public PPSDK::IKovPPAdsPlayer {
public:
    static constexpr float kBreathScaleUp = 1.1f;
    static constexpr float kBreathScaleDown = 0.9f;
    static constexpr float kBreathSeconds = 2.0f;
    static constexpr float kFlipSeconds = 0.3f;

    engine::Ref<engine::Image> boxImage;
    engine::Ref<engine::Button> itemBtn;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::GameObject> moneyBg;
    engine::Ref<engine::Text> moneyText;
    std::function<void(const BoxData&)> clickCallback;
    std::function<void()> collectEndCallback;
    BoxData data;
    engine::Ref<BoxReward_P> itemParent;
    WalletType cardType = WalletType::PayPal;
    engine::Tween boxTweener;

    // "$" and the amount with two decimals.
    static std::string MoneyLabel(float value);

    void Awake() override;
    void Start() override;

    void SetScrpitData(const BoxData& box, BoxReward_P* parent);
    void SetClickCallback(std::function<void(const BoxData&)> callback) { clickCallback = std::move(callback); }
    void SetCollectEndCallBack(std::function<void()> callback) { collectEndCallback = std::move(callback); }
    void ClickItem();
    void SendEvent();

    void OnCollectAdFinish(bool) override {}
    void OnNoThanks() override {}
    void ShowNopop(const std::string& currency, float value, std::function<void()> animEndCallback) override;

    // The box has taken its key (its opening started).
    bool opened() const { return opened_; }

private:
    void Breathe(bool up);
    void Flipped();

    bool opened_ = false;
};
