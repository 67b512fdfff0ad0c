#pragma once
// Shared helpers of the framework: one process-wide random generator with the list shuffle the
// reward boxes use, and composite formatting ("{0}", "{1:F2}", "{2,-8}") over a per-thread buffer.
#include <concepts>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Vorelle {

// A format or message text that may be null (a null format is an error the formatter reports).
class FormatText {
public:
    FormatText(std::nullptr_t) {}
    FormatText(const char* text) : data_(text), size_(text ? std::char_traits<char>::length(text) : 0) {}
    FormatText(const std::string& text) : data_(text.data()), size_(text.size()) {}
    FormatText(std::string_view text) : data_(text.data() ? text.data() : ""), size_(text.size()) {}
    bool isNull() const { return data_ == nullptr; }
    std::string_view view() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// One argument of a composite format. Numbers keep their value so "F2" / "D3" apply;
// anything printable with operator<< is taken as its text; a null C string prints as "".
class FormatArg {
public:
    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : value_(v) {}
    FormatArg(char v) : value_(std::string(1, v)) {}
    template <std::signed_integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    FormatArg(T v) : value_(static_cast<int64_t>(v)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T v) : value_(static_cast<uint64_t>(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(const char* v) { if (v) value_ = std::string(v); }
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    template <class T>
        requires(std::is_enum_v<T>)
    FormatArg(T v) : value_(static_cast<int64_t>(v)) {}
    template <class T>
        requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T> && !std::is_convertible_v<T, std::string_view> &&
                 !std::is_pointer_v<T> && requires(std::ostream& os, const T& t) { os << t; })
    FormatArg(const T& v) {
        std::ostringstream os;
        os << v;
        value_ = os.str();
    }

    // Appends the argument, formatted by `itemFormat` (the part after ':' in a placeholder; may be empty).
    void AppendTo(std::string& out, std::string_view itemFormat) const;

private:
    std::variant<std::monostate, std::string, int64_t, uint64_t, double, float, bool> value_;
};

class Utility {
public:
    class Random {
    public:
        // Uniform integer with min <= result < max (min when max == min).
        static int32_t GetRandom(int32_t min, int32_t max);
        // Shuffle in place: as many times as the list has entries, swap the entries at two
        // positions drawn independently with GetRandom(0, count); the two may coincide.
        template <class T>
        static void RandomList(std::vector<T>& list) {
            const int32_t count = static_cast<int32_t>(list.size());
            for (int32_t i = 0; i < count; ++i) {
                // A scripted draw may fall outside the list; at() turns that into an exception.
                const auto a = static_cast<size_t>(GetRandom(0, count));
                const auto b = static_cast<size_t>(GetRandom(0, count));
                using std::swap;
                swap(list.at(a), list.at(b));
            }
        }
        // Replaces the generator's draws for one engine run (tests script them); an empty function
        // restores it.
        static void SetSourceForTests(std::function<int32_t(int32_t min, int32_t max)> source);
    };

    class String {
    public:
        // Composite formatting; a null format raises VorelleFrameworkException "Format is invalid.",
        // a malformed one (bad brace, index beyond the arguments) raises one as well.
        template <class... A>
        static std::string Format(FormatText format, const A&... args) {
            if constexpr (sizeof...(A) == 0) {
                return FormatArray(format, nullptr, 0);
            } else {
                const FormatArg list[] = {FormatArg(args)...};
                return FormatArray(format, list, sizeof...(A));
            }
        }
        static std::string Format(FormatText format, const std::vector<FormatArg>& args) {
            return FormatArray(format, args.data(), args.size());
        }
        static std::string FormatArray(FormatText format, const FormatArg* args, size_t count);
    };
};

}  // namespace Vorelle
