#include "Cents.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace server {

std::optional<int64_t> AmountCents(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) > 1e13) return std::nullopt;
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

bool MatchesReportedTotal(int64_t amountCents, double total) {
    if (!std::isfinite(total)) return false;
    // The device rounds its exact total to the amount and reports the total as a float: they
    // lie half a cent apart at most, plus what the float cannot hold (2^-24 of the total, taken
    // twice for the digits it is written with) and the binary error of the decimal texts.
    const double slack = 0.005 + std::fabs(total) / 8388608.0 + 1e-9;
    return std::fabs(static_cast<double>(amountCents) / 100.0 - total) <= slack;
}

}  // namespace server
