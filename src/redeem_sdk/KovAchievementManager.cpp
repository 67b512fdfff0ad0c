/*
 * Keeps the player's counters and cash totals in persistent storage. Each cash total exists twice,
 * as a float in KovStore and as the text of a double in Settings, and bookings read and write the
 * pair through ReadExact and WriteExact inside a transaction. The constructor counts an opening
 * and, given an SDK, requests the server time, whose answer leads to CountActiveDay.
 */
#include "redeem_sdk/KovAchievementManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/NumberText.h"
#include "redeem_sdk/KovApi.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovSdk.h"
#include "redeem_sdk/KovStore.h"

namespace KovNS {

namespace {

std::string ExactKey(const std::string& name) { return "KOVX_" + name; }

// The exact total of a stored float: the double kept beside it when it still rounds to the stored
// float; otherwise the float was written by someone else and wins.
double ReadExact(const std::string& name) {
    float stored = KovStore::GetFloat(name, 0);
    std::string text = engine::Settings::GetString(ExactKey(name), "");
    // No twin has been written for this total yet, so the float itself is the starting value.
    if (text.empty()) return stored;
    auto exact = engine::ParseDoubleText(text);
    // The test allows for the precision a float lacks: a twin of 0.1 rounds to the stored 0.1f, so
    // 0.1 is returned instead of the float's 0.100000001.... If the float was changed separately,
    // the rounding differs and the twin is discarded.
    if (exact && static_cast<float>(*exact) == stored) return *exact;
    engine::Log::Warning("kov: exact total of " + name + " does not match the stored value; using the stored value");
    return stored;
}

// Both copies must come from the same double; otherwise the next ReadExact finds a mismatch and
// falls back to the float.
void WriteExact(const std::string& name, double value) {
    KovStore::SetFloat(name, static_cast<float>(value));
    engine::Settings::SetString(ExactKey(name), engine::DoubleToText(value));
}

}  // namespace

KovAchievementManager::KovAchievementManager(KovSdk* sdk) {
    IncOpenTimes();
    if (!sdk) return;
    KovApi::GetTimestampFromNetwork(
        sdk,
        [this](int64_t timestamp) { CountActiveDay(timestamp); },
        [](long code, const std::string& msg) {
            KovBase::Log("cal timestamp error " + std::to_string(code) + " " + msg);
        });
}

void KovAchievementManager::CountActiveDay(int64_t timestamp) {
    std::string date = KovBase::LocalDate(timestamp);
    KovBase::Log("call timestamp succes and get " + date);
    // The first counted day sets the counter to 1 whatever date is stored. After that, a date that
    // differs from the stored one adds a day, even an earlier one, while the same date returns
    // without writing or saving.
    if (GetActiveDay() == 0) {
        KovStore::SetInt(ACTIVE_DAY, 1);
    } else if (date != KovStore::GetString(LAST_DATE, "0000-00-00")) {
        KovBase::Log("date has updated and reset some achieve");
        KovStore::AddInt(ACTIVE_DAY, 1);
    } else {
        return;
    }
    KovStore::SetString(LAST_DATE, date);
    Save();
}

float KovAchievementManager::GetCash(const std::string& currency) const { return KovStore::GetFloat(CashKey(currency), 0); }
float KovAchievementManager::GetRandCash(const std::string& currency) const {
    return KovStore::GetFloat(RandCashKey(currency), 0);
}
double KovAchievementManager::GetCashExact(const std::string& currency) const { return ReadExact(CashKey(currency)); }
double KovAchievementManager::GetRandCashExact(const std::string& currency) const {
    return ReadExact(RandCashKey(currency));
}

KovAchievementManager& KovAchievementManager::AddCash(const CanShowResult& result) {
    // NaN or infinity added to a total would persist through the bookings that follow, so such a
    // reward is refused before anything is read or written.
    if (!std::isfinite(result.value)) {
        engine::Log::Warning("kov: a reward without a finite value was not booked");
        return *this;
    }
    // The float, its exact twin and the rand total move together: a kill between the writes
    // would leave a total that disagrees with its twin or a rand total that missed the reward.
    const bool stored = engine::Settings::Transaction([&] {
        WriteExact(CashKey(result.currency), ReadExact(CashKey(result.currency)) + result.value);
        // Fixed rewards raise only the cash total, so they do not move a player between the bands
        // of a RandCostTotalCashRule.
        if (result.coinRuleType == CoinRuleType::Rand)
            WriteExact(RandCashKey(result.currency), ReadExact(RandCashKey(result.currency)) + result.value);
        return true;
    });
    if (!stored) engine::Log::Error("kov: a reward of " + result.currency + " could not be stored");
    return *this;
}

KovAchievementManager& KovAchievementManager::SubCash(const std::string& currency, float amount,
                                                      std::optional<double> exactAmount) {
    // The exact value avoids leftovers: 71.35 as a float is about 71.3499985, so taking that off
    // an exact total of 71.35 would leave about 0.0000015.
    double a = exactAmount ? *exactAmount : static_cast<double>(amount);
    // Joins the caller's transaction when there is one; on its own it is still all or nothing.
    engine::Settings::Transaction([&] {
        WriteExact(CashKey(currency), ReadExact(CashKey(currency)) - a);
        // Cash to take off may exceed what came from random rewards. With a cash total of 10 and a
        // random total of 4, taking off 6 leaves 4 and 0. Only the random total is clamped.
        WriteExact(RandCashKey(currency), std::max(ReadExact(RandCashKey(currency)) - a, 0.0));
        return true;
    });
    return *this;
}

int KovAchievementManager::GetOpenTimes() const { return KovStore::GetInt(OPEN_TIMES, 0); }
void KovAchievementManager::IncOpenTimes() { KovStore::AddInt(OPEN_TIMES, 1); }
void KovAchievementManager::SetLevel(int level) { KovStore::SetInt(CP_LEVEL, level); }
int KovAchievementManager::GetLevel() const { return KovStore::GetInt(CP_LEVEL, 0); }
int KovAchievementManager::GetActiveDay() const { return KovStore::GetInt(ACTIVE_DAY, 0); }
void KovAchievementManager::IncShowAdNumber() { KovStore::AddInt(SHOW_AD_NUMBER, 1); }
int KovAchievementManager::GetShowAdNumber() const { return KovStore::GetInt(SHOW_AD_NUMBER, 0); }

KovAchievementManager& KovAchievementManager::SaveReviewID(const std::string& reviewId) {
    // Ids are appended with a leading comma, also for the first: "a" then "b" is stored as ",a,b".
    KovStore::SetString(REVIEW_ID, KovStore::GetString(REVIEW_ID, "") + "," + reviewId);
    return *this;
}

std::vector<std::pair<std::string, std::string>> KovAchievementManager::GetAllAchievement() const {
    return KovStore::GetAll();
}

void KovAchievementManager::Save() { KovStore::Save(); }

}  // namespace KovNS
