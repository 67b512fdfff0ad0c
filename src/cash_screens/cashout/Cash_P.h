#pragma once
// The withdraw-conditions panel of one store item: the balance against its value and a row per
// condition; the button, disabled until every row is met, sends that item.
#include <string>

#include "cash_screens/cashout/CashOutFlow.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/resources/TemplateRef.h"
#include "platform/ui/widgets/Text.h"
#include "PPSDK/IKovPPAds.h"
#include "framework/panels/UIMonoBehaviour.h"

class Cash_P : public UIMonoBehaviour {
public:
    // {0}: "1 condition", "3 conditions" (the balance row counts).
    static constexpr const char* kWithdrawTip = "Withdraw cash after meeting {0}";

    engine::Ref<engine::Button> goToRedeemBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> conditonNode;
    engine::TemplateRef conditonItemObj;  // the row template
    engine::Ref<engine::Text> withdrawTipText;
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Text> moneyUnitText;
    PPSDK::KovItem item;

    void Awake() override;
    void Init(const std::any& param) override;
    void Update() override;
    void OnGoToRedeem();
    // Rows shown: the balance against the value, then one per condition.
    size_t RowCount() const;
    bool submitting() const { return request_.inFlight(); }

private:
    std::string TipText() const;
    // Every row is met and nothing is on its way: the only state the Redeem button works in.
    bool CanRedeem() const;
    void RefreshRedeem();
    void Submit();
    cashout::CashOutRequest request_;
};
