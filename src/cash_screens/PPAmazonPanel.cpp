#include "cash_screens/PPAmazonPanel.h"

#include "platform/core/Registry.h"

void PPAmazonPanel::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { Close(); });
}

REGISTER_COMPONENT(PPAmazonPanel, FIELD(CloseBtn))
