#include "platform/net/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {

namespace {

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// from_chars accepts neither a leading "+" nor blanks; it also accepts "inf"/"nan", which no
// amount or count may be.
template <class T>
std::optional<T> ParseFloating(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    char c0 = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
    if (!(c0 >= '0' && c0 <= '9') && c0 != '.') return std::nullopt;
    T value{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::string FloatToText(float f) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

std::string DoubleToText(double d) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

std::optional<float> ParseFloatText(std::string_view text) { return ParseFloating<float>(text); }
std::optional<double> ParseDoubleText(std::string_view text) { return ParseFloating<double>(text); }

std::optional<int32_t> ParseIntText(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

double FloatAsJsonNumber(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    std::string t = FloatToText(f);
    double d = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec != std::errc()) return static_cast<double>(f);
    return d;
}

std::optional<int64_t> DecimalCents(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) > 1e13) return std::nullopt;
    // Below a tenth of a cent the third decimal is 0, so it rounds to none; the digits of such an
    // amount (down to 5e-324) would not fit the text below either.
    if (std::fabs(amount) < 1e-3) return 0;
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
    return negative ? -cents : cents;
}

}  // namespace engine
