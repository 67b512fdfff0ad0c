/*
 * Converts UTF-8 text to two-byte codes through a small fixed table. Utf8ToGb2312 walks the input,
 * Decode takes one character at a time and says how far to advance, and Lookup finds its byte
 * pair.
 */
#include "framework/util/Gb2312.h"

#include <cstdint>

namespace Vorelle {
namespace {

struct Mapping {
    char32_t code;
    unsigned char hi, lo;
};

// Sorted by code point.
constexpr Mapping kTable[] = {
    {0x4FE1, 0xD0, 0xC5},  // 信
    {0x606F, 0xCF, 0xA2},  // 息
    {0x7EDF, 0xCD, 0xB3},  // 统
    {0x8BA1, 0xBC, 0xC6},  // 计
    {0xFF1A, 0xA3, 0xBA},  // ：
};

const Mapping* Lookup(char32_t c) {
    for (const Mapping& m : kTable)
        if (m.code == c) return &m;
    return nullptr;
}

// Decodes one UTF-8 sequence at `i`; returns false (and the length to skip) when it is malformed.
bool Decode(std::string_view s, size_t i, char32_t& out, size_t& len) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    size_t need;
    char32_t c;
    if (b0 < 0x80) { out = b0; len = 1; return true; }
    if ((b0 & 0xE0) == 0xC0) { need = 1; c = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; c = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; c = b0 & 0x07; }
    else { len = 1; return false; }
    // len grows only with accepted bytes, so the byte that breaks a sequence is read again as a
    // new start: E4 41 gives '?' and then 'A'.
    len = 1;
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return false;
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
        len = k + 1;
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values above the Unicode range. C0 80 decodes to 0,
    // below the 0x80 minimum for two bytes, and becomes one '?' with both bytes skipped.
    if (c < kMin[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out = c;
    return true;
}

}  // namespace

std::string Utf8ToGb2312(std::string_view utf8) {
    std::string out;
    // Enough for any input: a table character takes three bytes in UTF-8 and two here.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        size_t len = 1;
        if (!Decode(utf8, i, c, len)) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const Mapping* m = Lookup(c)) {
            out += static_cast<char>(m->hi);
            out += static_cast<char>(m->lo);
        } else {
            out += '?';
        }
        i += len;
    }
    return out;
}

}  // namespace Vorelle
