/*
 * Converts between decimal amounts and whole cents; the amount-to-cents direction returns an
 * optional, so callers must check for a missing result.
 */
#include "redeem_sdk/CashCents.h"

#include <cmath>
#include <cstdio>

#include "platform/net/NumberText.h"

namespace KovNS {

std::optional<int64_t> ToCents(double amount) { return engine::DecimalCents(amount); }

std::optional<int64_t> FloatToCents(float amount) { return ToCents(engine::FloatAsJsonNumber(amount)); }

double CentsToAmount(int64_t cents) { return static_cast<double>(cents) / 100.0; }

std::string CentsText(int64_t cents) {
    // Negated as unsigned, because the lowest int64_t has no positive counterpart. The sign is
    // printed separately: -5 splits into 0 and 05 and gives "-0.05".
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", cents < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return buf;
}

}  // namespace KovNS
