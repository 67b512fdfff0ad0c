/*
 * Turns a picked band into a reward amount, either drawn between its limits or fixed.
 */
#include "redeem_sdk/CoinRule.h"

#include "redeem_sdk/KovRandom.h"

namespace KovNS {

float RandCoinRule::GetValue(const ValueLimit& vl) { return KovRandom::Range(vl.minLimit, vl.maxLimit); }

float FixedCoinRule::GetValue(const ValueLimit& vl) {
    switch (vl.cashRuleManagerType) {
        case CashRuleManagerType::RandCostTotalCashRule: return fixedValue;
        // The comparison is strict: 5 under a maximum of 5 gives -1.
        case CashRuleManagerType::CostTotalCashRule: return fixedValue < vl.maxLimit ? fixedValue : -1.0f;
        default: return -1.0f;
    }
}

}  // namespace KovNS
