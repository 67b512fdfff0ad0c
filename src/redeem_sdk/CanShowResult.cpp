/*
 * Builds the answer to a reward event through two factories, one for a granted and one for a
 * refused reward, and turns it and its enums into text. Both factories start from the struct's
 * defaults and set only what their case needs.
 */
#include "redeem_sdk/CanShowResult.h"

#include <cmath>

#include "redeem_sdk/KovBase.h"

namespace KovNS {

// The match is exact and case-sensitive; unknown or empty text counts as `ad`.
PickCondition ParsePickCondition(const std::string& text) {
    if (text == "ad") return PickCondition::ad;
    if (text == "direct") return PickCondition::direct;
    if (text == "double") return PickCondition::doubleRule;
    if (text == "nopop") return PickCondition::nopop;
    return PickCondition::ad;
}

// Not the inverse of ParsePickCondition: "double" is parsed to doubleRule but printed as
// "doubleRule", which would parse back as `ad`.
const char* PickConditionName(PickCondition p) {
    switch (p) {
        case PickCondition::ad: return "ad";
        case PickCondition::direct: return "direct";
        case PickCondition::doubleRule: return "doubleRule";
        case PickCondition::nopop: return "nopop";
    }
    // Reached only by a value outside the enum, for instance from a cast.
    return "ad";
}

const char* CoinRuleTypeName(CoinRuleType t) {
    switch (t) {
        case CoinRuleType::Rand: return "Rand";
        case CoinRuleType::Fixed: return "Fixed";
        case CoinRuleType::Unknow: return "Unknow";
    }
    return "Unknow";
}

const char* CashRuleManagerTypeName(CashRuleManagerType t) {
    switch (t) {
        case CashRuleManagerType::Unknow: return "Unknow";
        case CashRuleManagerType::CostTotalCashRule: return "CostTotalCashRule";
        case CashRuleManagerType::RandCostTotalCashRule: return "RandCostTotalCashRule";
    }
    return "Unknow";
}

CanShowResult CanShowResult::Success(const std::string& currency, bool isFloat, PickCondition pickCondition,
                                     CoinRuleType coinRuleType, float value) {
    CanShowResult r;
    r.currency = currency;
    r.isFloat = isFloat;
    r.canShow = true;
    r.reason = "";
    r.pickCondition = pickCondition;
    r.coinRuleType = coinRuleType;
    // With isFloat false, 2.7 becomes 2; floor goes towards minus infinity, so -0.5 would become
    // -1.
    r.value = isFloat ? value : std::floor(value);
    return r;
}

// Currency, value and the rule fields keep their defaults, so pickCondition reads `direct` here
// and means nothing on a refusal.
CanShowResult CanShowResult::Fail(const std::string& reason) {
    CanShowResult r;
    r.canShow = false;
    r.reason = reason;
    return r;
}

std::string CanShowResult::ToString() const {
    return std::string("CanShowResult{currency=") + currency + ", isFloat=" + (isFloat ? "True" : "False") +
           ", canShow=" + (canShow ? "True" : "False") + ", reason=" + reason +
           ", pickCondition=" + PickConditionName(pickCondition) + ", coinRuleType=" + CoinRuleTypeName(coinRuleType) +
           ", value=" + KovBase::FloatToStirng(value) + "}";
}

}  // namespace KovNS
