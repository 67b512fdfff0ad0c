#pragma once
// The gift-card page: its button (optional) is the gift cards' one call to action, as the PayPal
// page's is for cash; a tap on "Redeem $X" sends the largest gift card the balance and the counts
// allow, of value X.
#include "cash_screens/cashout/CashOutFlow.h"
#include "cash_screens/wallet/WalletAction.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class AmazonPage : public engine::Component {
public:
    engine::Ref<engine::Button> activityBtn;
    engine::Ref<engine::Text> activityText;

    void Awake() override;
    void Update() override;
    void OnActivityBtnClick();
    const cash_screens::WalletAction& action() const { return action_; }

private:
    void Refresh();
    cash_screens::WalletFacts facts_;
    cash_screens::WalletAction action_;
    cashout::CashOutRequest request_;
};
