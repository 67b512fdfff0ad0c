/*
 * Drives one PayPal cash row. Awake takes the item at `index` from the coin list, looks up whether
 * it was redeemed before and prints its price; Update keeps the tip in step with the lock and the
 * conditions. A tap ends in a toast, a request or the conditions panel, and an accepted request
 * opens the success panel and marks the item redeemed.
 */
#include "cash_screens/wallet/PayPalItem.h"

#include <memory>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/CashItems.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "cash_screens/wallet/WalletAction.h"
#include "framework/boot/GI.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"

using PPSDK::PPWidgetConfig;

void PayPalItem::Awake() {
    // Hidden before the early returns below, so a row without an item does not show the completed
    // mark.
    if (completeImage) completeImage->gameObject()->SetActive(false);
    if (redeemBtn) redeemBtn->onClick.AddListener(this, [this] { OnRedeenBtnClick(); });
    const auto list = cash_screens::Items(PPSDK::PPCurrencyCofig::coin);
    if (!list) return;
    if (index < 0 || static_cast<size_t>(index) >= list->size()) {
        engine::Log::Warning("设置的金额不存在");
        return;
    }
    item = (*list)[static_cast<size_t>(index)];
    // The mark is looked up by the item's name, not its index, so it still fits when the list
    // changes order. Text of whatever content counts as redeemed; empty means not yet.
    overStr = engine::Settings::GetString(cashout::RedeemedKey(item->name));
    if (!overStr.empty()) {
        if (completeImage) completeImage->gameObject()->SetActive(true);
        if (redeemBtn) redeemBtn->interactable = false;
    }
    if (moneyUnitText) moneyUnitText->text = engine::MoneyDisplay(item->price, "$", engine::MoneyStyle::Short);
    RefreshTip();
}

// The countdown of the lock ticks, and bookings change what the item still needs.
void PayPalItem::Update() { RefreshTip(); }

std::string PayPalItem::TipFor(const cash_screens::WalletFacts& facts) const {
    if (!item) return "";
    // The lock comes first: while it holds, the tip tells of it and not of the conditions.
    if (cash_screens::WalletLocked(facts)) return cash_screens::LockText(facts);
    const std::string value = engine::MoneyDisplay(item->price, "", engine::MoneyStyle::Short);
    // Counts the conditions still below their required value; reaching it exactly is enough. With
    // 10 and 5 required and 10 and 3 reached, one is unmet. At 0 the tip names just the amount.
    size_t unmet = 0;
    if (PPSDK::IKovPPAds* facade = cash_screens::Facade())
        for (const auto& c : item->conditions)
            if (facade->GetNowValue(c) < c.value) ++unmet;
    if (unmet > 0) return Vorelle::Utility::String::Format(kConditionsTipFormat, value, cash_screens::ConditionCount(unmet));
    return Vorelle::Utility::String::Format(kTipFormat, value);
}

void PayPalItem::RefreshTip() {
    if (!isRefreshTiptext || !tipText || !item) return;
    // Worked out afresh each frame, but the label is written when the text differs, not every
    // time.
    std::string tip = TipFor(cash_screens::ReadWalletFacts(PPSDK::PPCurrencyCofig::coin));
    if (tipText->text != tip) tipText->text = std::move(tip);
}

void PayPalItem::OnRedeenBtnClick() {
    if (!item) return;
    // A pending request skips the "later please" answer even while the wallet is locked; CanBuy
    // then decides between a request and the conditions panel.
    if (!cash_screens::RequestPending() && cash_screens::WalletLocked(PPSDK::PPCurrencyCofig::coin)) {
        cash_screens::Toast("later please");
    } else if (PPSDK::CashItems::CanBuy(*item)) {
        CashOutReview();
    } else {
        cash_screens::OpenPanel(PPWidgetConfig::PPCashConditon, *item);
    }
}

void PayPalItem::CashOutReview() {
    // The acceptance callback below holds its own copy of the item, so marking it does not depend
    // on this row still existing.
    if (!item) return;
    // The mark is the request's: stored on an acceptance even when the wallet is closed by then.
    request_.Redeem(
        this, *item, [](const std::string&, int64_t) { cashout::OpenPanel(PPWidgetConfig::PPCashOutSuccess); },
        [redeemed = *item](const std::string&, int64_t) { cashout::MarkRedeemed(redeemed); });
}

REGISTER_COMPONENT(PayPalItem, FIELD(redeemBtn), FIELD(moneyUnitText), FIELD(tipText), FIELD(completeImage),
                   FIELD(isRefreshTiptext), FIELD(index))
