#include "cash_screens/cashout/Cash_P.h"

#include <memory>

#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/cashout/Cond_p.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"

using PPSDK::PPWidgetConfig;

void Cash_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    if (goToRedeemBtn) goToRedeemBtn->onClick.AddListener(this, [this] { OnGoToRedeem(); });
}

std::string Cash_P::TipText() const {
    std::string s = kWithdrawTip;
    s.replace(s.find("{0}"), 3, std::to_string(item.conditions.size()));
    return s;
}

void Cash_P::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    if (const auto* given = std::any_cast<PPSDK::KovItem>(&param)) {
        item = *given;
    } else {
        engine::Log::Warning("Cash_P: opened without a store item");
    }
    for (size_t i = 0; i < item.conditions.size(); ++i) {
        if (!conditonItemObj || !conditonNode) break;
        engine::GameObject* row = conditonItemObj.Instantiate(conditonNode.get());
        if (!row) break;
        if (auto* cond = row->GetComponent<Cond_p>()) cond->SetItemData(static_cast<int>(i), item.conditions[i]);
    }
    if (moneyUnitText) moneyUnitText->text = engine::MoneyDisplay(item.price, "$", engine::MoneyStyle::Short);
    if (withdrawTipText) withdrawTipText->text = TipText();
    if (tipText) tipText->text = TipText();
}

void Cash_P::OnGoToRedeem() {
    if (request_.inFlight()) return;
    PPSDK::IKovPPAds* facade = cashout::Facade();
    if (facade && facade->CanBuy(item)) {
        Submit();
    } else {
        cashout::Toast(TipText());
    }
}

void Cash_P::Submit() {
    request_.Redeem(
        this, [](const std::string&, int64_t) { cashout::OpenPanel(PPWidgetConfig::PPCashOutSuccess); },
        [redeemed = item](const std::string&, int64_t) { cashout::MarkRedeemed(redeemed); });
}

REGISTER_COMPONENT(Cash_P, FIELD(goToRedeemBtn), FIELD(closeBtn), FIELD(conditonNode), FIELD(conditonItemObj),
                   FIELD(withdrawTipText), FIELD(tipText), FIELD(moneyUnitText))
