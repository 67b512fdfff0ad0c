/*
 * Gives both buttons the same action, Close; either may be absent.
 */
#include "cash_screens/cashout/CashSuccess_P.h"

#include "platform/core/Registry.h"

void CashSuccess_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    if (okBtn) okBtn->onClick.AddListener(this, [this] { Close(); });
}

REGISTER_COMPONENT(CashSuccess_P, FIELD(closeBtn), FIELD(okBtn))
