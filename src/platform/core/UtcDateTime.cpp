/*
 * Converts between a count of 100 ns ticks from year 1 and calendar fields, text, Unix
 * milliseconds and the system clock. Parse cuts fixed-width digits out of the text and passes them
 * to FromParts, which checks the ranges and builds the ticks through DaysFromCivil; ToString goes
 * back through CivilFromDays. Clock and millisecond values are offsets from 1970 and go through
 * AddTicks, which stops at the ends of the calendar.
 */
#include "platform/core/UtcDateTime.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

constexpr int64_t kTicksPerDay = 86'400 * UtcDateTime::kTicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = 719'162;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1..12, since it indexes the table unchecked; FromParts tests the month before it
// calls this.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Proleptic Gregorian calendar, days relative to 1970-01-01 (valid for every year used here).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the year's end, where it shifts no later month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    // So 1970-01-01 has era 4, yoe 369 and doe 135080, and 584388 + 135080 - 719468 is 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take the leap days out before the division by 365. On the last day of an
    // era, doe 146096, they give 146096 - 100 + 4 - 1 = 145999 and so year 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Reads exactly `n` decimal digits at `pos`.
bool Digits(std::string_view s, size_t pos, size_t n, int64_t& out) {
    // No bounds check on `s`: the caller vouches for pos + n, as Parse does by its length test.
    // After a false return `out` may hold a partial number.
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

UtcDateTime UtcDateTime::FromTimePoint(engine::Clock::TimePoint t) {
    // floor rather than a cast, which would round instants before 1970 towards zero, and so
    // forward in time.
    const int64_t since = std::chrono::floor<Ticks>(t.time_since_epoch()).count();
    return MinValue().AddTicks(kUnixEpochTicks).AddTicks(since);
}

UtcDateTime UtcDateTime::FromUnixMillis(int64_t ms) {
    // Far outside the calendar either way; the ticks of such a count do not fit an int64.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10'000;
    if (ms > kLimit) return MaxValue();
    if (ms < -kLimit) return MinValue();
    return FromTicks(kUnixEpochTicks).AddTicks(ms * 10'000);
}

UtcDateTime UtcDateTime::Now() { return FromTimePoint(engine::Clock::UtcNow()); }

std::optional<UtcDateTime> UtcDateTime::FromParts(int year, int month, int day, int hour, int minute,
                                                  int second, int64_t fractionTicks) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= kTicksPerSecond)
        return std::nullopt;
    const int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    return UtcDateTime(days * kTicksPerDay + (hour * 3600 + minute * 60 + second) * kTicksPerSecond +
                       fractionTicks);
}

engine::Clock::TimePoint UtcDateTime::ToTimePoint() const {
    using Dur = engine::Clock::TimePoint::duration;
    const int64_t since = ticks_ - kUnixEpochTicks;
    // Saturate where the system clock's range ends.
    const auto limit = std::chrono::duration_cast<Ticks>(Dur::max()).count();
    if (since >= limit) return engine::Clock::TimePoint::max();
    if (since <= -limit) return engine::Clock::TimePoint::min();
    return engine::Clock::TimePoint(std::chrono::duration_cast<Dur>(Ticks(since)));
}

// Worked cases: 1 tick before 1970 gives -(10000 / 10000) = -1 ms, and 10'001 ticks before gives
// -(20000 / 10000) = -2 ms.
int64_t UtcDateTime::ToUnixMillis() const {
    const int64_t since = ticks_ - kUnixEpochTicks;
    // Floor division, so instants before 1970 round down like the clock does.
    return since >= 0 ? since / 10'000 : -((-since + 9'999) / 10'000);
}

UtcDateTime UtcDateTime::AddTicks(int64_t delta) const {
    // Subtracting from the limit avoids forming a sum that could overflow.
    if (delta > 0 && ticks_ > kMaxTicks - delta) return MaxValue();
    if (delta < 0 && ticks_ < -delta) return MinValue();
    return UtcDateTime(ticks_ + delta);
}

double UtcDateTime::SecondsSince(UtcDateTime other) const {
    return static_cast<double>(ticks_ - other.ticks_) / static_cast<double>(kTicksPerSecond);
}

std::string UtcDateTime::ToString() const {
    const int64_t days = ticks_ / kTicksPerDay;
    int64_t rest = ticks_ % kTicksPerDay;
    int y = 0, m = 0, d = 0;
    CivilFromDays(days - kEpochDays, y, m, d);
    const int hh = static_cast<int>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    const int mm = static_cast<int>(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    const int ss = static_cast<int>(rest / kTicksPerSecond);
    const auto frac = static_cast<unsigned long long>(rest % kTicksPerSecond);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lluZ", y, m, d, hh, mm, ss, frac);
    return buf;
}

std::optional<UtcDateTime> UtcDateTime::Parse(std::string_view s) {
    // 0123456789012345678901234567
    // YYYY-MM-DDTHH:MM:SS.fffffffZ
    if (s.size() != 28 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.' || s[27] != 'Z')
        return std::nullopt;
    int64_t y, mo, d, h, mi, se, f;
    // The length test makes these fixed positions valid, and Digits refuses signs and blanks.
    // Ranges, such as hour 24 or second 60, are left to FromParts.
    if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
        !Digits(s, 14, 2, mi) || !Digits(s, 17, 2, se) || !Digits(s, 20, 7, f))
        return std::nullopt;
    return FromParts(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d), static_cast<int>(h),
                     static_cast<int>(mi), static_cast<int>(se), f);
}
