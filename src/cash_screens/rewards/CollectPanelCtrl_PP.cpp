/*
 * Runs a reward panel from opening to a single outcome. Init takes over the answer, the sender and
 * the booking, Start writes the amount, and ClickCollect leads to ShowPPTween either directly or
 * by way of a rewarded video. The icons then fly, and CollectAndClose tells the sender, runs the
 * booking and closes; ClickThanks and EndWithoutCash are the exits that book nothing. These steps
 * share the flags collecting_, waitingVideo_, flying_ and ended_, which turn away late or repeated
 * callbacks. Init has to run before Start, since the amount shown comes from result.
 */
#include "cash_screens/rewards/CollectPanelCtrl_PP.h"

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PlayADs.h"
#include "cash_screens/CashScreenKit.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/net/NumberText.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/runtime/Tween.h"
#include "framework/ports/IUIManager.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetShown(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}

}  // namespace

void CollectPanelCtrl_PP::Awake() {
    SetShown(flyObj, false);
    if (collectBtn) collectBtn->onClick.AddListener(this, [this] { ClickCollect(); });
    if (noTanksBtn) noTanksBtn->onClick.AddListener(this, [this] { ClickThanks(); });
    SetShown(noTanksBtn, false);
    StartCoroutine(ShowThanksLater());
}

engine::Routine CollectPanelCtrl_PP::ShowThanksLater() {
    co_await engine::WaitSeconds(kThanksDelay);
    // The panel may have been closed during the wait, in which case the button stays hidden.
    if (!isClose) SetShown(noTanksBtn, true);
}

void CollectPanelCtrl_PP::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, so the
    // types can be tried in turn. The match is exact: a derived or converted type is not
    // recognised.
    if (const auto* given = std::any_cast<PPSDK::CollectPanelParam>(&param)) {
        result = given->result;
        player = given->player;
        closeCallback = given->collect;
    } else if (const auto* answer = std::any_cast<PPSDK::CanShowResult>(&param)) {
        // A bare answer brings no sender or booking, so whatever SetPlayer and SetCloseCallback
        // stored before stays in force.
        result = *answer;
    } else {
        engine::Log::Warning("CollectPanelCtrl_PP: opened without the facade's answer; it shows nothing and collects nothing");
        result.reset();
    }
    // The video mark is shown only when the reward has to be earned by watching.
    if (result) SetShown(adImage, result->pickCondition != PPSDK::PickCondition::direct);
}

void CollectPanelCtrl_PP::Start() {
    if (result && moneyText) moneyText->text = engine::MoneyDisplay(cash_screens::RewardCents(result->value));
}

void CollectPanelCtrl_PP::OnDestroy() {
    // Gone while the icons flew (the scene was left): what the player collected is still booked,
    // once, but nobody is told.
    if (flying_ && !ended_) {
        // Set before the booking runs, so a kill of the last icon's tween during teardown finds
        // CollectAndClose already shut.
        ended_ = true;
        if (closeCallback) closeCallback();
    }
    // A video report after the panel went must not reach it.
    if (PPSDK::PPSDKHub::Exists())
        if (auto& ads = PPSDK::PPSDKHub::Instance().rewordAds) ads->Forget(this);
}

void CollectPanelCtrl_PP::ClickCollect() {
    if (!result) {
        engine::Log::Warning("CollectPanelCtrl_PP: collect without an answer; nothing to collect");
        return;
    }
    if (collecting_ || Ended()) return;
    // Nothing in this class resets the flag: from here on the decline button is dead too, and the
    // panel can't be declined while a video or the icons are running.
    collecting_ = true;
    if (collectBtn) collectBtn->interactable = false;
    if (noTanksBtn) noTanksBtn->interactable = false;
    SetShown(BtnFPX, false);

    if (result->pickCondition == PPSDK::PickCondition::direct) {
        ShowPPTween();
        return;
    }
    PPSDK::OroLumenRewardAds* ads = PPSDK::PPSDKHub::Instance().rewordAds.get();
    if (ads && ads->HasReward()) {
        // Raised before the call, so that a report arriving while ShowReward is still running is
        // accepted.
        waitingVideo_ = true;
        ads->ShowReward(this, kAdEntry);
        return;
    }
    if (IUIManager* ui = GI::UIMgr()) ui->Alert("no ads");
    if (PPSDK::PlayADs* controller = PPSDK::PlayADs::Find()) controller->IsTimeToAction();
    // The sender waits for an outcome too (a box panel would sit under its mask otherwise).
    EndWithoutCash(true);
}

