/*
 * Wires the close button, when there is one, to Close.
 */
#include "cash_screens/WalletPanel.h"

#include "platform/core/Registry.h"

void WalletPanel::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
}

REGISTER_COMPONENT(WalletPanel, FIELD(closeBtn))
