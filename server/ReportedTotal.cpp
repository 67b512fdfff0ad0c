#include "ReportedTotal.h"

#include <cmath>

namespace server {

bool MatchesReportedTotal(engine::Cents amount, double total) {
    if (!std::isfinite(total)) return false;
    // The device reports its total as a float mirror of its cents: they lie half a cent apart at
    // most, plus what the float cannot hold (2^-24 of the total, taken twice for the digits it is
    // written with) and the binary error of the decimal texts.
    const double slack = 0.005 + std::fabs(total) / 8388608.0 + 1e-9;
    return std::fabs(amount.ToAmount() - total) <= slack;
}

}  // namespace server
