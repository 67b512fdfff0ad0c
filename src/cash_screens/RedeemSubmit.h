#pragma once
// One cash-out submission of a redeem item: the whole "coin" balance with the bound mail as mail
// and account. Nothing is stored or sent while the redeem SDK is not open (the player is told),
// without a bound mail (the mail panel opens) or while the item's own request is on its way (a
// second tap sends nothing). "CashOutMoneyKey" holds the amount from the send until a failure.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Object.h"

namespace cash_screens {

class RedeemSubmit {
public:
    using Success = std::function<void(const std::string& reviewId, int64_t timestamp)>;
    using Fail = std::function<void(long code, const std::string& errorMsg)>;

    static constexpr const char* kNotOpen = "Cash out is not available right now";

    // `owner` is the item: the in-flight mark is its own and is dropped with it. What the answer
    // stores and shows (`success`; on a failure clearing the amount and the toast) happens even
    // when the item is gone by then, so `success` must not hold the item. True when it went out.
    bool Send(engine::Component* owner, Success success);
    bool inFlight() const { return inFlight_; }

private:
    bool inFlight_ = false;
};

// The stored redeemed mark of a PayPal store item.
std::string RedeemedKey(const std::string& itemName);

}  // namespace cash_screens
