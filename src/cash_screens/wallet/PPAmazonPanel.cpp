/*
 * Wires the gift-card wallet panel: one button closes it, one opens the rules, and the balance
 * counter runs from Awake to OnDestroy. A missing button is skipped.
 */
#include "cash_screens/wallet/PPAmazonPanel.h"

#include "PPSDK/PPSDKHub.h"
#include "cash_screens/cashout/RulePanel.h"
#include "platform/core/Registry.h"

void PPAmazonPanel::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { Close(); });
    if (RuleBtn) RuleBtn->onClick.AddListener(this, [] { RulePanel::Open(); });
    counter_.Start(this, balanceText, PPSDK::PPCurrencyCofig::amazon);
}

void PPAmazonPanel::OnDestroy() { counter_.Stop(); }

REGISTER_COMPONENT(PPAmazonPanel, FIELD(CloseBtn), FIELD(RuleBtn), FIELD(balanceText))
