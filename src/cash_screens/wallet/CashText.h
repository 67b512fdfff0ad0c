#pragma once
// Money as the player reads it: "$" and two decimals.
#include <string>

namespace CashText {

// "$12.50" for 12.5.
std::string Dollars(float value);
// The value with two decimals ("12.50"), no sign of currency.
std::string TwoDecimals(float value);

}  // namespace CashText
