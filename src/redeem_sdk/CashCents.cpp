#include "redeem_sdk/CashCents.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/net/NumberText.h"

namespace KovNS {

namespace {
constexpr double kMaxAmount = 1e13;
}  // namespace

std::optional<int64_t> ToCents(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) > kMaxAmount) return std::nullopt;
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

std::optional<int64_t> FloatToCents(float amount) { return ToCents(engine::FloatAsJsonNumber(amount)); }

double CentsToAmount(int64_t cents) { return static_cast<double>(cents) / 100.0; }

std::string CentsText(int64_t cents) {
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", cents < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return buf;
}

}  // namespace KovNS
