#pragma once
// The gift-card balance counter, a button in the top bars, named "PPAmazonIcon" for the collect
// panel's fly-in. It starts the wallet countdown's clock when nothing has yet, and opens the
// gift-card wallet.
#include "cash_screens/wallet/WalletCounter.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Text.h"

class PPAmazonIcon : public engine::Component {
public:
    static constexpr const char* kObjectName = "PPAmazonIcon";

    // The balance label (optional).
    engine::Ref<engine::Text> amountText;

    void Awake() override;
    void OnDestroy() override;
    void OnIconBtnClick();

private:
    cash_screens::WalletCounter counter_;
};
