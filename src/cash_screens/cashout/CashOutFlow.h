#pragma once
// What the cash-out screens share: the facade, the cash-out as the redeem SDK records it, masked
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
// The amount of the "coin" cash-out on its way or under review ("12.50"); empty when none is.
std::string PendingAmount();
// True while the redeem SDK still holds an unanswered "coin" cash-out (its resend goes on).
bool RequestOnItsWay();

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

    // Checks the SDK state before anything is sent: not open -> toast, nothing sent; a cash-out
    // of the currency on its way or under review -> nothing sent (the caller shows the review).
    // `booked` runs on an acceptance whether or not the screen is still there (it must not hold
    // the screen). With `item` that store item is sent (its price is what leaves); without, the
    // whole "coin" balance.
    Start Submit(const engine::Component* owner, const std::string& mail, Accepted accepted, Failed failed,
                 Accepted booked = {}, const PPSDK::KovItem* item = nullptr);
    // A redeem button's submit of one store item (the wallet items, the conditions panel): without
    // a bound mail the mail panel opens and nothing is sent; a "coin" cash-out on its way or under
    // review opens the review panel. Otherwise Submit with the bound mail.
    Start Redeem(const engine::Component* owner, const PPSDK::KovItem& item, Accepted accepted, Accepted booked);
    bool inFlight() const { return *inFlight_; }

private:
    std::shared_ptr<bool> inFlight_ = std::make_shared<bool>(false);
};

}  // namespace cashout
