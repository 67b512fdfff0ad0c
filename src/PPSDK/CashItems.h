#pragma once
// What the cash screens ask of store items (a condition's current count, whether an item can be
// bought) and the cash-out submission, so the screens never reach the redeem SDK themselves.
#include <cstdint>
#include <functional>
#include <string>

#include "PPSDK/IKovPPAds.h"

namespace PPSDK {

class CashItems {
public:
    using ReviewSuccess = std::function<void(const std::string& reviewId, int64_t timestamp)>;
    using ReviewFail = std::function<void(long code, const std::string& errorMsg)>;
    using ReviewSender = std::function<void(const std::string& email, const std::string& account,
                                            const std::string& currency, ReviewSuccess, ReviewFail)>;

    // The player's current count for the condition ("active_day", "cp_level", "show_ad_number").
    static int GetNowValue(const KovNS::KovItemCondition& condition);
    // Every condition holds (an item without conditions holds).
    static bool ConditionsReached(const KovNS::KovItem& item);
    // The facade's balance of the item's currency reaches its value and every condition holds.
    static bool CanBuy(const KovNS::KovItem& item);

    // Submits the whole balance of `currency` for review; the answer comes through one of the two.
    static void SendReviewWithAllAmount(const std::string& email, const std::string& account,
                                        const std::string& currency, ReviewSuccess success, ReviewFail fail);
    // Replaces the redeem SDK as the receiver of submissions (tests); empty restores it.
    static void InstallReviewSender(ReviewSender sender);
};

}  // namespace PPSDK
