#pragma once
// The PayPal balance counter, a button in the top bars. Its object is named "PPPaypalIcon": the
// collect panel's cards fly to it. A tap opens the wallet once the cash-out target is reached or
// a request is on its way, `walletObj` once the wallet countdown is over, else the tip panel.
#include "cash_screens/wallet/WalletCounter.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/resources/TemplateRef.h"
#include "platform/ui/widgets/Text.h"

class PPPaypalIcon : public engine::Component {
public:
    static constexpr const char* kObjectName = "PPPaypalIcon";

    engine::TemplateRef walletObj;
    // The balance label (optional).
    engine::Ref<engine::Text> amountText;

    void Awake() override;
    void OnDestroy() override;
    void OnIconBtnClick();

private:
    cash_screens::WalletCounter counter_;
};
