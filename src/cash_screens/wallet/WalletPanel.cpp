/*
 * Wires the wallet panel's close and rule buttons where they are bound, and runs a WalletCounter
 * on the coin balance from Awake until OnDestroy.
 */
#include "cash_screens/wallet/WalletPanel.h"

#include "PPSDK/PPSDKHub.h"
#include "cash_screens/cashout/RulePanel.h"
#include "platform/core/Registry.h"

void WalletPanel::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    if (ruleBtn) ruleBtn->onClick.AddListener(this, [] { RulePanel::Open(); });
    counter_.Start(this, balanceText, PPSDK::PPCurrencyCofig::coin);
}

void WalletPanel::OnDestroy() { counter_.Stop(); }

REGISTER_COMPONENT(WalletPanel, FIELD(closeBtn), FIELD(ruleBtn), FIELD(balanceText))
