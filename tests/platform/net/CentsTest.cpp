/*
 * Checks the money type that holds an amount as a whole count of cents, so that sums stay exact.
 * Amounts come in as doubles, floats or texts, and an input that is not a bounded amount gives an
 * empty optional. The way out is covered too: text, float and double mirrors, and the display text
 * with a symbol and a style. Each test stands alone and shares no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/net/Cents.h"

using engine::Cents;

TEST(Cents, AmountsFromOutsideBecomeCentsByTheirDecimalDigits) {
    struct Case { double amount; std::optional<int64_t> cents; };
    // Halves round away from zero: 71.345 gives 7135 and -71.345 gives -7135, while 71.344 stays
    // at 7134. 1e13 is still accepted; the slightly larger 1.0000001e13 gives none, as infinity
    // and NaN do.
    const Case cases[] = {
        {71.345, 7135},  {71.344, 7134}, {-71.345, -7135}, {0.005, 1},  {0.004, 0},
        {25.0, 2500},    {1e-47, 0},     {1e13, 1'000'000'000'000'000}, {1.0000001e13, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt}, {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = Cents::FromAmount(c.amount);
        ASSERT_EQ(got.has_value(), c.cents.has_value()) << c.amount;
        if (got) {
            EXPECT_EQ(got->count(), *c.cents) << c.amount;
        }
    }
    // A float keeps the digits it was written with.
    EXPECT_EQ(Cents::FromFloat(0.005f)->count(), 1);
    // Widened to double, 0.005f is about 0.00499999989, which would round to 0 cents, and 57.94f
    // is about 57.9399986, which truncation would turn into 5793.
    EXPECT_EQ(Cents::FromFloat(57.94f)->count(), 5794);
}

TEST(Cents, TextsReadBackOnlyWhenWhollyABoundedAmount) {
    EXPECT_EQ(Cents::Parse("71.35")->count(), 7135);
    EXPECT_EQ(Cents::Parse(" +12.5 ")->count(), 1250);
    EXPECT_EQ(Cents::Parse("1e3")->count(), 100000);
    for (const char* bad : {"", "12.5x", "abc", "1e300", "nan", "inf"}) EXPECT_FALSE(Cents::Parse(bad)) << bad;

    EXPECT_EQ(Cents::ParseCount("7135")->count(), 7135);
    EXPECT_EQ(Cents::ParseCount(" -5 ")->count(), -5);
    // A count takes no decimal point, and its bound lies below the int64_t range:
    // 9223372036854775807 fits the type and is still refused.
    for (const char* bad : {"", "71.35", "12a", "9223372036854775807", "1000000000000000001"})
        EXPECT_FALSE(Cents::ParseCount(bad)) << bad;
}

TEST(Cents, TextMirrorsAndSumsStayExact) {
    EXPECT_EQ(Cents(7135).Text(), "71.35");
    EXPECT_EQ(Cents(5).Text(), "0.05");
    EXPECT_EQ(Cents(-120).Text(), "-1.20");
    // The smallest int64_t has no positive counterpart, so its digits cannot come from negating
    // the count in that type.
    EXPECT_EQ(Cents(std::numeric_limits<int64_t>::min()).Text(), "-92233720368547758.08");
    EXPECT_EQ(Cents(7135).ToFloat(), 71.35f);
    EXPECT_EQ(Cents(7135).ToAmount(), 71.35);
    // Ten thousand one-cent rewards are exactly 100.00, which a float total is not.
    Cents total;
    for (int i = 0; i < 10000; ++i) total += Cents(1);
    EXPECT_EQ(total.Text(), "100.00");
    // kLimit itself is a valid total: kLimit - 1 plus 1 is accepted, and one cent more gives none.
    EXPECT_EQ(engine::CheckedAdd(Cents(Cents::kLimit), Cents(1)), std::nullopt);
    EXPECT_EQ(engine::CheckedAdd(Cents(Cents::kLimit - 1), Cents(1))->count(), Cents::kLimit);
    EXPECT_LT(Cents(1), Cents(2));
}

TEST(Cents, ScreensShowOneFormat) {
    struct Case { int64_t cents; const char* symbol; engine::MoneyStyle style; const char* text; };
    using engine::MoneyStyle;
    // Short drops zeros at the end of the fraction only: 50 cents give 0.5 and 2500 give 25, but
    // 100000 keep the zeros of 1000. The symbol stands before the minus sign.
    const Case cases[] = {
        {7135, "$", MoneyStyle::TwoDecimals, "$71.35"}, {2500, "$", MoneyStyle::TwoDecimals, "$25.00"},
        {5, "", MoneyStyle::TwoDecimals, "0.05"},       {-120, "$", MoneyStyle::TwoDecimals, "$-1.20"},
        {2500, "$", MoneyStyle::Short, "$25"},          {50, "$ ", MoneyStyle::Short, "$ 0.5"},
        {7135, "", MoneyStyle::Short, "71.35"},         {0, "$", MoneyStyle::Short, "$0"},
        {-50, "", MoneyStyle::Short, "-0.5"},           {100000, "", MoneyStyle::Short, "1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::MoneyDisplay(Cents(c.cents), c.symbol, c.style), c.text) << c.cents;
    EXPECT_EQ(engine::MoneyDisplay(Cents(5794)), "$57.94");
}
