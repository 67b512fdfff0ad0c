/*
 * Drives one gift-card row. Awake takes the card at `index` from the amazon list and prints its
 * price. Update then polls each frame, disabling the button while a request is open and writing
 * the countdown into the description. A tap is sorted into locked wallet, affordable card or unmet
 * conditions; the affordable case goes on to Redeem, which AmazonPage also calls with a request of
 * its own.
 */
#include "cash_screens/wallet/AmazonItem.h"

#include <memory>

#include "PPSDK/CashItems.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "cash_screens/wallet/WalletAction.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

using PPSDK::PPWidgetConfig;

void AmazonItem::Awake() {
    if (redeemBtn) redeemBtn->onClick.AddListener(this, [this] { OnRedeemBtnClick(); });
    // Saved before Update can overwrite the label, so the template's wording can be put back when
    // the lock ends.
    if (descText) descTemplateText_ = descText->text;
    const auto list = cash_screens::Items(PPSDK::PPCurrencyCofig::amazon);
    if (!list) return;
    // With no list or an index outside it, `item` stays empty and a tap does nothing, though
    // Update still runs.
    if (index < 0 || static_cast<size_t>(index) >= list->size()) {
        engine::Log::Warning("设置的金额不存在");
        return;
    }
    item = (*list)[static_cast<size_t>(index)];
    if (moneyUnitText) moneyUnitText->text = engine::MoneyDisplay(item->price, "$ ", engine::MoneyStyle::Short);
    RefreshLook();
}

bool AmazonItem::Waiting() const {
    // The second test also covers requests this row did not send, such as one from the page's
    // button.
    return request_.inFlight() || cash_screens::CashOut(PPSDK::PPCurrencyCofig::amazon).Open();
}

// While a gift card is on its way or under review a tap could send nothing: the row says so.
void AmazonItem::RefreshLook() {
    if (!redeemBtn) return;
    const bool active = !Waiting();
    // `lookShown_` forces the first pass: a button whose flag already matches would otherwise
    // never be given its look.
    if (redeemBtn->interactable != active || !lookShown_) {
        cash_screens::ShowInteractable(*redeemBtn, active);
        lookShown_ = true;
    }
}

void AmazonItem::Update() {
    RefreshLook();
    // At 0 seconds the countdown runs for one more tick, and "Collect to all" is written then. The
    // next tick makes it -1 and ends it, so this returns early and that text stays.
    if (index > 0 || !descText || !GetCutDownTime::Running()) return;
    const int left = GetCutDownTime::LeftSeconds();
    if (left > 0 && !cash_screens::WalletLocked(PPSDK::PPCurrencyCofig::amazon)) {
        // Reaching the first gift card's value lifts the lock before the countdown ends.
        if (descText->text != descTemplateText_) descText->text = descTemplateText_;
        return;
    }
    descText->text = left <= 0 ? "Collect to all" : cash_screens::CountdownText(left, kCountdownFormat);
}

void AmazonItem::OnRedeemBtnClick() {
    if (!item) return;
    // The lock is tested before the price, so even an affordable card waits for it.
    if (cash_screens::WalletLocked(PPSDK::PPCurrencyCofig::amazon)) {
        cash_screens::Toast("later please");
    } else if (PPSDK::CashItems::CanBuy(*item)) {
        CashOutReview();
    } else {
        cash_screens::OpenPanel(PPWidgetConfig::PPCashConditoAmazon, *item);
    }
}

void AmazonItem::CashOutReview() {
    if (item) Redeem(request_, this, *item);
}

void AmazonItem::Redeem(cashout::CashOutRequest& request, const engine::Component* owner, const PPSDK::KovItem& card) {
    // Neither callback captures the row or the page, so they need nothing from an owner that may
    // be gone when the answer comes.
    request.Redeem(
        owner, card, [](const std::string&, int64_t) { cashout::Toast("Submit success"); },
        [](const std::string&, int64_t) {
            if (Vorelle::IEventOperation* scene = GI::EventCtrl())
                scene->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>(PPSDK::PPCurrencyCofig::amazon));
        });
}

REGISTER_COMPONENT(AmazonItem, FIELD(redeemBtn), FIELD(moneyUnitText), FIELD(descText), FIELD(index))
