#pragma once
// Store items of a currency and the conditions that must hold before one can be bought.
#include <optional>
#include <string>
#include <vector>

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
    float value = 0;
    std::vector<KovItemCondition> conditions;
    // The exact amount behind `value` when the item was built from a cash total ("AllAmount"),
    // so an accepted review takes exactly that total off.
    std::optional<double> exactValue;

    // The cash total reaches the price and every condition holds.
    bool CanBuy() const;
    // The first condition the player's counts do not reach, worded as the server words its
    // refusal ("condition active_day not met (1 of 3)"); "" when every one holds.
    std::string UnmetCondition() const;
};

}  // namespace KovNS
