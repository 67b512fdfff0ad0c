// Cash totals, counters, item conditions and active days.
#include "redeem_sdk/SdkTestUtil.h"

#include <random>

#include "platform/core/Settings.h"

using namespace KovNS;

namespace {

// Checks the SDK's reward bookkeeping: cash totals with their random share, the list of review
// ids, item conditions and the count of active days. SetUp creates the SDK object before a test
// body runs; the bodies book rewards through KovApi::CollectCash or directly through the manager,
// then read the result back through the API, the manager or the stored keys. Amounts are kept as
// whole cents with a float beside them, and several tests compare the two. Steps within a test
// build on the totals and counters left by the steps before them.
class Achievements : public sdktest::SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        ASSERT_TRUE(Create());
    }
    // The base must be named here: inside this class a plain Achievements means the class itself
    // and hides the inherited accessor.
    KovAchievementManager& am() { return SdkFixture::Achievements(); }
    static CanShowResult Reward(float v, CoinRuleType t, const std::string& cur = "coin") {
        return CanShowResult::Success(cur, true, PickCondition::direct, t, v);
    }
};

}  // namespace

// 0.25 and 1.0 have exact binary forms, so the floats can be compared with EXPECT_EQ. A currency
// without bookings reads as 0.
TEST_F(Achievements, RandomRewardsRaiseBothTotalsFixedOnlyTheCashTotal) {
    KovApi::CollectCash(Reward(0.25f, CoinRuleType::Rand));
    EXPECT_EQ(KovApi::GetCash("coin"), 0.25f);
    EXPECT_EQ(am().GetRandCash("coin"), 0.25f);
    KovApi::CollectCash(Reward(1.0f, CoinRuleType::Fixed));
    EXPECT_EQ(KovApi::GetCash("coin"), 1.25f);
    EXPECT_EQ(am().GetRandCash("coin"), 0.25f);
    EXPECT_EQ(KovApi::GetCash("Amazon"), 0.0f);
}

TEST_F(Achievements, SubtractionKeepsTheRandomTotalAtOrAboveZero) {
    struct Case {
        float cash, rand, sub;
        float cashAfter, randAfter;
    };
    // The subtraction comes off both totals in full: 10 and 7 less 5 leave 5 and 2. Only the
    // random total stops at zero: 3 and 1 less 5 give -2 and 0.
    const Case cases[] = {{12.5f, 4, 12.5f, 0, 0}, {10, 7, 5, 5, 2}, {3, 1, 5, -2, 0}};
    for (const auto& c : cases) {
        // A currency per case (c125, c100, c30) keeps the totals of the cases apart.
        std::string cur = "c" + std::to_string(int(c.cash * 10));
        // A random reward raises both totals, so the fixed part is the remainder: 8.5 fixed plus 4
        // random give 12.5 cash, 4 of it random.
        am().AddCash(Reward(c.cash - c.rand, CoinRuleType::Fixed, cur)).AddCash(Reward(c.rand, CoinRuleType::Rand, cur));
        am().SubCash(cur, *engine::Cents::FromFloat(c.sub));
        EXPECT_EQ(am().GetCash(cur), c.cashAfter) << cur;
        EXPECT_EQ(am().GetRandCash(cur), c.randAfter) << cur;
    }
}

TEST_F(Achievements, ReviewIdsAreAppendedEachAfterAComma) {
    am().SaveReviewID("r1").SaveReviewID("r2");
    // The comma comes before an id, so the list starts with one, and splitting it at commas yields
    // an empty first part.
    EXPECT_EQ(KovStore::GetString("review_ids"), ",r1,r2");
}

TEST_F(Achievements, TenThousandRandomRewardsAddUpToTheCent) {
    // The fixed seed makes the generator deliver the same sequence on each run.
    std::mt19937 gen(99);
    std::uniform_real_distribution<float> d(0.01f, 5.0f);
    // Each reward counts by the cents it is shown with.
    int64_t cents = 0, randCents = 0;
    float naive = 0;
    for (int i = 0; i < 10000; ++i) {
        float v = d(gen);
        // Multiples of 3 are fixed rewards: 3334 fixed and 6666 random out of 10000.
        bool rnd = i % 3 != 0;
        // AddCash is the booking without the store flush CollectCash adds (a disk sync each).
        am().AddCash(Reward(v, rnd ? CoinRuleType::Rand : CoinRuleType::Fixed));
        // Rounding happens per reward, before adding: two rewards of 0.014 count as 2 cents, while
        // their sum 0.028 would round to 3.
        cents += engine::Cents::FromFloat(v)->count();
        if (rnd) randCents += engine::Cents::FromFloat(v)->count();
        // The amounts added here are already rounded, so any drift comes from float addition
        // alone. Near 25000 neighbouring floats lie about 0.002 apart, and each addition may lose
        // up to half of that.
        naive += engine::Cents::FromFloat(v)->ToFloat();
    }
    EXPECT_EQ(am().GetCashCents("coin"), engine::Cents(cents));
    EXPECT_EQ(am().GetRandCashCents("coin"), engine::Cents(randCents));
    // The float mirrors are the totals' own floats.
    EXPECT_EQ(KovApi::GetCash("coin"), engine::Cents(cents).ToFloat());
    EXPECT_EQ(am().GetRandCash("coin"), engine::Cents(randCents).ToFloat());
    // A plain float sum drifts well past a cent over the same bookings: the test can tell.
    EXPECT_GT(std::fabs(static_cast<double>(naive) - static_cast<double>(cents) / 100), 0.005);

    // Taking the whole total off (what an accepted "AllAmount" review does) leaves exactly 0,
    // and later bookings count from there.
    am().SubCash("coin", am().GetCashCents("coin"));
    EXPECT_EQ(KovApi::GetCash("coin"), 0.0f);
    // The random total is smaller than the amount taken off, so it is stopped at zero.
    EXPECT_EQ(am().GetRandCash("coin"), 0.0f);
    KovApi::CollectCash(Reward(0.1f, CoinRuleType::Rand));
    // An exact 0.1f shows that no fraction of the earlier bookings was left behind.
    EXPECT_EQ(KovApi::GetCash("coin"), 0.1f);
    EXPECT_EQ(KovStore::GetAll().size(), 3u) << "the cents stay out of the registry";
}

