/*
 * Parses each configured band text into three numbers and later picks the band that applies to the
 * player's current total. GetNextValueLimit drives the choice: it asks the subclass for a total
 * through GetJudgeValue, hands it to PickParam and returns that band's two limits together with
 * the rule's type. The subclasses differ in which total they read. Bands stay in their configured
 * order, and PickParam relies on their minimums rising in that order.
 */
#include "redeem_sdk/CashRuleManager.h"

#include <limits>

#include "platform/core/Log.h"

#include "redeem_sdk/KovAchievementManager.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovSdk.h"

namespace KovNS {

namespace {

// Always written: a skipped band changes the amounts the player is offered.
void SkipBand(const std::string& currency, const std::string& why) {
    engine::Log::Warning("kov:parse the cash rule with exception: " + why + " (currency " + currency +
                         "; the band is skipped)");
}

}  // namespace

BaseCostTotalCashRule::BaseCostTotalCashRule(std::string cur, const CashRule& cashRule) : currency(std::move(cur)) {
    for (const std::string& band : cashRule.rules) {
        size_t a = band.find(','), b = a == std::string::npos ? a : band.find(',', a + 1);
        if (b == std::string::npos) {
            SkipBand(currency, "band needs three numbers: " + band);
            continue;
        }
        // A fourth field is tolerated and ignored: "0,1,2,9" reads as 0, 1 and 2.
        size_t c = band.find(',', b + 1);
        auto mn = KovBase::ParseFloat(band.substr(0, a));
        auto lo = KovBase::ParseFloat(band.substr(a + 1, b - a - 1));
        auto hi = KovBase::ParseFloat(band.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1));
        if (!mn || !lo || !hi) {
            SkipBand(currency, "not a number: " + band);
            continue;
        }
        param.push_back({*mn, *lo, *hi});
    }
}

std::string BaseCostTotalCashRule::ToString() const {
    std::string s = std::string(CashRuleManagerTypeName(GetCashRuleManagerType())) + "{currency=" + currency + ", params=[";
    for (size_t i = 0; i < param.size(); ++i) {
        if (i) s += ", ";
        s += KovBase::FloatToStirng(param[i].minAmount) + "[" + KovBase::FloatToStirng(param[i].randMin) + "," +
             KovBase::FloatToStirng(param[i].randMax) + "]";
    }
    return s + "]}";
}

const CostTotalParam& BaseCostTotalCashRule::PickParam(float nowValue) const {
    // Static because a reference to it is returned and has to outlive the call.
    static const CostTotalParam kNoBand{};
    if (param.empty()) return kNoBand;  // such a rule is never built (no usable cash rule)
    for (size_t i = 1; i <= param.size(); ++i) {
        // The last band has no successor, so the largest float serves as its end. With minimums 0,
        // 50 and 100, a total of 70 fails 50 > 70, then passes 100 > 70 at i = 2 and gets
        // param[1].
        float next = i < param.size() ? param[i].minAmount : std::numeric_limits<float>::max();
        if (next > nowValue) return param[i - 1];
    }
    return param.back();
}

ValueLimit BaseCostTotalCashRule::GetNextValueLimit() {
    float nowValue = GetJudgeValue();
    const CostTotalParam& band = PickParam(nowValue);
    KovBase::Log(std::string("pick ") + CashRuleManagerTypeName(GetCashRuleManagerType()) +
                 " params amount:" + KovBase::FloatToStirng(band.minAmount) + "[" + KovBase::FloatToStirng(band.randMin) +
                 "," + KovBase::FloatToStirng(band.randMax) + "]");
    return ValueLimit{GetCashRuleManagerType(), band.randMin, band.randMax};
}

float CostTotalCashRule::GetJudgeValue() const {
    KovSdk* sdk = KovSdk::GetInstance();
    // Without the SDK object or its manager the total counts as 0, as for a player with nothing
    // booked.
    return sdk && sdk->achievementManager ? sdk->achievementManager->GetCash(currency) : 0.0f;
}

float RandCostTotalCashRule::GetJudgeValue() const {
    KovSdk* sdk = KovSdk::GetInstance();
    return sdk && sdk->achievementManager ? sdk->achievementManager->GetRandCash(currency) : 0.0f;
}

}  // namespace KovNS
