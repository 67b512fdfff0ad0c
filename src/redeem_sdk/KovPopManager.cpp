/*
 * Answers whether an event may show a reward by passing the question from the currency down to the
 * event's gate. KovPopManager finds the currency's manager, which takes the next value limit from
 * its cash rule and hands it to the gate. A missing currency, cash rule or gate ends in a Fail
 * result with a reason.
 */
#include "redeem_sdk/KovPopManager.h"

#include "redeem_sdk/ConfigParser.h"
#include "redeem_sdk/KovBase.h"

namespace KovNS {

CurrencyPopManager::CurrencyPopManager(const CurrencyConfig& config)
    : currencyConfig(config), cashRuleManager(ConfigParser::ParseCashRule(config.currency, config.cashRule)) {
    for (const PopRule& rule : config.popRules) {
        auto m = ConfigParser::ParsePopRule(rule);
        // A rule that yields no manager is left out, and the currency's other rules still apply.
        if (!m) continue;
        // The name has to be read before the next line moves `m` into the map.
        std::string name = m->GetEventName();
        eventPopManagers[name] = std::move(m);  // a later rule of the same event replaces the earlier
    }
}

CanShowResult CurrencyPopManager::CanShow(const std::string& eventName) {
    // Without a band there is no amount to offer; store items of the currency still work.
    if (!cashRuleManager) return CanShowResult::Fail("no usable cash rule");
    return EventCanShow(eventName, cashRuleManager->GetNextValueLimit());
}

CanShowResult CurrencyPopManager::EventCanShow(const std::string& eventName, const ValueLimit& limit) {
    auto it = eventPopManagers.find(eventName);
    if (it == eventPopManagers.end()) return CanShowResult::Fail("not found this event pop manager");
    return it->second->CanShowAndCount(currencyConfig.currency, currencyConfig.isFloat, limit);
}

// Configurations from KovConfig::Parse hold each currency name once, so the first match in Find is
// also the only one.
KovPopManager::KovPopManager(const KovConfig& config) {
    for (auto& [name, cc] : config.currencyMap) {
        KovBase::Log("add CurrencyPopManager " + name);
        popManagers.emplace_back(name, std::make_unique<CurrencyPopManager>(cc));
    }
}

CurrencyPopManager* KovPopManager::Find(const std::string& currency) {
    for (auto& [name, m] : popManagers)
        if (name == currency) return m.get();
    return nullptr;
}

CanShowResult KovPopManager::CanShow(const std::string& currency, const std::string& eventName) {
    CurrencyPopManager* m = Find(currency);
    if (!m) return CanShowResult::Fail("not find this currency " + currency);
    return m->CanShow(eventName);
}

}  // namespace KovNS
