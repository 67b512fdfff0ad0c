#pragma once
// A wallet panel: its pages and items are laid out in its template; the close button closes it,
// the balance label (optional) shows the wallet's balance.
#include "cash_screens/wallet/WalletCounter.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class PPAmazonPanel : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> RuleBtn;  // "?": the cash rules
    engine::Ref<engine::Text> balanceText;

    void Awake() override;
    void OnDestroy() override;

private:
    cash_screens::WalletCounter counter_;
};
