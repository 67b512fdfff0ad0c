#pragma once
// Money as whole cents in an int64: the one form an amount takes between the economy file and the
// payout. An amount from outside (a file's double, a body's text, a stored float mirror) becomes
// cents once, where it enters, by one rule: its shortest decimal digits rounded half away from zero
// at the second decimal (71.345 gives 7135 although 71.345 * 100 is 7134.4999... in binary).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Cents {
public:
    // 1e13 in whole units: more than any economy holds, far from int64's edge, so a sum of a few
    // bounded amounts cannot overflow.
    static constexpr int64_t kLimit = 1'000'000'000'000'000;  // cents

    constexpr Cents() = default;
    constexpr explicit Cents(int64_t count) : count_(count) {}

    // None when not finite or beyond kLimit.
    static std::optional<Cents> FromAmount(double amount);
    // A stored float read with the digits it is written with ("0.005", not 0.00499...).
    static std::optional<Cents> FromFloat(float amount);
    // Decimal text ("71.35", "-3", "12.5", " 1e3 "); none when it is not wholly a bounded number.
    static std::optional<Cents> Parse(std::string_view text);
    // Whole cents as integer text ("7135"), the stored form; none outside kLimit.
    static std::optional<Cents> ParseCount(std::string_view text);

    constexpr int64_t count() const { return count_; }
    constexpr bool InRange() const { return count_ >= -kLimit && count_ <= kLimit; }
    // The double nearest count / 100: its shortest text is the cents' own ("71.35").
    double ToAmount() const;
    // The float mirror peers and older readers keep ("71.35" as a float).
    float ToFloat() const;
    // "71.35", "0.05", "-1.20": every int64, the most negative included.
    std::string Text() const;

    friend constexpr auto operator<=>(Cents, Cents) = default;
    friend constexpr Cents operator+(Cents a, Cents b) { return Cents(a.count_ + b.count_); }
    friend constexpr Cents operator-(Cents a, Cents b) { return Cents(a.count_ - b.count_); }
    constexpr Cents& operator+=(Cents b) { count_ += b.count_; return *this; }
    constexpr Cents& operator-=(Cents b) { count_ -= b.count_; return *this; }

private:
    int64_t count_ = 0;
};

// a + b, none when either or the sum is outside kLimit.
std::optional<Cents> CheckedAdd(Cents a, Cents b);

// How an amount reads on screen, the one format every screen uses: `symbol` then the amount with
// two decimals ("$71.35", "$25.00"), or short, the way a price is listed, without zero decimals
// ("$25", "$0.5", "$71.35").
enum class MoneyStyle { TwoDecimals, Short };
std::string MoneyDisplay(Cents amount, std::string_view symbol = "$", MoneyStyle style = MoneyStyle::TwoDecimals);

}  // namespace engine
