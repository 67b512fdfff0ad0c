/*
 * Holds the two lookup levels behind a reward decision, first the currency name and then the event
 * name. Each level owns the one below it and takes its settings at construction, so a changed
 * configuration needs a new KovPopManager.
 */
#pragma once
// The reward decision: one CurrencyPopManager per currency, one gate per configured event.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "redeem_sdk/CanShowResult.h"
#include "redeem_sdk/CashRuleManager.h"
#include "redeem_sdk/EventPopManager.h"
#include "redeem_sdk/KovConfig.h"

namespace KovNS {

class CurrencyPopManager {
public:
    // A copy, so the configuration passed to the constructor may go away afterwards.
    CurrencyConfig currencyConfig;
    // Keyed by what the gate's GetEventName returns, not by PopRule::name.
    std::map<std::string, std::unique_ptr<EventPopManager>> eventPopManagers;
    std::unique_ptr<BaseCostTotalCashRule> cashRuleManager;  // none: no usable cash rule

    explicit CurrencyPopManager(const CurrencyConfig& config);
    CanShowResult CanShow(const std::string& eventName);
    CanShowResult EventCanShow(const std::string& eventName, const ValueLimit& limit);
};

class KovPopManager {
public:
    // In configuration order. Pointers from Find stay valid when the vector grows, because the
    // managers themselves do not move.
    std::vector<std::pair<std::string, std::unique_ptr<CurrencyPopManager>>> popManagers;

    explicit KovPopManager(const KovConfig& config);
    CanShowResult CanShow(const std::string& currency, const std::string& eventName);
    CurrencyPopManager* Find(const std::string& currency);
};

}  // namespace KovNS
