#pragma once
// The player-side values of the redeem SDK: cash totals per currency, openings, active days,
// level, watched videos and review ids.
//
// Cash totals are stored as floats (that is their stored and wire form), but float sums drift:
// every booking would round to the float grid of the running total. Beside each float the SDK
// keeps the total as a double (text under "KOVX_" + name, outside the key registry); bookings
// add to the double and store its float rounding, so the float never strays more than half a
// float step from the exact sum of what was booked.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "redeem_sdk/CanShowResult.h"

namespace KovNS {

class KovSdk;

class KovAchievementManager {
public:
    static constexpr const char* ACTIVE_DAY = "active_day";
    static constexpr const char* LAST_DATE = "last_date";
    static constexpr const char* CASH_AMOUNT = "cash_amount";
    static constexpr const char* RAND_CASH_AMOUNT = "rand_cash_amount";
    static constexpr const char* SHOW_AD_NUMBER = "show_ad_number";
    static constexpr const char* REVIEW_ID = "review_ids";
    static constexpr const char* CP_LEVEL = "cp_level";
    static constexpr const char* OPEN_TIMES = "open_times";

    // Counts one more opening and, with `sdk`, asks the server time to count active days.
    explicit KovAchievementManager(KovSdk* sdk);

    float GetCash(const std::string& currency) const;
    float GetRandCash(const std::string& currency) const;
    // The exact totals behind the floats.
    double GetCashExact(const std::string& currency) const;
    double GetRandCashExact(const std::string& currency) const;

    KovAchievementManager& AddCash(const CanShowResult& result);
    // Takes `amount` off the cash total (exactly `exactAmount` when given) and off the random-cash
    // total, which never goes below 0.
    KovAchievementManager& SubCash(const std::string& currency, float amount,
                                   std::optional<double> exactAmount = std::nullopt);

    int GetOpenTimes() const;
    void IncOpenTimes();
    void SetLevel(int level);
    int GetLevel() const;
    int GetActiveDay() const;
    void IncShowAdNumber();
    int GetShowAdNumber() const;
    KovAchievementManager& SaveReviewID(const std::string& reviewId);
    std::vector<std::pair<std::string, std::string>> GetAllAchievement() const;
    void Save();

    // Counts the day of `timestampSeconds` (local calendar day) as an active day.
    void CountActiveDay(int64_t timestampSeconds);

    static std::string CashKey(const std::string& currency) { return std::string(CASH_AMOUNT) + "_" + currency; }
    static std::string RandCashKey(const std::string& currency) { return std::string(RAND_CASH_AMOUNT) + "_" + currency; }
};

}  // namespace KovNS
