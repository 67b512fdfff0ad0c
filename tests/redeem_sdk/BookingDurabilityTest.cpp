// A booked reward is on disk when the booking returns: its totals (cents, float mirror, rand
// total) and their key-registry entries go down in one synced transaction.
#include "redeem_sdk/SdkTestUtil.h"

#include "platform/core/Settings.h"
#include "support/SyncCountingVfs.h"

using namespace KovNS;

namespace {

class BookingDurability : public sdktest::SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        // Reopened through the counting VFS: only connections opened meanwhile are counted.
        engine::Settings::Close();
        ASSERT_TRUE(engine::Settings::Open(eng->dir().path()));
        ASSERT_TRUE(Create());
    }
    void TearDown() override {
        engine::Settings::Close();
        SdkFixture::TearDown();
    }
    testsupport::SyncCountingVfs vfs;
};

TEST_F(BookingDurability, ABookingIsSyncedAndReadsBackAfterAReopen) {
    struct Case {
        CoinRuleType rule;
        std::string currency;
        float value;
        float randAfter;
    };
    const Case cases[] = {{CoinRuleType::Rand, "coin", 2.5f, 2.5f}, {CoinRuleType::Fixed, "Amazon", 1.25f, 0.0f}};
    // The stored names (without the store's prefix).
    auto cash = [](const std::string& currency) { return "cash_amount_" + currency; };
    auto rand = [](const std::string& currency) { return "rand_cash_amount_" + currency; };
    for (const auto& c : cases) {
        const int before = vfs.walSyncs();
        KovApi::CollectCash(CanShowResult::Success(c.currency, true, PickCondition::direct, c.rule, c.value));
        EXPECT_GT(vfs.walSyncs(), before) << c.currency << ": the booking returned before it was on disk";
    }
    // What a restart reads: the store reopened from its file.
    engine::Settings::Close();
    ASSERT_TRUE(engine::Settings::Open(eng->dir().path()));
    for (const auto& c : cases) {
        EXPECT_EQ(KovStore::GetFloat(cash(c.currency), -1), c.value) << c.currency;
        EXPECT_EQ(KovStore::GetFloat(rand(c.currency), 0), c.randAfter) << c.currency;
        EXPECT_EQ(SdkFixture::Achievements().GetCashCents(c.currency), engine::Cents::FromFloat(c.value)) << c.currency;
        EXPECT_EQ(engine::Settings::GetString("KOVC_" + cash(c.currency)),
                  std::to_string(engine::Cents::FromFloat(c.value)->count()))
            << c.currency << ": the cents went down with the float";
    }
    // Every stored total is registered, so the next report carries it.
    const std::string registry = engine::Settings::GetString(KovStore::ALL_KEYS, "");
    for (const char* entry : {"KOV_cash_amount_coin#3,", "KOV_rand_cash_amount_coin#3,", "KOV_cash_amount_Amazon#3,"})
        EXPECT_NE(registry.find(entry), std::string::npos) << entry << " in " << registry;
}

}  // namespace
