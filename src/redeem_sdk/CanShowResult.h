#pragma once
// The answer to a reward event: may a reward be shown, how, and how much it is worth.
#include <string>

#include "redeem_sdk/KovTypes.h"

namespace KovNS {

struct CanShowResult {
    std::string currency;  // "" (none) on failure
    bool isFloat = false;
    bool canShow = false;
    std::string reason;    // why not; "" on success
    PickCondition pickCondition = PickCondition::direct;
    CoinRuleType coinRuleType = CoinRuleType::Unknow;
    float value = 0;

    // A whole-number currency gets the value rounded down.
    static CanShowResult Success(const std::string& currency, bool isFloat, PickCondition pickCondition,
                                 CoinRuleType coinRuleType, float value);
    static CanShowResult Fail(const std::string& reason);

    std::string ToString() const;
};

}  // namespace KovNS
