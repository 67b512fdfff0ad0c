/*
 * Checks UtcDateTime, a UTC calendar time with seven fractional digits, running from year 1 to the
 * end of year 9999. Parts, text and Unix milliseconds are converted back and forth and must agree
 * exactly. FromParts and Parse return an optional, which is empty for input they reject, while
 * arithmetic and millisecond conversion stop at MinValue or MaxValue. Now follows the engine
 * clock, so a FakeClock decides what it returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "platform/core/UtcDateTime.h"

namespace {

struct Moment {
    int y, mo, d, h, mi, s;
    // Counts of 100 nanoseconds, seven digits in the text: 1 is .0000001 and 5'000'000 is
    // .5000000.
    int64_t frac;
    const char* text;
};

TEST(UtcDateTime, WritesOneFixedTextThatReadsBackExactly) {
    // Includes both ends of the calendar, a time before 1970, and 29 February in an ordinary leap
    // year and in 2000, a century year that has one.
    const Moment cases[] = {
        {1, 1, 1, 0, 0, 0, 0, "0001-01-01T00:00:00.0000000Z"},
        {1970, 1, 1, 0, 0, 0, 0, "1970-01-01T00:00:00.0000000Z"},
        {2026, 12, 23, 5, 51, 55, 0, "2026-12-23T05:51:55.0000000Z"},
        {2024, 2, 29, 23, 59, 59, 9'999'999, "2024-02-29T23:59:59.9999999Z"},
        {2000, 2, 29, 12, 0, 0, 1, "2000-02-29T12:00:00.0000001Z"},
        {1899, 12, 31, 8, 7, 6, 5'000'000, "1899-12-31T08:07:06.5000000Z"},
        {9999, 12, 31, 23, 59, 59, 9'999'999, "9999-12-31T23:59:59.9999999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = UtcDateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.frac);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->ToString(), c.text);
        const auto back = UtcDateTime::Parse(c.text);
        ASSERT_TRUE(back.has_value());
        // Text equality alone would miss a part that ToString drops; comparing the values closes
        // the round trip.
        EXPECT_EQ(*back, *t);
    }
    EXPECT_EQ(UtcDateTime::MinValue().ToString(), "0001-01-01T00:00:00.0000000Z");
    EXPECT_TRUE(UtcDateTime::Parse("0001-01-01T00:00:00.0000000Z")->IsMin());
    EXPECT_EQ(UtcDateTime::FromParts(9999, 12, 31, 23, 59, 59, 9'999'999), UtcDateTime::MaxValue());
}

TEST(UtcDateTime, EveryDayOfFourCenturiesRoundTrips) {
    // Walks day by day across leap years and the century rules.
    UtcDateTime t = *UtcDateTime::FromParts(1899, 12, 25, 7, 30, 15, 1234567);
    const UtcDateTime end = *UtcDateTime::FromParts(2301, 1, 5);
    while (t < end) {
        const auto back = UtcDateTime::Parse(t.ToString());
        // ASSERT stops at the first bad day; the walk covers more than 146,000 of them.
        ASSERT_TRUE(back.has_value()) << t.ToString();
        ASSERT_EQ(*back, t) << t.ToString();
        t = t.AddSeconds(86'400);
    }
    // `end` is midnight, so the loop still runs for 4 January at 07:30:15 and stops at the first
    // value past it, on 5 January.
    EXPECT_EQ(t.ToString(), "2301-01-05T07:30:15.1234567Z");
}

TEST(UtcDateTime, RejectsEverythingButItsOwnForm) {
    // Many entries have the right length of 28 characters, so a length check is not enough. The
    // two with a sign would get past a number parser that accepts one: "-000000" reads as a plain
    // zero.
    const char* bad[] = {
        "",
        "garbage",
        "2026-12-23T05:51:55Z",                // no fraction
        "2026-12-23T05:51:55.000Z",            // short fraction
        "2026-12-23T05:51:55.00000000Z",       // long fraction
        "2026-12-23 05:51:55.0000000Z",        // blank for T
        "2026-12-23T05:51:55.0000000z",        // lower-case zone
        "2026-12-23T05:51:55.0000000+",        // no zone
        "12/23/2026 05:51:55.0000000 AM",      // culture-bound text
        "2026-13-01T00:00:00.0000000Z",        // month 13
        "2026-00-10T00:00:00.0000000Z",        // month 0
        "2026-02-29T00:00:00.0000000Z",        // not a leap year
        "1900-02-29T00:00:00.0000000Z",        // century without leap day
        "2026-04-31T00:00:00.0000000Z",        // April has 30 days
        "2026-01-01T24:00:00.0000000Z",        // hour 24
        "2026-01-01T00:60:00.0000000Z",        // minute 60
        "2026-01-01T00:00:60.0000000Z",        // leap second
        "0000-01-01T00:00:00.0000000Z",        // year 0
        "2026-1a-01T00:00:00.0000000Z",        // letter in a field
        "-026-01-01T00:00:00.0000000Z",        // sign
        "2026-01-01T00:00:00.-000000Z",
    };
    for (const char* text : bad) EXPECT_FALSE(UtcDateTime::Parse(text).has_value()) << text;
}

TEST(UtcDateTime, FollowsTheEngineClock) {
    const auto noon = *UtcDateTime::FromParts(2026, 3, 14, 12, 0, 0);
    // The clock starts at noon and moves only through Advance, so the times below can be compared
    // exactly.
    engine::FakeClock clock(noon.ToTimePoint());
    EXPECT_EQ(UtcDateTime::Now(), noon);
    // 90'500 ms is 1 minute and 30.5 seconds, hence 12:01:30.5.
    clock.Advance(std::chrono::milliseconds(90'500));
    EXPECT_EQ(UtcDateTime::Now().ToString(), "2026-03-14T12:01:30.5000000Z");
    EXPECT_DOUBLE_EQ(UtcDateTime::Now().SecondsSince(noon), 90.5);
    EXPECT_EQ(UtcDateTime::FromUnixMillis(noon.ToUnixMillis()), noon);
    EXPECT_EQ(UtcDateTime::FromUnixMillis(0).ToString(), "1970-01-01T00:00:00.0000000Z");
    // One millisecond before 1970 belongs to the previous second, as .9990000. Dropping the sign
    // or rounding towards zero would land on or after the epoch.
    EXPECT_EQ(UtcDateTime::FromUnixMillis(-1).ToString(), "1969-12-31T23:59:59.9990000Z");
    EXPECT_EQ(UtcDateTime::FromUnixMillis(-1).ToUnixMillis(), -1);
}

// Millisecond counts from outside (an acceptance time times 1000) past the calendar saturate.
TEST(UtcDateTime, MillisecondsOutsideTheCalendarSaturate) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    // The first two rows are neighbours: the last millisecond of 9999 converts exactly to
    // .9990000, and the next one saturates to .9999999. A millisecond is 10,000 ticks, so
    // 922'337'203'685'478 would exceed int64 once multiplied; the range has to be checked before
    // that.
    const std::pair<int64_t, UtcDateTime> cases[] = {
        {253'402'300'799'999, *UtcDateTime::FromParts(9999, 12, 31, 23, 59, 59, 9'990'000)},
        {253'402'300'800'000, UtcDateTime::MaxValue()},
        {922'337'203'685'478, UtcDateTime::MaxValue()},  // the first whose ticks do not fit
        {9'300'000'000'000'000, UtcDateTime::MaxValue()},
        {kMax, UtcDateTime::MaxValue()},
        {-62'135'596'800'000, UtcDateTime::MinValue()},
        {-922'337'203'685'478, UtcDateTime::MinValue()},
        {kMin, UtcDateTime::MinValue()},
    };
    for (auto& [ms, want] : cases) EXPECT_EQ(UtcDateTime::FromUnixMillis(ms), want) << ms;
}

TEST(UtcDateTime, ArithmeticStaysInsideTheCalendar) {
    // Going past either end gives the end itself, not an error or a wrapped date.
    EXPECT_EQ(UtcDateTime::MinValue().AddMinutes(-5), UtcDateTime::MinValue());
    EXPECT_EQ(UtcDateTime::MaxValue().AddMinutes(5), UtcDateTime::MaxValue());
    EXPECT_EQ(UtcDateTime::MinValue().AddMinutes(5).ToString(), "0001-01-01T00:05:00.0000000Z");
    const auto t = *UtcDateTime::FromParts(2026, 12, 31, 23, 58, 0);
    // Two minutes reach midnight and the other three fall in the next year, so minute, hour, day,
    // month and year all carry.
    EXPECT_EQ(t.AddMinutes(5).ToString(), "2027-01-01T00:03:00.0000000Z");
    EXPECT_DOUBLE_EQ(t.AddMinutes(5).MinutesSince(t), 5.0);
    // The minimum lies outside the system clock's range; converting it must not overflow.
    EXPECT_EQ(UtcDateTime::MinValue().ToTimePoint(), engine::Clock::TimePoint::min());
}

}  // namespace
