#include "cash_screens/wallet/WalletPanel.h"

#include "PPSDK/PPSDKHub.h"
#include "platform/core/Registry.h"

void WalletPanel::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    counter_.Start(this, balanceText, PPSDK::PPCurrencyCofig::coin);
}

void WalletPanel::OnDestroy() { counter_.Stop(); }

REGISTER_COMPONENT(WalletPanel, FIELD(closeBtn), FIELD(balanceText))