TEST_F(Achievements, ATotalChangedBehindTheSdkWins) {
    KovApi::CollectCash(Reward(1.3f, CoinRuleType::Rand));
    // Writes the float directly under its full key, so the stored cents still say 130 while the
    // float says 50. The float is believed: 5000 cents, and the next 0.5 makes 50.5.
    engine::Settings::SetFloat("KOV_cash_amount_coin", 50.0f);
    EXPECT_EQ(am().GetCashCents("coin"), engine::Cents(5000));
    KovApi::CollectCash(Reward(0.5f, CoinRuleType::Fixed));
    EXPECT_EQ(KovApi::GetCash("coin"), 50.5f);
    EXPECT_TRUE(eng->log().contains("does not match the stored value"));
}

TEST_F(Achievements, ItemsNeedTheirPriceAndEveryCondition) {
    auto cond = [](const char* name, int v, const char* op = ">=") {
        KovItemCondition c;
        c.name = name;
        c.value = v;
        c.op = op;
        return c;
    };
    // The price is 100.00, exactly the cash booked below, so equality is enough and one cent more
    // (10001) is not. The active_day condition of 0 is met from the start.
    KovItem item{"coin", "P100", engine::Cents(10000), {cond("cp_level", 40, "<"), cond("active_day", 0)}};
    KovApi::CollectCash(Reward(100, CoinRuleType::Fixed));
    KovApi::SetLevel(39);
    // If the "<" were applied, level 39 would pass; the refusal shows the value is treated as a
    // minimum.
    EXPECT_FALSE(item.CanBuy()) << "level 39 of 40, whatever op says";
    KovApi::SetLevel(40);
    EXPECT_TRUE(item.CanBuy());
    item.price = engine::Cents(10001);
    EXPECT_FALSE(item.CanBuy()) << "cash below the price";

    // The cash of 100 covers this price of 1.00 easily, so the ad counter alone decides.
    KovItem phone{"coin", "phone", engine::Cents(100), {cond("show_ad_number", 2)}};
    EXPECT_FALSE(phone.CanBuy());
    KovApi::IncShowAdNumber();
    KovApi::IncShowAdNumber();
    EXPECT_TRUE(phone.CanBuy());
    EXPECT_EQ(cond("show_ad_number", 0).GetNowValue(), 2);
    EXPECT_EQ(cond("open_times", 0).GetNowValue(), 0) << "only the three counters are known";
    // An opening has been counted by now, yet the condition reads 0 for this name, so a minimum of
    // 1 is not reached.
    KovItem opens{"coin", "o", engine::Cents(100), {cond("open_times", 1)}};
    EXPECT_FALSE(opens.CanBuy());
}

TEST_F(Achievements, ActiveDaysCountDistinctLocalCalendarDays) {
    EXPECT_EQ(am().GetOpenTimes(), 1) << "creating the SDK object counts one opening";
    // Eight hours ahead of UTC moves local midnight to 16:00Z, which puts the second and third
    // steps on different days.
    engine::Clock::SetLocalOffset(std::chrono::hours(8));
    struct Step {
        const char* utc;  // the server time of an opening
        int64_t ts;
        int activeDays;
        const char* lastDate;
    };
    // The rows run in order on one store, each compared with the date the previous one left. The
    // gap from January to March adds one day, not the days in between.
    const Step steps[] = {
        {"2024-01-01 10:00Z", 1704103200, 1, "2024-01-01"},  // first ever: 1
        {"2024-01-01 15:00Z", 1704121200, 1, "2024-01-01"},  // 23:00 local, same day
        {"2024-01-01 16:30Z", 1704126600, 2, "2024-01-02"},  // 00:30 local the next day
        {"2024-01-02 12:00Z", 1704196800, 2, "2024-01-02"},
        {"2024-03-01 12:00Z", 1709294400, 3, "2024-03-01"},
    };
    for (const auto& s : steps) {
        am().CountActiveDay(s.ts);
        EXPECT_EQ(am().GetActiveDay(), s.activeDays) << s.utc;
        EXPECT_EQ(KovStore::GetString("last_date"), s.lastDate) << s.utc;
    }
}
