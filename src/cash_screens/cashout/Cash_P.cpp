/*
 * Shows what one store item asks for and lets the player redeem it. Init copies the item from the
 * open parameter, then adds a balance row and one row per condition. Update rechecks CanRedeem so
 * the button follows the balance and counts, and a tap leads to CashOutRequest::Redeem or to a
 * toast.
 */
#include "cash_screens/cashout/Cash_P.h"

#include <memory>

#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/cashout/Cond_p.h"
#include "cash_screens/wallet/WalletAction.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"

using PPSDK::PPWidgetConfig;

void Cash_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    if (goToRedeemBtn) goToRedeemBtn->onClick.AddListener(this, [this] { OnGoToRedeem(); });
}

// The balance row counts as one: an item with two conditions gives 3, the number the tip names.
size_t Cash_P::RowCount() const { return 1 + item.conditions.size(); }

std::string Cash_P::TipText() const {
    std::string s = kWithdrawTip;
    // Needs {0} in kWithdrawTip: without it find returns npos and replace throws.
    s.replace(s.find("{0}"), 3, cash_screens::ConditionCount(RowCount()));
    return s;
}

void Cash_P::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    if (const auto* given = std::any_cast<PPSDK::KovItem>(&param)) {
        // Must come before the rows and texts below, which all read item.
        item = *given;
    } else {
        engine::Log::Warning("Cash_P: opened without a store item");
    }
    auto addRow = [this]() -> Cond_p* {
        if (!conditonItemObj || !conditonNode) return nullptr;
        engine::GameObject* row = conditonItemObj.Instantiate(conditonNode.get());
        return row ? row->GetComponent<Cond_p>() : nullptr;
    };
    // The value first: below it nothing else matters.
    if (Cond_p* balance = addRow()) {
        PPSDK::IKovPPAds* facade = cashout::Facade();
        balance->SetBalanceData(facade ? facade->GetCashCents(item.currency) : engine::Cents(), item.price);
    }
    // The index counts conditions only; the balance row does not shift it.
    for (size_t i = 0; i < item.conditions.size(); ++i)
        if (Cond_p* cond = addRow()) cond->SetItemData(static_cast<int>(i), item.conditions[i]);
    if (moneyUnitText) moneyUnitText->text = engine::MoneyDisplay(item.price, "$", engine::MoneyStyle::Short);
    if (withdrawTipText) withdrawTipText->text = TipText();
    if (tipText) tipText->text = TipText();
    RefreshRedeem();
}

bool Cash_P::CanRedeem() const {
    PPSDK::IKovPPAds* facade = cashout::Facade();
    return facade && facade->CanBuy(item) && !request_.inFlight();
}

// Bookings and counts may change while the panel is open; the button follows them.
void Cash_P::Update() { RefreshRedeem(); }

void Cash_P::RefreshRedeem() {
    if (goToRedeemBtn) cash_screens::ShowInteractable(*goToRedeemBtn, CanRedeem());
}

void Cash_P::OnGoToRedeem() {
    // CanRedeem is also false during a request, so without this check the tap would show the
    // conditions tip.
    if (request_.inFlight()) return;
    if (CanRedeem()) {
        Submit();
    } else {
        cashout::Toast(TipText());
    }
}

void Cash_P::Submit() {
    // The success panel opens only while this panel lives. The second callback captures a copy of
    // the item and not this, because the mark must be stored even after the panel is gone.
    request_.Redeem(
        this, item, [](const std::string&, int64_t) { cashout::OpenPanel(PPWidgetConfig::PPCashOutSuccess); },
        [redeemed = item](const std::string&, int64_t) { cashout::MarkRedeemed(redeemed); });
}

REGISTER_COMPONENT(Cash_P, FIELD(goToRedeemBtn), FIELD(closeBtn), FIELD(conditonNode), FIELD(conditonItemObj),
                   FIELD(withdrawTipText), FIELD(tipText), FIELD(moneyUnitText))
