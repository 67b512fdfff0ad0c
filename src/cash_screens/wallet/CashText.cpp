/*
 * Fixed-point money text; Dollars builds on TwoDecimals, so both round alike: 3 gives "3.00" and
 * "$3.00".
 */
#include "cash_screens/wallet/CashText.h"

#include "framework/util/Utility.h"

namespace CashText {

std::string TwoDecimals(float value) { return Vorelle::Utility::String::Format("{0:F2}", value); }

std::string Dollars(float value) { return "$" + TwoDecimals(value); }

}  // namespace CashText
