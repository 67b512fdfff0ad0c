#pragma once
// The withdraw-conditions panel of one store item: a row per condition, and the button that
// submits the "coin" balance once the item can be bought.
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
    static constexpr const char* kWithdrawTip = "Withdraw cash after meeting {0} conditions";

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
    void OnGoToRedeem();
    bool submitting() const { return request_.inFlight(); }

private:
    std::string TipText() const;
    void Submit();
    cashout::CashOutRequest request_;
};
