/*
 * Shows the balance and the bound mail, and turns a tap on the cash-out button into a review
 * panel, a mail panel or a submission. Awake wires the buttons, Start fills the texts and Update
 * keeps the tip current. Submit sends mail_, a copy of the stored mail taken at Start and again
 * when a mail or review panel opened from here closes.
 */
#include "cash_screens/cashout/CashOut_P.h"

#include <memory>

#include "PPSDK/CashItems.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "PPSDK/PPSDKHub.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"

using PPSDK::PPWidgetConfig;

void CashOut_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    if (cashoutBtn) cashoutBtn->onClick.AddListener(this, [this] { OnCashOut(); });
    if (reBindBtn) reBindBtn->onClick.AddListener(this, [this] { OnReBind(); });
}

void CashOut_P::Start() {
    PPSDK::IKovPPAds* facade = cashout::Facade();
    // The balance in the cents a cash-out of it sends.
    const engine::Cents cents = facade ? facade->GetCashCents("coin") : engine::Cents();
    if (TipText)
        TipText->text = "You have collect <color=#FBE448>" + engine::MoneyDisplay(cents) +
                        "</color> please confirm your paypal account";
    RefreshTip();
    RefreshMail();
}

// The countdown ticks and bookings change what the first item still needs.
void CashOut_P::Update() { RefreshTip(); }

std::string CashOut_P::TipFor(const cash_screens::WalletFacts& facts) {
    // No first item clears the tip instead of keeping the last words.
    if (!facts.first) return "";
    // The wallet rows' words: the lock and the conditions before the promise.
    if (cash_screens::WalletLocked(facts)) return cash_screens::LockText(facts);
    const std::string value = engine::MoneyDisplay(facts.first->price, "$", engine::MoneyStyle::Short);
    if (facts.unmetConditions > 0)
        return "collect " + value + " and meet " +
               cash_screens::ConditionCount(static_cast<size_t>(facts.unmetConditions)) + " to redeem";
    return "when you collect " + value + " it can be redeem immediately";
}

void CashOut_P::RefreshTip() {
    if (!moneyTipText || !cashout::Facade()) return;
    std::string tip = TipFor(cash_screens::ReadWalletFacts(PPSDK::PPCurrencyCofig::coin));
    // Runs on every update, so the widget is written only when the words differ.
    if (moneyTipText->text != tip) moneyTipText->text = std::move(tip);
}

void CashOut_P::RefreshMail() {
    mail_ = cashout::StoredMail();
    if (mailText) mailText->text = mail_;
}

void CashOut_P::OnCashOut() {
    if (request_.inFlight()) return;
    // Asked before the mail, so a player with an open request sees its review even with no mail
    // bound.
    if (cash_screens::RequestPending()) {
        OpenReview();
    } else if (mail_.empty()) {
        OpenMail();
    } else {
        Submit();
    }
}

void CashOut_P::OnReBind() { OpenMail(); }

void CashOut_P::OpenMail() {
    // Passing this as owner drops the callback with the panel, so the captured pointer is not used
    // after it is gone.
    cashout::OpenPanel(this, PPWidgetConfig::PPBindMail, [this](const std::any&) { RefreshMail(); });
}

void CashOut_P::OpenReview() {
    cashout::OpenPanel(this, PPWidgetConfig::PPReviewProgress, [this](const std::any&) { RefreshMail(); });
}

void CashOut_P::Submit() {
    auto started = request_.Submit(
        this, mail_,
        [this](const std::string&, int64_t) {
            // Without a scene only the event is skipped; the review still opens and this panel
            // still closes.
            if (Vorelle::IEventOperation* scene = GI::EventCtrl())
                scene->PostEvent(std::make_shared<PPSDK::PPDLREvent::RefreshCashProgress>("coin"));
            OpenReview();
            Close();
        },
        [this](long code, const std::string&) {
            // A request with no definite answer is shown as a review. After any other code this
            // panel stays open for another try, with Submit's toast as the notice.
            if (code == PPSDK::ReviewCodes::REVIEW_UNKNOWN || code == PPSDK::ReviewCodes::REVIEW_PENDING ||
                code == PPSDK::ReviewCodes::REVIEW_OPEN)
                OpenReview();
        });
    // Submit makes its own check of the record after OnCashOut's; on Pending nothing was sent and
    // neither callback will run.
    if (started == cashout::CashOutRequest::Start::Pending) OpenReview();
}

REGISTER_COMPONENT(CashOut_P, FIELD(closeBtn), FIELD(cashoutBtn), FIELD(reBindBtn), FIELD(moneyTipText),
                   FIELD(TipText), FIELD(mailText))
