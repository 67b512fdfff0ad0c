#pragma once
// The player-side values of the redeem SDK: cash totals per currency, openings, active days,
// level, watched videos and review ids.
//
// A cash total's truth is whole cents (integer text under "KOVC_" + name, outside the key
// registry); the float under the registered name is its mirror, which the achievement map and the
// server read, written in the same transaction. Stores of earlier builds kept a double twin under
// "KOVX_" + name; it becomes cents once, in a numbered step of the settings store.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/SettingsMigration.h"
#include "platform/net/Cents.h"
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
    // The totals' truth behind the floats.
    engine::Cents GetCashCents(const std::string& currency) const;
    engine::Cents GetRandCashCents(const std::string& currency) const;

    // Books the reward's value in whole cents (the digits it is shown with).
    KovAchievementManager& AddCash(const CanShowResult& result);
    // Takes `amount` off the cash total and off the random-cash total, which never goes below 0.
    KovAchievementManager& SubCash(const std::string& currency, engine::Cents amount);
    // Puts `amount` back on the cash total (a rejected cash-out's return); the random-cash total
    // stays. False when it could not be stored or would take the total past what money can be.
    bool CreditCash(const std::string& currency, engine::Cents amount);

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

    // The settings step (run once, in its transaction, when a store of an earlier format opens)
    // that turns every "KOVX_" double twin into its "KOVC_" cents and sets the float mirror to
    // match. The twin counts while it still rounds to its float (as it was read), else the float
    // does; a total that is no amount either way keeps its twin.
    static constexpr int kCentsStep = 2;
    static bool MigrateExactTotals(engine::SettingsRows& rows);

    static std::string CentsKey(const std::string& name) { return "KOVC_" + name; }
    static constexpr const char* kLegacyExactPrefix = "KOVX_";

    static std::string CashKey(const std::string& currency) { return std::string(CASH_AMOUNT) + "_" + currency; }
    static std::string RandCashKey(const std::string& currency) { return std::string(RAND_CASH_AMOUNT) + "_" + currency; }
};

}  // namespace KovNS
