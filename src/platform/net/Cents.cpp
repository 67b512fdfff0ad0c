#include "platform/net/Cents.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/net/NumberText.h"

namespace engine {

namespace {
std::optional<Cents> Bounded(std::optional<int64_t> cents) {
    if (!cents) return std::nullopt;
    Cents c(*cents);
    if (!c.InRange()) return std::nullopt;
    return c;
}
}  // namespace

std::optional<Cents> Cents::FromAmount(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) > 1e13) return std::nullopt;
    // Below a tenth of a cent the third decimal is 0, so it rounds to none; the digits of such an
    // amount (down to 5e-324) would not fit the text below either.
    if (std::fabs(amount) < 1e-3) return Cents();
    // Shortest round-trip digits in plain notation: 1e-9 reads "0.000000001".
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed);
    if (ec != std::errc()) return std::nullopt;
    std::string_view text(buf, static_cast<size_t>(end - buf));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    int64_t cents = 0;
    for (char c : whole) cents = cents * 10 + (c - '0');
    for (size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // Half a cent or more of the magnitude rounds it up: away from zero.
    if (fraction.size() > 2 && fraction[2] >= '5') ++cents;
    return Bounded(negative ? -cents : cents);
}

std::optional<Cents> Cents::FromFloat(float amount) { return FromAmount(FloatAsJsonNumber(amount)); }

std::optional<Cents> Cents::Parse(std::string_view text) {
    const auto amount = ParseDoubleText(text);
    if (!amount) return std::nullopt;
    return FromAmount(*amount);
}

std::optional<Cents> Cents::ParseCount(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return Bounded(value);
}

double Cents::ToAmount() const { return static_cast<double>(count_) / 100.0; }

float Cents::ToFloat() const {
    // Through the text, so the float is the one nearest the decimal amount, not to a rounded double.
    const auto f = ParseFloatText(Text());
    return f ? *f : static_cast<float>(ToAmount());
}

std::string Cents::Text() const {
    const uint64_t magnitude = count_ < 0 ? 0 - static_cast<uint64_t>(count_) : static_cast<uint64_t>(count_);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", count_ < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return buf;
}

std::optional<Cents> CheckedAdd(Cents a, Cents b) {
    if (!a.InRange() || !b.InRange()) return std::nullopt;
    const Cents sum = a + b;  // both within 1e15: no overflow
    if (!sum.InRange()) return std::nullopt;
    return sum;
}

std::string MoneyDisplay(Cents amount, std::string_view symbol, MoneyStyle style) {
    std::string digits = amount.Text();
    if (style == MoneyStyle::Short) {
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    return std::string(symbol) + digits;
}

}  // namespace engine
