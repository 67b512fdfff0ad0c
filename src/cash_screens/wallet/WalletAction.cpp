/*
 * Turns a currency's cash records into one call to action. ReadWalletFacts takes a snapshot of the
 * balance, store items, countdown and cash-out record; the lock test and DecideWalletAction then
 * work from that snapshot alone, so label, amount and state agree. MarkVerdictSeen feeds back
 * through Settings: it stores the submission id that the next read compares, which drops the
 * verdict from the facts.
 */
#include "cash_screens/wallet/WalletAction.h"

#include "PPSDK/CashItems.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "platform/core/Settings.h"

namespace cash_screens {

namespace {

// A condition counts as met once its current value reaches the target: 4 of 5 is unmet, 5 of 5 is
// met.
int Unmet(PPSDK::IKovPPAds& facade, const PPSDK::KovItem& item) {
    int n = 0;
    for (const auto& c : item.conditions)
        if (facade.GetNowValue(c) < c.value) ++n;
    return n;
}

std::string VerdictSeenKey(const std::string& currency) { return "walletVerdictSeen_" + currency; }

}  // namespace

void MarkVerdictSeen(const WalletFacts& f) {
    if (!f.verdict || f.verdict->submissionId.empty()) return;
    // One id is kept per currency and overwritten each time, so a later cash-out with another id
    // shows its verdict again.
    engine::Settings::SetString(VerdictSeenKey(f.currency), f.verdict->submissionId);
    engine::Settings::Save();
}

std::string VerdictText(const WalletVerdict& v) {
    if (v.approved) return "Approved";
    std::string s = v.reason.empty() ? std::string("Not approved") : "Not approved: " + v.reason;
    s += v.returned.count() > 0 ? ". " + Dollars(v.returned) + " back in your balance"
                                : ". Nothing went back to your balance";
    return s;
}

void ShowInteractable(engine::Button& button, bool interactable, engine::Text* label) {
    button.interactable = interactable;
    if (!label) label = button.gameObject()->GetComponentInChildren<engine::Text>();
    // A button without any text still has its interactable flag set; only the colouring is
    // skipped.
    if (!label) return;
    // The slate of the panels' text.
    label->color = interactable ? engine::Color::white() : engine::Color{0.18f, 0.227f, 0.349f, 1.0f};
}

std::string Dollars(engine::Cents amount) { return engine::MoneyDisplay(amount); }

std::string ConditionCount(size_t n) { return std::to_string(n) + (n == 1 ? " condition" : " conditions"); }

WalletFacts ReadWalletFacts(const std::string& currency) {
    WalletFacts f;
    f.currency = currency;
    f.countdownRuns = GetCutDownTime::Running();
    f.leftSeconds = GetCutDownTime::LeftSeconds();
    PPSDK::IKovPPAds* facade = Facade();
    // With no facade just the currency and countdown are filled in, and DecideWalletAction answers
    // Locked for such facts.
    if (!facade) return f;
    f.balance = facade->GetCashCents(currency);
    if (auto items = Items(currency)) {
        if (!items->empty()) {
            f.first = items->front();
            f.unmetConditions = Unmet(*facade, *f.first);
        }
        // Picks the dearest item that is affordable and has no unmet condition. With $30.00 and
        // items at $10.00, $25.00 and $50.00, all conditions met, it keeps $25.00. The strict
        // comparison keeps the earlier of two equal prices.
        for (const auto& item : *items)
            if (item.price <= f.balance && Unmet(*facade, item) == 0 &&
                (!f.best || item.price > f.best->price))
                f.best = item;
    }
    // The SDK's record decides: an accepted cash-out stays under review until the server's verdict
    // (the server takes no second one before it), however long the review takes.
    const CashOutState st = CashOut(currency);
    using Phase = CashOutState::Phase;
    f.onItsWay = st.phase == Phase::OnItsWay;
    f.inReview = st.phase == Phase::InReview;
    if ((st.phase == Phase::Approved || st.phase == Phase::Rejected) &&
        engine::Settings::GetString(VerdictSeenKey(currency)) != st.submissionId)
        f.verdict = WalletVerdict{st.phase == Phase::Approved, st.reason, st.returned, st.submissionId};
    return f;
}

// The lock needs time left on a running countdown and a balance short of the first item. With 60
// seconds left and a first item at $25.00, a balance of $24.99 is locked and $25.00 is not. With
// no first item the countdown alone decides.
bool WalletLocked(const WalletFacts& f) {
    if (!f.countdownRuns || f.leftSeconds <= 0) return false;
    return !f.first || f.balance < f.first->price;
}

bool WalletLocked(const std::string& currency) { return WalletLocked(ReadWalletFacts(currency)); }

std::string LockText(const WalletFacts& f, bool withValue) {
    std::string s = PPSDK::PPUtility::GetCutDownTimeStr(f.leftSeconds, "Unlocks in {0:D2}:{1:D2}:{2:D2}");
    if (withValue && f.first) s += " or at " + Dollars(f.first->price);
    return s;
}

// The order of the checks is their priority: a pending request hides a verdict, and both come
// before the lock, so a running countdown cannot cover the outcome of a cash-out. The lock is
// tested before the missing first item, so an empty store still shows the countdown.
WalletAction DecideWalletAction(const WalletFacts& f) {
    const bool coin = f.currency == PPSDK::PPCurrencyCofig::coin;
    WalletAction a;
    if (f.onItsWay) {
        a.state = WalletCta::InReview;
        a.label = "Request on its way";
        a.interactable = coin;  // the review panel is the PayPal cash's
        return a;
    }
    if (f.verdict) {
        a.state = WalletCta::Verdict;
        a.label = f.verdict->approved ? "Approved" : "Not approved";
        a.interactable = true;  // a tap shows it (the PayPal cash: its review panel) and moves on
        return a;
    }
    if (f.inReview) {
        a.state = WalletCta::InReview;
        a.label = "In review";
        a.interactable = coin;
        return a;
    }
    if (WalletLocked(f)) {
        a.state = WalletCta::Locked;
        a.label = LockText(f, false);
        return a;
    }
    if (!f.first) {
        a.state = WalletCta::Locked;
        a.label = "Nothing to redeem yet";
        return a;
    }
    // From here on every result can be tapped, even those that still lack balance or conditions;
    // the Locked results above keep the default false.
    a.interactable = true;
    if (f.balance < f.first->price) {
        a.state = WalletCta::NeedsBalance;
        a.label = (coin ? "Cash out at " : "Redeem at ") + Dollars(f.first->price);
        return a;
    }
    if (coin) {
        // The whole balance, bought as the first item.
        if (f.unmetConditions > 0) {
            a.state = WalletCta::NeedsConditions;
            a.label = "Meet " + ConditionCount(static_cast<size_t>(f.unmetConditions)) + " to cash out";
            return a;
        }
        a.state = WalletCta::CashOut;
        // The amount is the balance, not the first item's price: $57.94 with a first item at
        // $25.00 gives "Cash out $57.94". `item` stays empty.
        a.amount = f.balance;
        a.label = "Cash out " + Dollars(f.balance);
        return a;
    }
    // The balance covers the first item here, so in facts from ReadWalletFacts an empty `best`
    // means that item has unmet conditions, and the count in the label is at least one.
    if (!f.best) {
        a.state = WalletCta::NeedsConditions;
        a.label = "Meet " + ConditionCount(static_cast<size_t>(f.unmetConditions)) + " to redeem";
        return a;
    }
    a.state = WalletCta::CashOut;
    // This need not be the first item: a dearer one whose conditions are met is sent even while
    // the first still has unmet ones.
    a.item = f.best;
    a.amount = f.best->price;
    a.label = "Redeem " + Dollars(a.amount);
    return a;
}

}  // namespace cash_screens
