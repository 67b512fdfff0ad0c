#include "Cents.h"

#include <cmath>
#include <cstdio>

#include "platform/net/NumberText.h"

namespace server {

std::optional<int64_t> AmountCents(double amount) { return engine::DecimalCents(amount); }

bool MatchesReportedTotal(int64_t amountCents, double total) {
    if (!std::isfinite(total)) return false;
    // The device rounds its exact total to the amount and reports the total as a float: they
    // lie half a cent apart at most, plus what the float cannot hold (2^-24 of the total, taken
    // twice for the digits it is written with) and the binary error of the decimal texts.
    const double slack = 0.005 + std::fabs(total) / 8388608.0 + 1e-9;
    return std::fabs(static_cast<double>(amountCents) / 100.0 - total) <= slack;
}

std::string MoneyText(int64_t cents) {
    // The magnitude in unsigned: -INT64_MIN does not exist as an int64.
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", cents < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return buf;
}

}  // namespace server
