/*
 * Passes the level to the redeem SDK and answers from the pop rules of its loaded configuration,
 * read afresh on each call.
 */
#include "PPSDK/CashLevels.h"

#include "redeem_sdk/KovApi.h"
#include "redeem_sdk/KovConfig.h"
#include "redeem_sdk/KovSdk.h"

namespace PPSDK {

void CashLevels::SetLevel(int level) { KovNS::KovApi::SetLevel(level); }

std::optional<int> CashLevels::NextPPCount() {
    KovNS::KovSdk* sdk = KovNS::KovSdk::GetInstance();
    if (!sdk || !sdk->kovConfig) return std::nullopt;
    // The first match ends the search: if LevelPP2 is met before LevelPP1, the answer is 5.
    for (const auto& [currency, config] : sdk->kovConfig->currencyMap)
        for (const KovNS::PopRule& rule : config.popRules) {
            if (rule.eventName == "LevelPP1") return 3;
            if (rule.eventName == "LevelPP2") return 5;
        }
    return std::nullopt;
}

std::optional<int> CashLevels::WoodRuleCount() {
    KovNS::KovSdk* sdk = KovNS::KovSdk::GetInstance();
    if (!sdk || !sdk->kovConfig) return std::nullopt;
    // A loaded configuration without such rules gives 0, distinct from the empty answer above.
    int count = 0;
    for (const auto& [currency, config] : sdk->kovConfig->currencyMap)
        for (const KovNS::PopRule& rule : config.popRules)
            if (rule.eventName == "WoodPP") ++count;
    return count;
}

}  // namespace PPSDK
