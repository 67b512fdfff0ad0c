#pragma once
// What the cash screens ask of store items (a condition's current count, whether an item can be
// bought) and the money text of an amount, so the screens never reach the redeem SDK themselves.
#include <cstdint>
#include <string>

#include "PPSDK/IKovPPAds.h"

namespace PPSDK {

class CashItems {
public:
    // The player's current count for the condition ("active_day", "cp_level", "show_ad_number").
    static int GetNowValue(const KovNS::KovItemCondition& condition);
    // Every condition holds (an item without conditions holds).
    static bool ConditionsReached(const KovNS::KovItem& item);
    // The facade's balance of the item's currency reaches its value and every condition holds.
    static bool CanBuy(const KovNS::KovItem& item);

    // Money as the screens print it ("71.35"): whole cents, rounded the one way a cash-out
    // forms its amount (half away from zero, from the amount's own digits).
    static std::string CentsText(int64_t cents);
    static std::string MoneyText(double amount);
    // A stored float by the digits it is written with (0.005f prints "0.01").
    static std::string FloatMoneyText(float amount);
};

}  // namespace PPSDK
