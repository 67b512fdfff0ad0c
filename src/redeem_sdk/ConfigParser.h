#pragma once
// Builds the rule objects from the configuration model.
#include <memory>
#include <string>

#include "redeem_sdk/CashRuleManager.h"
#include "redeem_sdk/CoinRule.h"
#include "redeem_sdk/KovConfig.h"

namespace KovNS {

class EventPopManager;

class ConfigParser {
public:
    // "cost_total" / "rand_cost_total" with at least one band; none otherwise (no usable rule).
    static std::unique_ptr<BaseCostTotalCashRule> ParseCashRule(const std::string& currency, const CashRule& cashRule);
    // "fixed_coin" -> fixed amount from coin_num (0 when it does not read); anything else random.
    static std::unique_ptr<CoinRule> ParseCoinRule(const PopRule& popRule);
    // None for a rule name that is not one of the three gates.
    static std::unique_ptr<EventPopManager> ParsePopRule(const PopRule& popRule);
};

}  // namespace KovNS
