#include "cash_screens/wallet/PayPalPage.h"

#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Registry.h"

void PayPalPage::Awake() {
    if (activityBtn) activityBtn->onClick.AddListener(this, [this] { OnActivityBtnClick(); });
}

void PayPalPage::OnActivityBtnClick() {
    cash_screens::OpenPanel(cash_screens::RequestPending() ? PPSDK::PPWidgetConfig::PPReviewProgress
                                                           : PPSDK::PPWidgetConfig::PPCashOut);
}

REGISTER_COMPONENT(PayPalPage, FIELD(activityBtn))
