#pragma once
// The PayPal page of the wallet: its button is the PayPal cash's one call to action. Its label
// says what a tap does now (locked with the countdown, "Cash out $X" of the balance it sends, the
// conditions still missing, in review, or the verdict) and a tap does that.
#include "cash_screens/wallet/WalletAction.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class PayPalPage : public engine::Component {
public:
    engine::Ref<engine::Button> activityBtn;
    engine::Ref<engine::Text> activityText;  // optional: the button's label

    void Awake() override;
    void Update() override;
    void OnActivityBtnClick();
    const cash_screens::WalletAction& action() const { return action_; }

private:
    void Refresh();
    cash_screens::WalletFacts facts_;
    cash_screens::WalletAction action_;
};
