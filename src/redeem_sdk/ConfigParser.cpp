/*
 * Maps rule names from the configuration to rule objects. The three kinds treat an unknown name
 * differently: cash rules and gates come back as nullptr, which callers must check, while a coin
 * rule falls back to the random one.
 */
#include "redeem_sdk/ConfigParser.h"

#include "platform/core/Log.h"
#include "redeem_sdk/EventPopManager.h"
#include "redeem_sdk/KovBase.h"

namespace KovNS {

std::unique_ptr<BaseCostTotalCashRule> ConfigParser::ParseCashRule(const std::string& currency, const CashRule& cashRule) {
    std::unique_ptr<BaseCostTotalCashRule> rule;
    if (cashRule.name == "cost_total") rule = std::make_unique<CostTotalCashRule>(currency, cashRule);
    else if (cashRule.name == "rand_cost_total") rule = std::make_unique<RandCostTotalCashRule>(currency, cashRule);
    // Bands can be counted only after construction, because the constructor drops those it cannot
    // read. A known name whose bands all failed therefore ends here like an unknown name.
    if (!rule || rule->param.empty()) {
        engine::Log::Warning("kov: currency " + currency + " has no usable cash rule (\"" + cashRule.name + "\", " +
                             std::to_string(rule ? rule->param.size() : 0) + " bands); its rewards are refused");
        return nullptr;
    }
    return rule;
}

std::unique_ptr<CoinRule> ConfigParser::ParseCoinRule(const PopRule& popRule) {
    if (popRule.coinRuleName == "fixed_coin") {
        auto v = KovBase::ParseFloat(popRule.coinNum);
        if (!v) {
            engine::Log::Warning("kov: event " + popRule.eventName + ": coin_num \"" + popRule.coinNum +
                                 "\" is not a number; read as 0");
        }
        // A fixed value of 0 never pays out: CanShowAndCount requires an amount above 0 and blocks
        // the reward otherwise.
        return std::make_unique<FixedCoinRule>(v.value_or(0.0f));
    }
    return std::make_unique<RandCoinRule>();
}

std::unique_ptr<EventPopManager> ConfigParser::ParsePopRule(const PopRule& popRule) {
    if (popRule.name == "event_with_rate") return std::make_unique<EventWithRate>(popRule);
    if (popRule.name == "event_with_interval") return std::make_unique<EventWithInterval>(popRule);
    if (popRule.name == "event_with_cooldown") return std::make_unique<EventWithCoolDown>(popRule);
    KovBase::Log("ignore pop rule " + popRule.name + " of event " + popRule.eventName);
    return nullptr;
}

}  // namespace KovNS
