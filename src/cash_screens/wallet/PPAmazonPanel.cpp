#include "cash_screens/wallet/PPAmazonPanel.h"

#include "PPSDK/PPSDKHub.h"
#include "platform/core/Registry.h"

void PPAmazonPanel::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { Close(); });
    counter_.Start(this, balanceText, PPSDK::PPCurrencyCofig::amazon);
}

void PPAmazonPanel::OnDestroy() { counter_.Stop(); }

REGISTER_COMPONENT(PPAmazonPanel, FIELD(CloseBtn), FIELD(balanceText))
