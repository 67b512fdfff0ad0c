#pragma once
// Cash rules: from the player's current total of a currency, pick the band of allowed amounts.
#include <string>
#include <vector>

#include "redeem_sdk/KovConfig.h"
#include "redeem_sdk/KovTypes.h"

namespace KovNS {

struct CostTotalParam {
    float minAmount = 0;
    float randMin = 0;
    float randMax = 0;
};

class CashRuleManager {
public:
    virtual ~CashRuleManager() = default;
    virtual ValueLimit GetNextValueLimit() = 0;
};

class BaseCostTotalCashRule : public CashRuleManager {
public:
    std::string currency;
    std::vector<CostTotalParam> param;

    BaseCostTotalCashRule(std::string currency, const CashRule& cashRule);

    virtual std::string ToString() const;
    ValueLimit GetNextValueLimit() override;
    virtual CashRuleManagerType GetCashRuleManagerType() const = 0;
    virtual float GetJudgeValue() const = 0;

    // Band for a total: band k covers [its minAmount, band k+1's minAmount); the first band also
    // covers everything below the second band's minAmount, the last everything above its own.
    const CostTotalParam& PickParam(float nowValue) const;
};

// Judges by the cash total of the currency.
class CostTotalCashRule : public BaseCostTotalCashRule {
public:
    using BaseCostTotalCashRule::BaseCostTotalCashRule;
    CashRuleManagerType GetCashRuleManagerType() const override { return CashRuleManagerType::CostTotalCashRule; }
    float GetJudgeValue() const override;
};

// Judges by the random-cash total of the currency.
class RandCostTotalCashRule : public BaseCostTotalCashRule {
public:
    using BaseCostTotalCashRule::BaseCostTotalCashRule;
    CashRuleManagerType GetCashRuleManagerType() const override { return CashRuleManagerType::RandCostTotalCashRule; }
    float GetJudgeValue() const override;
};

}  // namespace KovNS