void CollectPanelCtrl_PP::ClickThanks() {
    // A decline reaches the sender as OnNoThanks, not as a failed collect, and closeCallback is
    // left alone.
    if (collecting_ || Ended()) return;
    engine::Log::Info("-------ClickThanks-------");
    ended_ = true;
    if (PPSDK::IKovPPAdsPlayer* p = player.get()) p->OnNoThanks();
    isClose = true;
    Close();
}

// Not running closeCallback is what keeps the amount unbooked on this path; the sender only hears
// false.
void CollectPanelCtrl_PP::EndWithoutCash(bool tell) {
    if (Ended()) return;
    ended_ = true;
    if (tell)
        if (PPSDK::IKovPPAdsPlayer* p = player.get()) p->OnCollectAdFinish(false);
    isClose = true;
    Close();
}

void CollectPanelCtrl_PP::onRewardedVideoAdPlayStart(const std::string&) {}
void CollectPanelCtrl_PP::onRewardedVideoAdPlayClicked(const std::string&) {}

void CollectPanelCtrl_PP::onRewardedVideoAdPlayFail(const std::string&, const std::string& code,
                                                    const std::string& message) {
    if (!waitingVideo_) return;
    // Lowered first, so a close report that follows the failure is ignored and can't start the
    // icons.
    waitingVideo_ = false;
    engine::Log::Warning("CollectPanelCtrl_PP: the video failed (" + code + (message.empty() ? "" : " " + message) +
                         "); nothing is collected");
    EndWithoutCash(true);
}

void CollectPanelCtrl_PP::onRewardedVideoAdPlayClosed(const std::string&, bool isReward) {
    // A second close of the same video finds the panel no longer waiting.
    if (!waitingVideo_) return;
    waitingVideo_ = false;
    if (isReward) ShowPPTween();
    else EndWithoutCash(true);
}

void CollectPanelCtrl_PP::ShowPPTween() {
    if (flying_ || Ended()) return;
    flying_ = true;
    // With no icons to fly there is no last icon to wait for, so the cash is booked at once.
    if (count <= 0 || !flyObj) {
        CollectAndClose(true);
        return;
    }
    // With 10 icons the last starts at 0.1 * 9 = 0.9 s and lands 0.4 s later, so the booking comes
    // about 1.3 s after this point.
    for (int32_t i = 0; i < count; ++i) Delay(kIconGap * i, [this, i] { DelayCallTween(i); });
}

// Only the icon with index count - 1 carries the outcome. If an earlier clone fails, just that
// icon is lost; if the last one fails, the cash is collected right away.
void CollectPanelCtrl_PP::DelayCallTween(int32_t index) {
    const bool last = index == count - 1;
    engine::GameObject* icon = flyObj ? engine::Clone(flyObj.get(), flyObj->parent()) : nullptr;
    if (!icon) {
        if (last) CollectAndClose(true);
        return;
    }
    icon->SetActive(true);
    engine::GameObject* counter = engine::GameObject::Find(CounterNameOf(walletType));
    // Without a counter in the scene the icon flies to the origin, and its completion still ends
    // the panel.
    const engine::Vec3 to = counter ? counter->transform().position() : engine::Vec3{};
    engine::Ref<engine::GameObject> flying(icon);
    engine::Tween t = engine::Tweens::Move(this, icon->transform(), to, kIconFlight)
                          .SetEase(engine::Ease::Linear)
                          .OnComplete([this, index, flying] { MoveTweenOver(index, flying.get()); });
    // Should the last icon die on its way, the cash still follows it.
    if (last) t.OnKill([this] { CollectAndClose(true); });
}

void CollectPanelCtrl_PP::MoveTweenOver(int32_t index, engine::GameObject* icon) {
    if (icon) engine::GameObject::Destroy(icon);
    if (index == count - 1) CollectAndClose(true);
}

void CollectPanelCtrl_PP::CollectAndClose(bool isReward) {
    // The last icon's tween can lead here from its completion and from its kill. The first call
    // passes and later ones stop here, so the booking runs once.
    if (ended_) return;
    ended_ = true;
    if (PPSDK::IKovPPAdsPlayer* p = player.get()) p->OnCollectAdFinish(isReward);
    if (closeCallback) {
        engine::Log::Info("CollectPanelCtrl_PP: collected " + engine::FloatToText(result ? result->value : 0) + " " +
                          (result ? result->currency : std::string("?")));
        closeCallback();
    } else {
        engine::Log::Warning("CollectPanelCtrl_PP: no booking was handed over; the amount is not booked");
    }
    isClose = true;
    Close();
}

REGISTER_COMPONENT(CollectPanelCtrl_PP, FIELD(collectBtn), FIELD(noTanksBtn), FIELD(moneyText), FIELD(adImage),
                   FIELD(flyObj), FIELD(walletType), FIELD(count), FIELD(BtnFPX))
