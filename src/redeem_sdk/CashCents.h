#pragma once
// Money leaves the device in whole cents, and there is one way to get them: the amount's shortest
// decimal text (the digits it is stored and reported with) rounded half away from zero at the
// second decimal. 71.345 gives 7135 even though 71.345 * 100 is 7134.4999... in binary.
#include <cstdint>
#include <optional>
#include <string>

namespace KovNS {

// Whole cents of `amount`; none when it is not finite or too large to be money (above 1e13).
std::optional<int64_t> ToCents(double amount);
// The same for a stored float, read with the digits it is written with ("0.005", not 0.00499...).
std::optional<int64_t> FloatToCents(float amount);
// The double nearest cents / 100: its shortest text is the cents' own ("71.35").
double CentsToAmount(int64_t cents);
// "71.35", "0.05", "-1.20".
std::string CentsText(int64_t cents);

}  // namespace KovNS
