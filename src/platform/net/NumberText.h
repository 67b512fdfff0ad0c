#pragma once
// Locale-independent number text: "." as separator whatever the process locale, and floats in the
// shortest text that reads back to the same value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Shortest text of `f` that reads back to the same float ("0.1", "12.5", "2", "1e-05").
std::string FloatToText(float f);
// Same for doubles.
std::string DoubleToText(double d);

// Reads a decimal number ("12.5", "-3", "1e3"; leading/trailing blanks and a leading "+" allowed).
// None when the text is not wholly a number or the value is not finite.
std::optional<float> ParseFloatText(std::string_view text);
std::optional<double> ParseDoubleText(std::string_view text);
// Reads a decimal integer that fits 32 bits (blanks and a leading "+" allowed).
std::optional<int32_t> ParseIntText(std::string_view text);

// The double whose shortest text equals the shortest text of `f`, so a JSON writer that prints
// doubles shortest prints 0.1f as "0.1" and not as "0.10000000149011612".
double FloatAsJsonNumber(float f);

}  // namespace engine
