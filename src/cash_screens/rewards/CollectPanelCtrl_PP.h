#pragma once
// The collect panel the cash facade opens for a reward: it shows the amount, lets the player take
// it (at once, or after a rewarded video when the answer asks for one) or decline it, flies `count`
// icons to the wallet's balance counter and only then books the cash.
//
// The outcome goes to the screen whose event opened the panel, whatever screen sends the next
// event. Every path ends the panel once: a second tap, a second video report or a late report
// after the end changes nothing, and the cash is booked at most once.
#include <any>
#include <functional>
#include <optional>
#include <string>

#include "PPSDK/AdPlayer.h"
#include "PPSDK/IKovPPAds.h"
#include "cash_screens/wallet/WalletType.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "framework/panels/UIMonoBehaviour.h"

namespace engine {
class Button;
class Graphic;
class Text;
}  // namespace engine

class CollectPanelCtrl_PP : public UIMonoBehaviour, public PPSDK::IRewardedAdsPlayer {
public:
    static constexpr const char* kAdEntry = "PPReward";
    static constexpr double kThanksDelay = 2;
    static constexpr double kIconGap = 0.1;
    static constexpr float kIconFlight = 0.4f;

    engine::Ref<engine::Button> collectBtn;
    engine::Ref<engine::Button> noTanksBtn;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::GameObject> adImage;
    engine::Ref<engine::GameObject> flyObj;
    WalletType walletType = WalletType::PayPal;
    std::function<void()> closeCallback;
    std::optional<PPSDK::CanShowResult> result;
    int32_t count = 10;
    bool isClose = false;
    engine::Ref<engine::GameObject> BtnFPX;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The facade's CollectPanelParam (answer, sender, booking) or a bare CanShowResult.
    void Init(const std::any& param) override;

    void SetCloseCallback(std::function<void()> callback) { closeCallback = std::move(callback); }
    // Who hears the outcome (the facade hands it over in Init).
    void SetPlayer(PPSDK::RewardSender p) { player = std::move(p); }
    const PPSDK::RewardSender& Player() const { return player; }

    void ClickCollect();
    void ClickThanks();

    // Rewarded video (only the one this panel asked for counts, and only its first outcome).
    void onRewardedVideoAdPlayStart(const std::string& unitId) override;
    void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                   const std::string& message) override;
    void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward) override;
    void onRewardedVideoAdPlayClicked(const std::string& unitId) override;

    void CollectAndClose(bool isReward);
    void ShowPPTween();
    void DelayCallTween(int32_t index);
    void MoveTweenOver(int32_t index, engine::GameObject* icon);

    // The panel waits for the video it asked for.
    bool waitingForVideo() const { return waitingVideo_; }
    // The icons are on their way (the cash follows the last one).
    bool flying() const { return flying_; }

private:
    engine::Routine ShowThanksLater();
    // Ends the panel without cash; tells the player OnCollectAdFinish(false) when `tell`.
    void EndWithoutCash(bool tell);
    bool Ended() const { return isClose || ended_; }

    PPSDK::RewardSender player;
    bool collecting_ = false;    // collect was tapped: a second tap does nothing
    bool waitingVideo_ = false;  // the video this panel asked for has not reported yet
    bool flying_ = false;
    bool ended_ = false;         // the outcome was told; nothing is told or booked again
};
