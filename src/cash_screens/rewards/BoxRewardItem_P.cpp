/*
 * Runs one reward box from closed to opened. The panel hands over data and callbacks; an accepted
 * tap reports to the panel at once, while two chained scale tweens turn the box edge-on, swap its
 * pictures and turn it back. Only the end of the second tween sends the reward event, and
 * ShowNopop then serves a reward that is shown in place.
 */
#include "cash_screens/rewards/BoxRewardItem_P.h"


#include "PPSDK/PPSDKHub.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/rewards/BoxReward_PTween.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "framework/ports/ISpriteManager.h"

std::string BoxRewardItem_P::MoneyLabel(float value) {
    return engine::MoneyDisplay(cash_screens::RewardCents(value));
}

void BoxRewardItem_P::Awake() {
    if (itemBtn) itemBtn->onClick.AddListener(this, [this] { ClickItem(); });
}

void BoxRewardItem_P::Start() {
    if (!opened_) Breathe(true);
}

void BoxRewardItem_P::Breathe(bool up) {
    if (!boxImage) return;
    // Each finished half starts the opposite one, 1.1 then 0.9, so the breathing has no end of its
    // own. boxTweener is replaced each time and thus holds the half that Flipped has to kill.
    boxTweener = engine::Tweens::Scale(this, boxImage->transform(), up ? kBreathScaleUp : kBreathScaleDown, kBreathSeconds)
                     .SetEase(engine::Ease::Linear)
                     .OnComplete([this, up] { Breathe(!up); });
}

void BoxRewardItem_P::SetScrpitData(const BoxData& box, BoxReward_P* parent) {
    data = box;
    itemParent = parent;
    cardType = box.type;
    if (!iconImage) return;
    if (ISpriteManager* sprites = GI::Sprite())
        iconImage->sprite = sprites->GetSprite(cardType == WalletType::PayPal ? "paypalka" : "amazonka");
}

void BoxRewardItem_P::ClickItem() {
    BoxReward_P* panel = itemParent.get();
    // The panel's state is checked before opened_ is set: a box marked as opened cannot be tapped
    // again, even if no key was spent on it.
    if (opened_ || !panel || !panel->canClick || panel->keyCount < 1) return;
    opened_ = true;
    // Only x goes to 0, so the box is edge-on and out of sight when Flipped swaps the pictures.
    engine::Tweens::Scale(this, transform(), engine::Vec3{0, 1, 1}, kFlipSeconds).OnComplete([this] {
        Flipped();
    });
    // Called at the tap and not after the flip, so the key is already taken when the next box is
    // tapped.
    if (clickCallback) clickCallback(data);
}

void BoxRewardItem_P::Flipped() {
    if (iconImage) iconImage->gameObject()->SetActive(true);
    if (boxImage) boxImage->gameObject()->SetActive(false);
    if (itemBtn) itemBtn->interactable = false;
    boxTweener.Kill();
    engine::Tweens::Scale(this, transform(), 1.0f, kFlipSeconds).OnComplete([this] {
        if (moneyBg) moneyBg->SetActive(true);
        SendEvent();
    });
}

void BoxRewardItem_P::SendEvent() {
    if (data.PPEvent.empty()) return;
    std::shared_ptr<PPSDK::IKovPPAds> ads = PPSDK::PPSDKHub::Instance().PPAds;
    if (!ads) {
        engine::Log::Warning("BoxRewardItem_P: no cash facade for \"" + data.PPEvent + "\"");
        return;
    }
    ads->SendEvent(this, this, data.currency, data.PPEvent);
}

void BoxRewardItem_P::ShowNopop(const std::string& currency, float value, std::function<void()> animEndCallback) {
    if (moneyText) moneyText->text = MoneyLabel(value);
    engine::Log::Info("BoxRewardItem_P: box " + std::to_string(data.index) + " shows " + MoneyLabel(value) + " of " +
                      currency);
    // A copy, so the member keeps its callback when this one is moved into the tween.
    std::function<void()> collectEnd = collectEndCallback;
    BoxReward_P* panel = itemParent.get();
    engine::GameObject* burst = panel && panel->animObj ? panel->animObj.Instantiate(panel->gameObject()) : nullptr;
    auto* tween = burst ? burst->GetComponent<BoxReward_PTween>() : nullptr;
    if (!tween) {
        // Nothing to watch: the reward is the player's all the same.
        engine::Log::Warning("BoxRewardItem_P: no icon burst to show the reward; booked at once");
        // A burst without its tween component would never finish, so it is removed and both
        // callbacks run here, booking first.
        if (burst) engine::GameObject::Destroy(burst);
        if (animEndCallback) animEndCallback();
        if (collectEnd) collectEnd();
        return;
    }
    burst->transform().SetPosition(transform().position());
    tween->SetBookCallback(std::move(animEndCallback));
    tween->SetAnimEndCallback(std::move(collectEnd));
    tween->SetItemData(cardType, panel);
}

REGISTER_COMPONENT(BoxRewardItem_P, FIELD(boxImage), FIELD(itemBtn), FIELD(iconImage), FIELD(moneyBg),
                   FIELD(moneyText))
