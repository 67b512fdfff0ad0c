// Submitted amounts become whole cents the way the device forms them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReportedTotal.h"

namespace {

TEST(Cents, AnAmountRoundsHalfAwayFromZeroOnItsOwnDigits) {
    struct Case {
        double amount;
        int64_t cents;
    };
    const Case cases[] = {
        {71.347, 7135},  {71.345, 7135},        {71.344, 7134},         {1.005, 101},
        {0.005, 1},      {0.0049, 0},           {25, 2500},             {24.999, 2500},
        {24.994, 2499},  {1e-9, 0},             {0, 0},                 {-1.005, -101},
        {12.34, 1234},   {123456.785, 12345679}, {987654321.125, 98765432113}, {1e9, 100000000000},
        // Amounts whose digits are longer than any text buffer: nothing, not none.
        {1e-47, 0},      {-1e-300, 0},          {5e-324, 0},            {0.000999, 0},
        {0.001, 0},      {1e13, 1000000000000000}, {-1e13, -1000000000000000},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Cents::FromAmount(c.amount), engine::Cents(c.cents)) << c.amount;
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, the infinities and amounts out of range give no value, which is different from zero
    // cents. 1e13 is still accepted above and 2e13 is not.
    for (double bad : {std::nan(""), inf, -inf, 2e13}) EXPECT_FALSE(engine::Cents::FromAmount(bad)) << bad;
}

// Near 71, neighbouring floats are about 0.0000076 apart, so 71.345 and 71.3449999 narrow to the
// same float, yet 7135 must match the first and 7134 the second. Near 987654321 the step is 64, so
// 987654340 and 987654321.125 both narrow to 987654336.
TEST(Cents, AnAmountMatchesTheFloatTotalItWasFormedFrom) {
    struct Case {
        int64_t cents;
        double total;
        bool matches;
    };
    const Case cases[] = {
        {7135, 71.347, true},  {7135, 71.345, true},  {7134, 71.3449999, true},  // the float reads 71.345
        {7136, 71.347, false}, {7134, 71.347, false}, {7135, 71.3, false},
        {2500, 24.999, true},  {2500, 25, true},      {2501, 25, false},
        {98765432113, 987654340.0, true},  // what a float keeps of 987654321.125
        {98765432113, 987000000.0, false}, {0, std::nan(""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(server::MatchesReportedTotal(engine::Cents(c.cents), c.total), c.matches) << c.cents << " " << c.total;
}

TEST(Cents, EveryCentsValueHasItsText) {
    const std::pair<int64_t, const char*> cases[] = {
        {7135, "71.35"}, {5, "0.05"}, {0, "0.00"}, {-120, "-1.20"}, {-1, "-0.01"},
        {std::numeric_limits<int64_t>::max(), "92233720368547758.07"},
        {std::numeric_limits<int64_t>::min(), "-92233720368547758.08"},
    };
    // The smallest int64 has no positive counterpart, so Text cannot simply negate it, and -1 must
    // keep its sign although its whole part is zero.
    for (auto& [cents, text] : cases) EXPECT_EQ(engine::Cents(cents).Text(), text) << cents;
}

}  // namespace
