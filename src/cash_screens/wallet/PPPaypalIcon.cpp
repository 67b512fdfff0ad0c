/*
 * Shows the coin balance through a WalletCounter that runs from Awake to OnDestroy, and chooses
 * which panel a tap opens.
 */
#include "cash_screens/wallet/PPPaypalIcon.h"

#include <string>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "platform/core/Registry.h"

using PPSDK::PPWidgetConfig;

void PPPaypalIcon::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener(this, [this] { OnIconBtnClick(); });
    counter_.Start(this, amountText, PPSDK::PPCurrencyCofig::coin);
}

void PPPaypalIcon::OnDestroy() { counter_.Stop(); }

void PPPaypalIcon::OnIconBtnClick() {
    // Tested before the countdown, so a reached target or a pending request opens the wallet even
    // while time is left.
    if (cash_screens::TargetReached() || cash_screens::RequestPending()) {
        cash_screens::OpenPanel(PPWidgetConfig::PPWalletPanel);
    } else if (GetCutDownTime::LeftSeconds() <= 0) {
        // LeftSeconds is also 0 when no countdown is live, so that case lands here too. An unset
        // `walletObj` falls back to the standard wallet panel.
        cash_screens::OpenPanel(walletObj ? walletObj.path : std::string(PPWidgetConfig::PPWalletPanel));
    } else {
        cash_screens::OpenPanel(PPWidgetConfig::PPTipCash);
    }
}

REGISTER_COMPONENT(PPPaypalIcon, FIELD(walletObj), FIELD(amountText))
