#include "cash_screens/wallet/PayPalPage.h"

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Registry.h"

using cash_screens::WalletCta;
using PPSDK::PPWidgetConfig;

void PayPalPage::Awake() {
    if (activityBtn) activityBtn->onClick.AddListener(this, [this] { OnActivityBtnClick(); });
    Refresh();
}

// Every frame: the countdown ticks and bookings or answers may change the state.
void PayPalPage::Update() { Refresh(); }

void PayPalPage::Refresh() {
    facts_ = cash_screens::ReadWalletFacts(PPSDK::PPCurrencyCofig::coin);
    action_ = cash_screens::DecideWalletAction(facts_);
    if (activityText && activityText->text != action_.label) activityText->text = action_.label;
    if (activityBtn) cash_screens::ShowInteractable(*activityBtn, action_.interactable, activityText.get());
}

void PayPalPage::OnActivityBtnClick() {
    Refresh();
    switch (action_.state) {
        case WalletCta::CashOut:
            cash_screens::OpenPanel(PPWidgetConfig::PPCashOut);
            break;
        case WalletCta::Verdict:
            // Seen on the review panel; the button goes on to the next cash-out.
            cash_screens::MarkVerdictSeen(facts_);
            cash_screens::OpenPanel(PPWidgetConfig::PPReviewProgress);
            break;
        case WalletCta::InReview:
            cash_screens::OpenPanel(PPWidgetConfig::PPReviewProgress);
            break;
        case WalletCta::NeedsBalance:
        case WalletCta::NeedsConditions:
            // What the whole balance still lacks, as the first item's conditions panel lists it.
            if (auto first = cash_screens::CashOutTarget()) cash_screens::OpenPanel(PPWidgetConfig::PPCashConditon, *first);
            break;
        case WalletCta::Locked:
            cash_screens::Toast("later please");
            break;
    }
}

REGISTER_COMPONENT(PayPalPage, FIELD(activityBtn), FIELD(activityText))
