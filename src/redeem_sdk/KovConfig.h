#pragma once
// The remote configuration that drives the cash economy, read strictly: a required member that is
// missing, of another kind, or a required number text that does not read rejects the document.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "redeem_sdk/KovItem.h"
#include "redeem_sdk/KovTypes.h"

namespace KovNS {

struct PopRule {
    std::string name;  // "event_with_interval", "event_with_cooldown" or "event_with_rate"
    PickCondition pickCondition = PickCondition::ad;
    std::string param;  // integer text (checked at parse time)
    std::string eventName;
    std::string coinRuleName;
    std::string coinNum;
};

struct CashRule {
    std::string name;                // "cost_total" or "rand_cost_total"
    std::vector<std::string> rules;  // band texts "minAmount,randMin,randMax"
};

struct CurrencyConfig {
    std::string currency;
    bool isFloat = false;
    std::vector<KovItem> items;
    std::vector<PopRule> popRules;
    CashRule cashRule;
};

class KovConfig {
public:
    bool isSuccess = false;
    // Currencies in document order; a repeated name replaces the earlier entry in place.
    std::vector<std::pair<std::string, CurrencyConfig>> currencyMap;

    std::vector<std::string> GetAllCurrency() const;
    // None when the currency is absent.
    const std::vector<KovItem>* GetAllItems(const std::string& currency) const;
    const CurrencyConfig* Find(const std::string& currency) const;

    static std::optional<KovConfig> Parse(const std::string& text);
    std::string ToString() const;
};

}  // namespace KovNS
