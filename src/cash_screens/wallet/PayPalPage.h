#pragma once
// The PayPal page of the wallet: its button leads to the cash-out panel, or to the review of the
// request that is on its way.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"

class PayPalPage : public engine::Component {
public:
    engine::Ref<engine::Button> activityBtn;

    void Awake() override;
    void OnActivityBtnClick();
};
