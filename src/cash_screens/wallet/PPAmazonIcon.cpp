/*
 * Shows the gift-card balance through a WalletCounter that runs from Awake to OnDestroy, and opens
 * the gift-card panel on a tap. Awake also sees to it that a wallet start time gets stored, asking
 * the server for the time when there is none.
 */
#include "cash_screens/wallet/PPAmazonIcon.h"

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/ui/widgets/Button.h"

using PPSDK::PPWidgetConfig;

void PPAmazonIcon::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener(this, [this] { OnIconBtnClick(); });
    counter_.Start(this, amountText, PPSDK::PPCurrencyCofig::amazon);
    // The stored start is tested twice. Here it spares a needless server request; the callback
    // tests again because the answer comes later, when the countdown may already have written its
    // own start.
    if (engine::Settings::GetString(PPWidgetConfig::startWalletDateKey).empty()) {
        StartCoroutine(PPSDK::PPUtility::GetSeverTime([](PPSDK::PPUtility::TimePoint now) {
            // A running countdown stores its own start and opens the first tip with it; a start
            // stored meanwhile stays.
            if (GetCutDownTime* countdown = GetCutDownTime::Instance(); countdown && countdown->StartsTheWallet()) return;
            if (engine::Settings::GetString(PPWidgetConfig::startWalletDateKey).empty())
                engine::Settings::SetString(PPWidgetConfig::startWalletDateKey, UtcDateTime::FromTimePoint(now).ToString());
        }));
    }
}

void PPAmazonIcon::OnDestroy() { counter_.Stop(); }

void PPAmazonIcon::OnIconBtnClick() { cash_screens::OpenPanel(PPWidgetConfig::PPAmazonPanel); }

REGISTER_COMPONENT(PPAmazonIcon, FIELD(amountText))
