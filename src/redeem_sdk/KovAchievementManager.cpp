/*
 * Keeps the player's counters and cash totals in the settings stores. Each cash total is held
 * twice, as cents text in Settings and as a float in KovStore: ReadCents trusts the text only
 * while both agree, and WriteCents sets both inside a transaction. AddCash, SubCash and CreditCash
 * are read-change-write steps built on that pair. Building the manager counts an opening and asks
 * for the server time, whose answer reaches CountActiveDay.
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

// A missing total reads as 0, and a float that cannot be turned into cents also gives zero cents.
engine::Cents OfFloat(const std::string& name) {
    return engine::Cents::FromFloat(KovStore::GetFloat(name, 0)).value_or(engine::Cents());
}

// The cents of a total: its integer text while the float still mirrors it; otherwise the float was
// written by someone else and wins.
engine::Cents ReadCents(const std::string& name) {
    const std::string text = engine::Settings::GetString(KovAchievementManager::CentsKey(name), "");
    if (text.empty()) return OfFloat(name);
    const auto cents = engine::Cents::ParseCount(text);
    // Exact float equality works because WriteCents made the mirror with the same ToFloat(). Text
    // "7135" holds while the float is 71.35f; if the float is then set to 80, the text is ignored
    // and the total is 8000 cents.
    if (cents && cents->ToFloat() == KovStore::GetFloat(name, 0)) return *cents;
    engine::Log::Warning("kov: the total of " + name + " in cents does not match the stored value; using the stored value");
    return OfFloat(name);
}

// These are two separate writes, so callers run it inside Settings::Transaction; a float stored
// without its text would make ReadCents fall back to the float.
void WriteCents(const std::string& name, engine::Cents value) {
    KovStore::SetFloat(name, value.ToFloat());
    engine::Settings::SetString(KovAchievementManager::CentsKey(name), std::to_string(value.count()));
}

}  // namespace

bool KovAchievementManager::MigrateExactTotals(engine::SettingsRows& rows) {
    const std::string prefix = kLegacyExactPrefix;
    for (const std::string& key : rows.Keys(prefix)) {
        // For example, "KOVX_cash_amount_A" gives the name "cash_amount_A", and the mirror's key
        // is the store's prefix plus that name.
        const std::string name = key.substr(prefix.size());
        const std::string mirrorKey = std::string(KovStore::keyPrefix) + name;
        const float mirror = rows.GetFloat(mirrorKey).value_or(0.0f);
        const auto text = rows.GetString(key);
        const auto exact = text ? engine::ParseDoubleText(*text) : std::nullopt;
        std::optional<engine::Cents> cents;
        // The twin is a double, so it is narrowed before comparing: 71.345 matches a mirror of
        // 71.345f although the two differ in binary. Missing or unreadable text takes the other
        // branch.
        if (exact && static_cast<float>(*exact) == mirror) {
            cents = engine::Cents::FromAmount(*exact);
        } else {
            engine::Log::Warning("kov: the exact total of " + name +
                                 " does not match the stored value; its cents come from the stored value");
            cents = engine::Cents::FromFloat(mirror);
        }
        if (!cents) {
            // Only this total is skipped: its twin stays and the loop goes on to the others.
            engine::Log::Error("kov: the total of " + name + " is no amount; " + key + " is kept");
            continue;
        }
        // A mirror that is not there stays away: it was never registered.
        if (rows.Has(mirrorKey)) rows.SetFloat(mirrorKey, cents->ToFloat());
        rows.SetString(CentsKey(name), std::to_string(cents->count()));
        rows.Delete(key);
    }
    return true;
}

KovAchievementManager::KovAchievementManager(KovSdk* sdk) {
    // Counted before the null check, so a manager built without an SDK still records the opening.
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
    // The first counted day sets 1 whatever date is stored. After that any different date adds 1,
    // earlier or later, so two openings on one local day count once.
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
engine::Cents KovAchievementManager::GetCashCents(const std::string& currency) const {
    return ReadCents(CashKey(currency));
}
engine::Cents KovAchievementManager::GetRandCashCents(const std::string& currency) const {
    return ReadCents(RandCashKey(currency));
}

KovAchievementManager& KovAchievementManager::AddCash(const CanShowResult& result) {
    const auto value = std::isfinite(result.value) ? engine::Cents::FromFloat(result.value) : std::nullopt;
    // A non-finite value and one that FromFloat gives no cents for both end here, with the totals
    // untouched.
    if (!value) {
        engine::Log::Warning("kov: a reward without a finite value was not booked");
        return *this;
    }
    bool fits = true;
    // The total, its mirror and the rand total move together: a kill between the writes would
    // leave a mirror that disagrees with its cents or a rand total that missed the reward.
    const bool stored = engine::Settings::Transaction([&] {
        // Both sums are worked out before the first write, so a refusal leaves nothing half
        // booked. The rand sum matters only for a Rand reward; for other types its overflow is
        // ignored and its total is not written.
        const auto cash = engine::CheckedAdd(ReadCents(CashKey(result.currency)), *value);
        const auto rand = engine::CheckedAdd(ReadCents(RandCashKey(result.currency)), *value);
        if (!cash || (result.coinRuleType == CoinRuleType::Rand && !rand)) {
            fits = false;
            return false;
        }
        WriteCents(CashKey(result.currency), *cash);
        if (result.coinRuleType == CoinRuleType::Rand) WriteCents(RandCashKey(result.currency), *rand);
        return true;
    });
    // `fits` is tested first because a refused sum also ends the transaction without storing, and
    // the two cases need different messages.
    if (!fits)
        engine::Log::Error("kov: a reward of " + value->Text() + " " + result.currency +
                           " would take the total past what money can be; not booked");
    else if (!stored)
        engine::Log::Error("kov: a reward of " + result.currency + " could not be stored");
    return *this;
}

KovAchievementManager& KovAchievementManager::SubCash(const std::string& currency, engine::Cents amount) {
    // Joins the caller's transaction when there is one; on its own it is still all or nothing.
    engine::Settings::Transaction([&] {
        // With totals of 10.00 and 3.00, taking 5.00 leaves 5.00 and 0.00. Only the random-cash
        // total is floored, so the cash total can become negative.
        WriteCents(CashKey(currency), ReadCents(CashKey(currency)) - amount);
        WriteCents(RandCashKey(currency), std::max(ReadCents(RandCashKey(currency)) - amount, engine::Cents()));
        return true;
    });
    return *this;
}

bool KovAchievementManager::CreditCash(const std::string& currency, engine::Cents amount) {
    bool fits = true;
    // Joins the caller's transaction (the record's change) when there is one.
    const bool stored = engine::Settings::Transaction([&] {
        const auto cash = engine::CheckedAdd(ReadCents(CashKey(currency)), amount);
        if (!cash) {
            fits = false;
            return false;
        }
        WriteCents(CashKey(currency), *cash);
        return true;
    });
    if (!fits)
        engine::Log::Error("kov: " + amount.Text() + " " + currency + " would take the total past what money can be");
    // Unlike AddCash, failure is handed back, so a caller can abandon the change it was making
    // around this credit.
    return fits && stored;
}

int KovAchievementManager::GetOpenTimes() const { return KovStore::GetInt(OPEN_TIMES, 0); }
void KovAchievementManager::IncOpenTimes() { KovStore::AddInt(OPEN_TIMES, 1); }
void KovAchievementManager::SetLevel(int level) { KovStore::SetInt(CP_LEVEL, level); }
int KovAchievementManager::GetLevel() const { return KovStore::GetInt(CP_LEVEL, 0); }
int KovAchievementManager::GetActiveDay() const { return KovStore::GetInt(ACTIVE_DAY, 0); }
void KovAchievementManager::IncShowAdNumber() { KovStore::AddInt(SHOW_AD_NUMBER, 1); }
int KovAchievementManager::GetShowAdNumber() const { return KovStore::GetInt(SHOW_AD_NUMBER, 0); }

KovAchievementManager& KovAchievementManager::SaveReviewID(const std::string& reviewId) {
    // Ids are joined into one string, each with a comma before it: from empty, a and then b give
    // ",a,b".
    KovStore::SetString(REVIEW_ID, KovStore::GetString(REVIEW_ID, "") + "," + reviewId);
    return *this;
}

std::vector<std::pair<std::string, std::string>> KovAchievementManager::GetAllAchievement() const {
    return KovStore::GetAll();
}

void KovAchievementManager::Save() { KovStore::Save(); }

}  // namespace KovNS
