/*
 * Sends the whole balance as one cash-out and keeps the in-flight mark that blocks a second one.
 * Send runs its checks first and stores the amount only when all of them pass, so a refused tap
 * leaves the stored amount untouched. The SDK's answer then comes back through one of two
 * callbacks, and both clear the mark.
 */
#include "cash_screens/RedeemSubmit.h"

#include <utility>

#include "PPSDK/CashItems.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Settings.h"

using PPSDK::PPWidgetConfig;

namespace cash_screens {

std::string RedeemedKey(const std::string& itemName) { return "paypal_" + itemName + "_key"; }

bool RedeemSubmit::Send(engine::Component* owner, Success success) {
    if (inFlight_) return false;
    if (!CashOpen()) {
        engine::Log::Warning("RedeemSubmit: the redeem SDK is not open; nothing is sent");
        Toast(kNotOpen);
        return false;
    }
    const std::string mail = engine::Settings::GetString(PPWidgetConfig::mailAccountKey);
    if (mail.empty()) {
        OpenPanel(PPWidgetConfig::PPBindMail);
        return false;
    }
    const float balance = Cash(PPSDK::PPCurrencyCofig::coin);
    const std::string amount = Money2(balance);
    engine::Settings::SetString(PPWidgetConfig::CashOutMoneyKey, amount);
    // Set before the SDK call: an answer arriving inside that call would otherwise clear the mark
    // first and leave it set afterwards.
    inFlight_ = true;
    engine::Log::Info("RedeemSubmit: cash-out of $" + amount + " for " + MaskMail(mail));

    // Captures this object, so it is tied to the owner that holds it; the rest of each callback
    // uses only captured copies and static calls.
    auto settled = engine::Owned(owner, [this] { inFlight_ = false; });
    PPSDK::CashItems::SendReviewWithAllAmount(
        mail, mail, PPSDK::PPCurrencyCofig::coin,
        [settled, success = std::move(success)](const std::string& reviewId, int64_t timestamp) mutable {
            engine::Log::Info("RedeemSubmit: cash-out accepted");
            // The mark is cleared before success runs, so success already sees the request as
            // finished.
            settled();
            if (success) success(reviewId, timestamp);
        },
        [settled](long code, const std::string& errorMsg) mutable {
            engine::Settings::SetString(PPWidgetConfig::CashOutMoneyKey, "");
            engine::Log::Warning("RedeemSubmit: cash-out refused (" + std::to_string(code) + ") " + errorMsg);
            Toast("Submit Fail " + errorMsg);
            settled();
        });
    // True means handed to the SDK, not accepted.
    return true;
}

}  // namespace cash_screens
