#pragma once
// Store items of a currency and the conditions that must hold before one can be bought.
#include <string>
#include <vector>

#include "platform/net/Cents.h"

namespace KovNS {

struct KovItemCondition {
    std::string name;   // "active_day", "cp_level" or "show_ad_number"
    int value = 0;      // required minimum
    std::string textId;
    std::string op;     // stored, not evaluated

    // The player's current count for `name` (0 for other names or without the SDK object).
    int GetNowValue() const;
    bool IsReach() const { return GetNowValue() >= value; }
};

struct KovItem {
    std::string currency;
    std::string name;
    // What the item costs and an accepted review takes off: the whole balance for "AllAmount".
    engine::Cents price;
    std::vector<KovItemCondition> conditions;

    // The cash total reaches the price and every condition holds.
    bool CanBuy() const;
    // The first condition the player's counts do not reach, worded as the server words its
    // refusal ("condition active_day not met (1 of 3)"); "" when every one holds.
    std::string UnmetCondition() const;
};

}  // namespace KovNS
