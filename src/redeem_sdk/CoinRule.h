#pragma once
// Coin rules: the raw amount of a reward within the band its cash rule picked.
#include "redeem_sdk/KovTypes.h"

namespace KovNS {

class CoinRule {
public:
    virtual ~CoinRule() = default;
    virtual float GetValue(const ValueLimit& vl) = 0;
    virtual CoinRuleType GetCoinRuleType() const = 0;
};

// Uniform in [minLimit, maxLimit].
class RandCoinRule : public CoinRule {
public:
    float GetValue(const ValueLimit& vl) override;
    CoinRuleType GetCoinRuleType() const override { return CoinRuleType::Rand; }
};

// The fixed amount; under a "cost_total" rule only when it stays below the band's maximum
// (otherwise -1, which blocks the reward).
class FixedCoinRule : public CoinRule {
public:
    float fixedValue = 0;
    explicit FixedCoinRule(float v) : fixedValue(v) {}
    float GetValue(const ValueLimit& vl) override;
    CoinRuleType GetCoinRuleType() const override { return CoinRuleType::Fixed; }
};

}  // namespace KovNS
