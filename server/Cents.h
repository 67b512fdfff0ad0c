#pragma once
// How a submitted amount becomes the integer cents the review store keeps: its shortest decimal
// text rounded half away from zero at the second decimal, the device's own rule, so a device
// amount of 71.347 is stored as 71.35 (the amount it shows and deducts) and neither side gains or
// loses a cent on amounts with more digits.
#include <cstdint>
#include <optional>
#include <string>

namespace server {

// Whole cents of `amount`; none when it is not finite or above 1e13 in size.
std::optional<int64_t> AmountCents(double amount);
// Whether `amountCents` is the cash total a device reported as `total` (a float's digits): within
// half a cent of it, give or take what a float can hold of that total.
bool MatchesReportedTotal(int64_t amountCents, double total);
// "71.35", "0.05", "-1.20": every int64, the most negative included.
std::string MoneyText(int64_t cents);

}  // namespace server
