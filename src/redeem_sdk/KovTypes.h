#pragma once
// Small value types of the redeem SDK.
#include <string>

namespace KovNS {

enum class KovStatus : int { NOT_INIT = 0, INITING = 1, KOV_OPEN = 2, KOV_CLOSE = 3 };

// Device and channel information handed over by the facade.
struct InitInfo {
    std::string gameId;
    std::string system;
    std::string idfa;
    std::string gameVersion;
    std::string deviceId;
    std::string channel;
    std::string packageName;
};

enum class PickCondition : int { ad = 0, direct = 1, doubleRule = 2, nopop = 3 };
// "ad", "direct", "double", "nopop"; anything else is ad.
PickCondition ParsePickCondition(const std::string& text);
const char* PickConditionName(PickCondition p);

enum class CoinRuleType : int { Rand = 0, Fixed = 1, Unknow = 2 };
const char* CoinRuleTypeName(CoinRuleType t);

enum class CashRuleManagerType : int { Unknow = 0, CostTotalCashRule = 1, RandCostTotalCashRule = 2 };
const char* CashRuleManagerTypeName(CashRuleManagerType t);

// The band a cash rule picked: amounts may lie in [minLimit, maxLimit].
struct ValueLimit {
    CashRuleManagerType cashRuleManagerType = CashRuleManagerType::Unknow;
    float minLimit = 0;
    float maxLimit = 0;
};

}  // namespace KovNS
