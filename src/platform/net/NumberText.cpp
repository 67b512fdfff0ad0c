/*
 * Converts numbers to text and back with to_chars and from_chars, so the process locale has no
 * influence. Parsing trims blanks, allows one leading "+", and accepts a text only if all of it is
 * a number in range; anything else gives nullopt. Printing uses the shortest digits that read back
 * as the same value.
 */
#include "platform/net/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {

namespace {

// Returns a view into the caller's characters; a text of blanks only becomes empty.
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
        // With the "+" removed, from_chars would accept the rest of "+-5" as -5.
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    // Looks past a minus sign, so "-inf" is refused like "inf". A lone "-" is tested as itself and
    // fails.
    char c0 = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
    if (!(c0 >= '0' && c0 <= '9') && c0 != '.') return std::nullopt;
    T value{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Fails on overflow such as "1e999" and on leftovers such as "12abc".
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
    // "2147483648" is out of range, and "1.5" stops at the point; both give nullopt.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

// Goes through the float's shortest text so the double prints equally short: 0.1f gives 0.1, where
// a plain cast gives 0.10000000149011612.
double FloatAsJsonNumber(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    std::string t = FloatToText(f);
    double d = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec != std::errc()) return static_cast<double>(f);
    return d;
}

}  // namespace engine
