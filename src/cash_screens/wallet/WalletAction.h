#pragma once
// A wallet's one call to action per currency, and the lock its rows share. The facts are read from
// the cash facade's records and the wallet countdown; the decision is a plain function of them so
// every state can be shown and tested without a scene.
#include <optional>
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "platform/net/Cents.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

namespace cash_screens {

// The operator's decision on the last accepted cash-out of a currency, until the player has seen it.
struct WalletVerdict {
    bool approved = false;
    std::string reason;  // not approved: why
    engine::Cents returned;    // not approved: what went back to the balance
    std::string submissionId;  // the cash-out it decides (what "seen" is kept for)
};

struct WalletFacts {
    std::string currency;
    engine::Cents balance;
    // The currency's first store item: the lock lifts at its value and the whole balance is bought
    // as it (its conditions).
    std::optional<PPSDK::KovItem> first;
    int unmetConditions = 0;  // of `first`
    // The largest store item the balance and the counts allow (a gift card's call to action sends it).
    std::optional<PPSDK::KovItem> best;
    bool countdownRuns = false;
    int leftSeconds = 0;
    bool onItsWay = false;  // the SDK holds a request without a definite answer
    bool inReview = false;  // accepted, the review has not ended
    std::optional<WalletVerdict> verdict;
};

// What the facade, the SDK's cash-out record and the countdown say now. A verdict the player has
// seen (MarkVerdictSeen) is left out: the wallet goes on to its next call to action.
WalletFacts ReadWalletFacts(const std::string& currency);
// The player has seen `facts`' verdict (tapped it); kept per currency by submission id.
void MarkVerdictSeen(const WalletFacts& facts);
// "Approved", "Not approved: shared account. $25.00 back in your balance".
std::string VerdictText(const WalletVerdict& verdict);

enum class WalletCta { Locked, CashOut, NeedsBalance, NeedsConditions, InReview, Verdict };

struct WalletAction {
    WalletCta state = WalletCta::Locked;
    std::string label;
    bool interactable = false;
    // CashOut: what a tap sends, the amount the label shows.
    engine::Cents amount;
    std::optional<PPSDK::KovItem> item;  // CashOut of a gift card: the item sent
};

WalletAction DecideWalletAction(const WalletFacts& facts);

// The wallet countdown holds a currency's redeem rows and its call to action until it ends or the
// balance reaches the first item's value (as the cash-out prompt opens by itself then).
bool WalletLocked(const WalletFacts& facts);
bool WalletLocked(const std::string& currency);

// A button that works only in some states looks it: tinted by its own disabled colour, its label
// (the button's first text when none is given) dark on it instead of white, so the state reads
// without colour alone and stays legible.
void ShowInteractable(engine::Button& button, bool interactable, engine::Text* label = nullptr);

// "Unlocks in 23:59:59", with the first item's value: "Unlocks in 23:59:59 or at $25.00".
std::string LockText(const WalletFacts& facts, bool withValue = true);
// "1 condition", "2 conditions".
std::string ConditionCount(size_t n);
// "$57.94".
std::string Dollars(engine::Cents amount);

}  // namespace cash_screens
