#pragma once
// What the cash-out screens share: the facade, the stored request ("CashOutMoneyKey"), masked
// personal data for log lines, the two money text forms and the one submission path.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "cash_screens/CashScreenKit.h"
#include "framework/panels/UIMonoBehaviour.h"

namespace cashout {

using cash_screens::Facade;
using cash_screens::MaskMail;
using cash_screens::Toast;

std::string StoredMail();
// The amount of the request waiting for its answer; empty when none is pending.
std::string PendingAmount();
// True while the redeem SDK still holds an unanswered "coin" cash-out (its resend goes on).
bool RequestOnItsWay();
// A request left on its way (no definite answer when it was sent) is settled once the SDK's
// resend got one: an acceptance starts the review from the server's acceptance time, a refusal
// frees the stored request and tells the player. Nothing happens while it is still on its way.
void SettleRequestOnItsWay();
// Where the submission id of a request left on its way is kept.
constexpr const char* kOnItsWayKey = "CashOutOnItsWayKey";

// The stored mark of a PayPal store item whose cash-out was accepted.
std::string RedeemedKey(const std::string& itemName);
// A redemption of `item` was accepted: its mark is stored (its value in default float form) and
// the scene hears RefreshCashProgress("Amazon"), the currency this event has always named.
void MarkRedeemed(const PPSDK::KovItem& item);

// Opens a cash panel from its template path (mask Block); null after a log line when it cannot.
UIMonoBehaviour* OpenPanel(const std::string& path, const std::any& param = {});
// The same; `callback` runs when the panel closes, while `owner` lives.
UIMonoBehaviour* OpenPanel(engine::Owner owner, const std::string& path, UIMonoBehaviour::ClosedCallback callback,
                           const std::any& param = {});

// The cash-out of the whole "coin" balance from one submitting button. A second Submit while
// the first is unanswered sends nothing. The stored request follows the outcome whether or not
// the screen is still there; the screen hears the outcome only while `owner` lives.
class CashOutRequest {
public:
    enum class Start { Sent, InFlight, NotOpen, Pending, NoMail };
    using Accepted = std::function<void(const std::string& reviewId, int64_t timestamp)>;
    using Failed = std::function<void(long code, const std::string& message)>;

    static constexpr const char* kNotOpen = "Cash out is not available right now, please try again later";
    static constexpr const char* kOnItsWay = "Your cash-out request is on its way";

    // Checks the SDK state before anything is stored: not open -> toast, nothing stored; a
    // request already pending -> nothing sent (the caller shows the review). With startsReview
    // an acceptance stores the server's UTC time as the review start before `accepted` runs.
    // `booked` runs on an acceptance whether or not the screen is still there (it must not hold
    // the screen).
    // With `item` that store item is sent (its value is what leaves, under its currency's pending
    // rule); without, the whole "coin" balance.
    Start Submit(const engine::Component* owner, const std::string& mail, bool startsReview, Accepted accepted,
                 Failed failed, Accepted booked = {}, const PPSDK::KovItem* item = nullptr);
    // A redeem button's submit of one store item (the wallet items, the conditions panel): without
    // a bound mail the mail panel opens and nothing is stored; a "coin" request the SDK still holds
    // opens the review panel. Otherwise Submit with the bound mail; no review start is stored on
    // an acceptance.
    Start Redeem(const engine::Component* owner, const PPSDK::KovItem& item, Accepted accepted, Accepted booked);
    bool inFlight() const { return *inFlight_; }

private:
    std::shared_ptr<bool> inFlight_ = std::make_shared<bool>(false);
};

}  // namespace cashout
