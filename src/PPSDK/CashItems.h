#pragma once
// What the cash screens ask of store items (a condition's current count, whether an item can be
// bought), so the screens never reach the redeem SDK themselves. Amounts read on screen through
// engine::MoneyDisplay.

#include "PPSDK/IKovPPAds.h"

namespace PPSDK {

class CashItems {
public:
    // The player's current count for the condition ("active_day", "cp_level", "show_ad_number").
    static int GetNowValue(const KovNS::KovItemCondition& condition);
    // Every condition holds (an item without conditions holds).
    static bool ConditionsReached(const KovNS::KovItem& item);
    // The facade's balance of the item's currency reaches its price and every condition holds.
    static bool CanBuy(const KovNS::KovItem& item);
};

}  // namespace PPSDK
