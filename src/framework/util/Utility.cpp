/*
 * Draws random integers from one process-wide Mersenne Twister and builds composite-format text.
 * FormatArray walks the format string, copies plain text and hands each placeholder's argument to
 * FormatArg::AppendTo, which picks Fixed, Shortest or Padded from the stored type and the first
 * letter of the item format. The text grows in a per-thread builder and is copied out on return.
 * GetRandom gives way to a scripted source when one is installed. Bad formats and reversed ranges
 * raise VorelleFrameworkException.
 */
#include "framework/util/Utility.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

#include "framework/log/VorelleFrameworkException.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Time.h"

namespace Vorelle {
namespace {

// .NET-style ticks (100 ns since 0001-01-01) of local time; the generator takes their low 32 bits.
uint32_t LocalTickSeed() {
    // Ticks from 0001-01-01 to 1970-01-01: 719162 days of 864000000000 ticks each.
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    auto since = engine::Clock::LocalNow().time_since_epoch();
    // One microsecond is 10 ticks. The low 32 bits kept below wrap about every 429 seconds.
    int64_t ticks = kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
    return static_cast<uint32_t>(ticks & 0xffffffffu);
}

struct RandomState {
    std::mt19937 engine{LocalTickSeed()};
};

// A test's scripted draws last one engine run.
engine::GlobalSlot<std::function<int32_t(int32_t, int32_t)>> scriptedDraws("framework: random draws");

// Seeded on the first call, so the sequence depends on when the first draw happens.
RandomState& Rng() {
    static RandomState s_Random;
    return s_Random;
}

// One builder per thread, kept between calls so formatting does not allocate every time.
std::string& CachedBuilder() {
    // clear() in FormatArray keeps the capacity, so later texts of similar length need no new
    // block.
    thread_local std::string s_CachedStringBuilder = [] {
        std::string s;
        s.reserve(1024);
        return s;
    }();
    return s_CachedStringBuilder;
}

[[noreturn]] void BadFormat() { throw VorelleFrameworkException("Input string was not in a correct format."); }

// Accepts the text only if all of it is a number from 0 to 99: "2" gives 2, while "2x" and "100"
// return false and leave `out` unchanged, so the caller's default applies.
bool ParsePrecision(std::string_view digits, int& out) {
    if (digits.empty()) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || p != digits.data() + digits.size() || v < 0 || v > 99) return false;
    out = v;
    return true;
}

std::string Fixed(double v, int precision) {
    // The largest double has 309 integer digits; with sign, point and 99 decimals that is 410
    // characters, which fits.
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

template <class F>
std::string Shortest(F v) {
    // to_chars without a precision writes the fewest digits that read back to the same value.
    // Keeping F as float matters: 0.1f prints "0.1", but widened to double it would print
    // 0.10000000149011612.
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

template <class I>
std::string Padded(I v, int digits) {
    bool neg = false;
    std::string body;
    if constexpr (std::is_signed_v<I>) {
        neg = v < 0;
        // Magnitude through unsigned arithmetic so INT64_MIN is safe.
        body = std::to_string(neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
    } else {
        body = std::to_string(v);
    }
    // The zeros go in before the sign is added, so `digits` counts digits only: -5 with 3 gives
    // "-005".
    if (static_cast<int>(body.size()) < digits) body.insert(0, static_cast<size_t>(digits) - body.size(), '0');
    return neg ? "-" + body : body;
}

}  // namespace

int32_t Utility::Random::GetRandom(int32_t min, int32_t max) {
    // Checked ahead of the scripted source, so a reversed range throws in scripted runs too.
    if (max < min) throw VorelleFrameworkException("GetRandom: min is greater than max.");
    auto& r = Rng();
    // The script is also asked when min equals max, since the shortcut comes after it.
    if (const auto* source = scriptedDraws.get()) return (*source)(min, max);
    if (max == min) return min;
    // The distribution includes both ends, hence max - 1. Equal bounds have returned by now, so
    // the range is not empty and the subtraction cannot overflow.
    std::uniform_int_distribution<int32_t> dist(min, max - 1);
    return dist(r.engine);
}

void Utility::Random::SetSourceForTests(std::function<int32_t(int32_t, int32_t)> source) {
    scriptedDraws.Install(std::move(source));
}

void FormatArg::AppendTo(std::string& out, std::string_view itemFormat) const {
    char kind = itemFormat.empty() ? '\0' : itemFormat[0];
    int precision = -1;
    // Without a valid precision the branches below use their own defaults: 2 decimals for F and N,
    // no padding for D.
    bool hasPrecision = itemFormat.size() > 1 && ParsePrecision(itemFormat.substr(1), precision);
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // An empty argument appends nothing; strings and bools ignore the item format.
            if constexpr (std::is_same_v<V, std::monostate>) {
            } else if constexpr (std::is_same_v<V, std::string>) {
                out += v;
            } else if constexpr (std::is_same_v<V, bool>) {
                out += v ? "True" : "False";
            } else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) {
                if (kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n')
                    out += Fixed(static_cast<double>(v), hasPrecision ? precision : 2);
                else
                    out += Shortest(v);
            } else {
                if (kind == 'D' || kind == 'd')
                    out += Padded(v, hasPrecision ? precision : 0);
                else if (kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n')
                    out += Fixed(static_cast<double>(v), hasPrecision ? precision : 2);
                else
                    out += std::to_string(v);
            }
        },
        value_);
}

std::string Utility::String::FormatArray(FormatText format, const FormatArg* args, size_t count) {
    if (format.isNull()) throw VorelleFrameworkException("Format is invalid.");
    std::string_view f = format.view();
    std::string& sb = CachedBuilder();
    sb.clear();
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '}') {
            // A closing brace outside a placeholder must be doubled: "}}" prints one, a single one
            // is an error.
            if (i + 1 < f.size() && f[i + 1] == '}') { sb += '}'; ++i; continue; }
            BadFormat();
        }
        if (c != '{') { sb += c; continue; }
        if (i + 1 < f.size() && f[i + 1] == '{') { sb += '{'; ++i; continue; }
        size_t close = f.find('}', i + 1);
        if (close == std::string_view::npos) BadFormat();
        std::string_view item = f.substr(i + 1, close - i - 1);
        std::string_view itemFormat;
        // The colon is split off before the comma, so a comma inside the format part is not read
        // as an alignment. "2,-8:F1" yields format "F1", alignment -8 and index 2.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            itemFormat = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int align = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view a = item.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
            auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), align);
            if (a.empty() || ec != std::errc() || p != a.data() + a.size()) BadFormat();
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        size_t index = 0;
        // Parsing into an unsigned type rejects a minus sign, so "{-1}" is a format error, not an
        // index error.
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (item.empty() || ec != std::errc() || p != item.data() + item.size()) BadFormat();
        if (index >= count)
            throw VorelleFrameworkException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        size_t start = sb.size();
        args[index].AppendTo(sb, itemFormat);
        size_t width = sb.size() - start;
        size_t want = static_cast<size_t>(align < 0 ? -align : align);
        // Width is counted in bytes. A positive alignment pads on the left, a negative one on the
        // right: "ab" becomes "  ab" with 4 and "ab  " with -4.
        if (width < want) {
            if (align > 0) sb.insert(start, want - width, ' ');
            else sb.append(want - width, ' ');
        }
        i = close;
    }
    // Returns a copy; the builder stays with the thread for the next call.
    return sb;
}

}  // namespace Vorelle
