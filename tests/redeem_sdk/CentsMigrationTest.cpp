// Stores of earlier builds kept each cash total as a float (registered, read by the achievement
// map and the server) with a double twin under "KOVX_"; the total's truth is now whole cents under
// "KOVC_". A store of an earlier format gets its cents from the twins in one settings step, once,
// and the float stays the mirror.
#include <sqlite3.h>

#include <filesystem>

#include "redeem_sdk/SdkTestUtil.h"

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/net/Cents.h"

using namespace KovNS;

namespace {

class CentsMigration : public sdktest::SdkFixture {
protected:
    std::string Db() const { return eng->dataDir() + "/settings.sqlite3"; }
    // A total as the earlier build wrote it: the float under its registered key and, when given,
    // the double twin's text.
    static void WriteEarlier(const std::string& name, float total, const char* twin) {
        engine::Settings::SetFloat("KOV_" + name, total);
        if (twin) engine::Settings::SetString("KOVX_" + name, twin);
        engine::Settings::SetString(KovStore::ALL_KEYS,
                                    engine::Settings::GetString(KovStore::ALL_KEYS, "") + "KOV_" + name + "#3,");
    }
    // The store as the earlier build left it: its keys as written so far, its format before the step.
    void SaveAsEarlierFormat() {
        engine::Settings::Close();
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(Db().c_str(), &c), SQLITE_OK);
        const std::string sql = "PRAGMA user_version = " + std::to_string(KovAchievementManager::kCentsStep - 1);
        EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(c);
    }
    // The game starts (again): the store opens, the SDK objects are made anew.
    void Start() {
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        ASSERT_TRUE(Create());
    }
    static std::string CentsText(const std::string& name) { return engine::Settings::GetString("KOVC_" + name, "<none>"); }
    static float Mirror(const std::string& name) { return engine::Settings::GetFloat("KOV_" + name, -1); }
};

struct EarlierTotal {
    const char* name;
    float stored;
    const char* twin;      // nullptr: the earlier build wrote none
    int64_t cents;         // the truth after the start
    const char* keyAfter;  // "KOVC_" text after the start
};

// Twins that still round to their float give their cents; a twin the float disagrees with (someone
// else wrote the float) or that does not read gives way to the float; without a twin the float is
// the total and nothing is written until the next booking.
const EarlierTotal kEarlier[] = {
    {"cash_amount_coin", 71.347f, "71.347", 7135, "7135"},
    {"rand_cash_amount_coin", 12.5f, "12.5", 1250, "1250"},
    {"cash_amount_big", static_cast<float>(987654321.125), "987654321.125", 98765432113, "98765432113"},
    {"cash_amount_diamond", 10.0f, "99.5", 1000, "1000"},
    {"cash_amount_odd", 2.5f, "2.5x", 250, "250"},
    {"cash_amount_Amazon", 3.0f, nullptr, 300, "<none>"},
};

