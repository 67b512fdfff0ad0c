/*
 * Runs the page's single button from a state worked out afresh every frame. Refresh reads the
 * wallet facts, lets DecideWalletAction turn them into a state, a label and perhaps a card, and
 * shows the result. A tap refreshes once more and switches on that state, sending a card through
 * AmazonItem::Redeem with the page's own request.
 */
#include "cash_screens/wallet/AmazonPage.h"

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/AmazonItem.h"
#include "platform/core/Registry.h"

using cash_screens::WalletCta;

void AmazonPage::Awake() {
    if (activityBtn) activityBtn->onClick.AddListener(this, [this] { OnActivityBtnClick(); });
    Refresh();
}

// Every frame: the countdown ticks and bookings or answers may change the state.
void AmazonPage::Update() { Refresh(); }

void AmazonPage::Refresh() {
    // With neither widget set no facts are read, and `action_` keeps its default value.
    if (!activityBtn && !activityText) return;
    facts_ = cash_screens::ReadWalletFacts(PPSDK::PPCurrencyCofig::amazon);
    action_ = cash_screens::DecideWalletAction(facts_);
    if (activityText && activityText->text != action_.label) activityText->text = action_.label;
    // A request of this page still in flight disables the button even where the decided action
    // would allow a tap.
    if (activityBtn)
        cash_screens::ShowInteractable(*activityBtn, action_.interactable && !request_.inFlight(), activityText.get());
}

void AmazonPage::OnActivityBtnClick() {
    // The tap acts on the state of this moment, not on the one drawn in the last frame.
    Refresh();
    switch (action_.state) {
        case WalletCta::CashOut:
            if (action_.item) AmazonItem::Redeem(request_, this, *action_.item);
            break;
        case WalletCta::NeedsBalance:
        case WalletCta::NeedsConditions:
            // The conditions panel is opened for the card at index 0, whatever card the action may
            // carry.
            if (auto first = cash_screens::Item(PPSDK::PPCurrencyCofig::amazon, 0))
                cash_screens::OpenPanel(PPSDK::PPWidgetConfig::PPCashConditoAmazon, *first);
            break;
        case WalletCta::Locked:
            cash_screens::Toast("later please");
            break;
        case WalletCta::Verdict:
            // The gift cards have no review panel: the verdict is told once, then the next card.
            if (facts_.verdict) cash_screens::Toast(cash_screens::VerdictText(*facts_.verdict));
            cash_screens::MarkVerdictSeen(facts_);
            break;
        case WalletCta::InReview:
            break;
    }
}

REGISTER_COMPONENT(AmazonPage, FIELD(activityBtn), FIELD(activityText))
