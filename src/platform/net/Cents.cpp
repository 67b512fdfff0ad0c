#include "platform/net/Cents.h"

#include <charconv>
#include <cstdio>

#include "platform/net/NumberText.h"

namespace engine {

namespace {
std::optional<Cents> Bounded(std::optional<int64_t> cents) {
    if (!cents) return std::nullopt;
    Cents c(*cents);
    if (!c.InRange()) return std::nullopt;
    return c;
}
}  // namespace

std::optional<Cents> Cents::FromAmount(double amount) { return Bounded(DecimalCents(amount)); }

std::optional<Cents> Cents::FromFloat(float amount) { return FromAmount(FloatAsJsonNumber(amount)); }

std::optional<Cents> Cents::Parse(std::string_view text) {
    const auto amount = ParseDoubleText(text);
    if (!amount) return std::nullopt;
    return FromAmount(*amount);
}

std::optional<Cents> Cents::ParseCount(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return Bounded(value);
}

double Cents::ToAmount() const { return static_cast<double>(count_) / 100.0; }

float Cents::ToFloat() const {
    // Through the text, so the float is the one nearest the decimal amount, not to a rounded double.
    const auto f = ParseFloatText(Text());
    return f ? *f : static_cast<float>(ToAmount());
}

std::string Cents::Text() const {
    const uint64_t magnitude = count_ < 0 ? 0 - static_cast<uint64_t>(count_) : static_cast<uint64_t>(count_);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", count_ < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return buf;
}

std::optional<Cents> CheckedAdd(Cents a, Cents b) {
    if (!a.InRange() || !b.InRange()) return std::nullopt;
    const Cents sum = a + b;  // both within 1e15: no overflow
    if (!sum.InRange()) return std::nullopt;
    return sum;
}

std::string MoneyDisplay(Cents amount, std::string_view symbol, MoneyStyle style) {
    std::string digits = amount.Text();
    if (style == MoneyStyle::Short) {
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    return std::string(symbol) + digits;
}

}  // namespace engine