TEST_F(CentsMigration, EarlierTwinsBecomeCentsOnceAndGoAcrossRestarts) {
    for (const auto& e : kEarlier) WriteEarlier(e.name, e.stored, e.twin);
    SaveAsEarlierFormat();
    Start();
    auto check = [&](const char* when) {
        for (const auto& e : kEarlier) {
            SCOPED_TRACE(std::string(when) + " " + e.name);
            EXPECT_EQ(CentsText(e.name), e.keyAfter);
            EXPECT_FALSE(engine::Settings::HasKey(std::string("KOVX_") + e.name)) << "the twin is gone";
            const std::string currency = std::string(e.name).substr(std::string(e.name).rfind('_') + 1);
            const bool rand = std::string(e.name).rfind("rand_", 0) == 0;
            auto& am = Achievements();
            EXPECT_EQ(rand ? am.GetRandCashCents(currency) : am.GetCashCents(currency), engine::Cents(e.cents));
            // The mirror the achievement map and the server read is the truth's float.
            if (e.twin) {
                EXPECT_EQ(Mirror(e.name), engine::Cents(e.cents).ToFloat());
            }
        }
    };
    check("first start");
    EXPECT_EQ(engine::Settings::GetString(KovStore::ALL_KEYS, "").find("KOVC_"), std::string::npos)
        << "the cents stay outside the key registry, so the achievement map is unchanged";
    Start();
    check("after a restart");

    // Bookings go on from the cents; the mirror follows in the same write.
    KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Rand, 0.35f));
    KovApi::CollectCash(CanShowResult::Success("Amazon", false, PickCondition::direct, CoinRuleType::Fixed, 2.0f));
    Start();
    EXPECT_EQ(CentsText("cash_amount_coin"), "7170");
    EXPECT_EQ(CentsText("rand_cash_amount_coin"), "1285");
    EXPECT_EQ(CentsText("cash_amount_Amazon"), "500");
    EXPECT_EQ(Mirror("cash_amount_coin"), 71.70f);
    EXPECT_EQ(Mirror("cash_amount_Amazon"), 5.0f);
    EXPECT_EQ(Achievements().GetCashCents("coin"), engine::Cents(7170));
}

TEST_F(CentsMigration, TheStoreOfTheLastReleasedBuildGetsItsCents) {
    // As main left it before the cents (tests/fixtures/README.md): twins for both currencies.
    engine::Settings::Close();
    for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(Db() + side);
    std::filesystem::copy_file(testsupport::SourceDir() + "/tests/fixtures/settings-1.0.0-main.sqlite3", Db());
    Start();
    struct Case { const char* name; const char* cents; };
    for (const Case& c : {Case{"cash_amount_coin", "7262"}, Case{"rand_cash_amount_coin", "6262"},
                          Case{"cash_amount_Amazon", "969"}, Case{"rand_cash_amount_Amazon", "669"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CentsText(c.name), c.cents);
        EXPECT_EQ(Mirror(c.name), engine::Cents::ParseCount(c.cents)->ToFloat());
        EXPECT_FALSE(engine::Settings::HasKey(std::string("KOVX_") + c.name));
    }
    EXPECT_EQ(KovApi::GetCashCents("coin").Text(), "72.62") << "what the wallet shows and a cash-out sends";
    Start();
    EXPECT_EQ(Achievements().GetCashCents("Amazon"), engine::Cents(969));
}

TEST_F(CentsMigration, AFloatWrittenBehindTheCentsWinsAsTheTwinDidBefore) {
    WriteEarlier("cash_amount_coin", 40.25f, "40.25");
    SaveAsEarlierFormat();
    Start();
    EXPECT_EQ(CentsText("cash_amount_coin"), "4025");
    // Someone else writes the float only: the cents no longer match it, the float is the total.
    engine::Settings::SetFloat("KOV_cash_amount_coin", 12.0f);
    Start();
    EXPECT_EQ(Achievements().GetCashCents("coin"), engine::Cents(1200));
    KovApi::CollectCash(CanShowResult::Success("coin", true, PickCondition::direct, CoinRuleType::Fixed, 1.0f));
    EXPECT_EQ(CentsText("cash_amount_coin"), "1300");
    EXPECT_EQ(Mirror("cash_amount_coin"), 13.0f);
}

TEST_F(CentsMigration, ATotalThatIsNoAmountKeepsItsTwin) {
    // Beyond what money can be: nothing to turn into cents, so nothing stored is dropped.
    WriteEarlier("cash_amount_coin", 3e13f, "3e13");
    SaveAsEarlierFormat();
    Start();
    EXPECT_EQ(engine::Settings::GetString("KOVX_cash_amount_coin"), "3e13");
    EXPECT_FALSE(engine::Settings::HasKey("KOVC_cash_amount_coin"));
    EXPECT_EQ(Achievements().GetCashCents("coin"), engine::Cents());
}

}  // namespace
