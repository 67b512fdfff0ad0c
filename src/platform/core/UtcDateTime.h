#pragma once
// A UTC instant in 100 ns ticks since 0001-01-01T00:00:00Z, and its one stored text form:
// "YYYY-MM-DDTHH:MM:SS.fffffffZ" (ISO 8601, 7 fraction digits), culture-invariant, so every value
// reads back exactly, including MinValue ("0001-01-01T00:00:00.0000000Z"). Settings-store values
// holding a moment in time use this form.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Time.h"

class UtcDateTime {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    // Ticks of 1970-01-01T00:00:00Z.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    // Ticks of 9999-12-31T23:59:59.9999999Z.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    constexpr UtcDateTime() = default;
    static constexpr UtcDateTime FromTicks(int64_t ticks) {
        return UtcDateTime(ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks);
    }
    static constexpr UtcDateTime MinValue() { return UtcDateTime(0); }
    static constexpr UtcDateTime MaxValue() { return UtcDateTime(kMaxTicks); }

    static UtcDateTime FromTimePoint(engine::Clock::TimePoint t);
    static UtcDateTime FromUnixMillis(int64_t ms);
    // engine::Clock::UtcNow(), so a fake clock moves it.
    static UtcDateTime Now();
    // Calendar fields are checked; nullopt when they do not name a moment in years 1..9999.
    static std::optional<UtcDateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                                int second = 0, int64_t fractionTicks = 0);

    constexpr int64_t ticks() const { return ticks_; }
    constexpr bool IsMin() const { return ticks_ == 0; }
    // Only meaningful within the range of the system clock (about 1678..2262).
    engine::Clock::TimePoint ToTimePoint() const;
    int64_t ToUnixMillis() const;

    // Saturates at MinValue / MaxValue instead of leaving the calendar.
    UtcDateTime AddTicks(int64_t delta) const;
    UtcDateTime AddSeconds(int64_t s) const { return AddTicks(s * kTicksPerSecond); }
    UtcDateTime AddMinutes(int64_t m) const { return AddTicks(m * kTicksPerMinute); }
    // (this - other) in seconds and minutes, with fractions.
    double SecondsSince(UtcDateTime other) const;
    double MinutesSince(UtcDateTime other) const { return SecondsSince(other) / 60.0; }

    constexpr auto operator<=>(const UtcDateTime&) const = default;

    // "2026-12-23T05:51:55.0000000Z".
    std::string ToString() const;
    // Accepts exactly the form ToString writes; anything else is nullopt.
    static std::optional<UtcDateTime> Parse(std::string_view text);

private:
    constexpr explicit UtcDateTime(int64_t ticks) : ticks_(ticks) {}
    int64_t ticks_ = 0;
};
