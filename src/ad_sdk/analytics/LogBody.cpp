#include "ad_sdk/analytics/LogBody.h"

#include <cstdint>

namespace LumenSDKNS {

namespace {

const char kHex[] = "0123456789abcdef";

// Bytes written as they are: printable ASCII except the quote and the backslash.
struct PlainTable {
    bool plain[256] = {};
    // Being constexpr, the table is filled at compile time and is ready before any static
    // initialiser could log.
    constexpr PlainTable() {
        for (int c = 32; c <= 126; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainTable kPlain;

void AppendU(std::string& out, uint32_t unit) {
    char buf[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    out.append(buf, 6);
}

// Decodes one UTF-8 sequence at `i`; returns the code point or -1 for an invalid byte (then `len` = 1).
int32_t Decode(std::string_view s, size_t i, size_t& len) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    len = 1;
    size_t need;
    int32_t cp;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; }
    else return -1;
    // The last byte needed sits at i + need; a sequence cut off by the end of the text is invalid.
    if (i + need >= s.size()) return -1;
    for (size_t k = 1; k <= need; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static const int32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // `need` picks the smallest value allowed for that length, so C0 80, which decodes to 0, is
    // refused because it is below 0x80.
    if (cp < kMin[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    len = need + 1;
    return cp;
}

const std::string* Find(const LumenSDKLogItem::Entries& e, const char* key) {
    for (auto& [k, v] : e)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace

void LogBody::AppendString(std::string& out, std::string_view s, bool asciiOnly) {
    out.push_back('"');
    size_t i = 0;
    while (i < s.size()) {
        // Plain printable characters go in as one run.
        size_t run = i;
        while (run < s.size() && kPlain.plain[static_cast<unsigned char>(s[run])]) ++run;
        if (run > i) {
            out.append(s.data() + i, run - i);
            i = run;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (c < 32 || c == 127) {
            AppendU(out, c);
            ++i;
        } else if (!asciiOnly) {
            // In this mode bytes from 128 up are copied without checking, so the output is valid
            // UTF-8 only if the input was.
            out.push_back(static_cast<char>(c));
            ++i;
        } else {
            size_t len;
            int32_t cp = Decode(s, i, len);
            if (cp < 0) {
                AppendU(out, 0xFFFD);
            } else if (cp >= 0x10000) {
                uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
                AppendU(out, 0xD800 + (v >> 10));
                AppendU(out, 0xDC00 + (v & 0x3FF));
            } else {
                AppendU(out, static_cast<uint32_t>(cp));
            }
            // `len` is 1 for an invalid byte, so the loop always moves on and picks up again at
            // the very next byte.
            i += len;
        }
    }
    out.push_back('"');
}

void LogBody::AppendObject(std::string& out, const LumenSDKLogItem::Entries& entries, bool asciiOnly) {
    out.push_back('{');
    bool first = true;
    for (auto& [k, v] : entries) {
        if (!first) out.push_back(',');
        first = false;
        AppendString(out, k, asciiOnly);
        out.push_back(':');
        AppendString(out, v, asciiOnly);
    }
    out.push_back('}');
}

std::string LogBody::Mask(const std::string& id) {
    // Short ids are hidden completely, because their last four characters would reveal half or
    // more; "abcdefghij" becomes "****ghij".
    if (id.size() <= 8) return "****";
    return "****" + id.substr(id.size() - 4);
}

std::string LogBody::Encode(const std::vector<LumenSDKLogItem::Entries>& records, bool maskIds) {
    std::string out;
    // Only a size hint to avoid repeated growth; a low guess costs a reallocation, not
    // correctness.
    size_t guess = 16;
    for (auto& r : records) {
        guess += 4;
        for (auto& [k, v] : r) guess += k.size() + v.size() + 8;
    }
    out.reserve(guess + guess / 8);  // room for some escapes
    out += "{\"__logs__\":[";
    bool first = true;
    for (auto& r : records) {
        if (!first) out.push_back(',');
        first = false;
        if (!maskIds) {
            AppendObject(out, r, true);
            continue;
        }
        LumenSDKLogItem::Entries masked = r;
        // Points into the untouched record `r`, not the copy, so the full id is still there for
        // the sessionId test after the copy's deviceId has been masked.
        const std::string* device = Find(r, "deviceId");
        for (auto& [k, v] : masked) {
            if (k == "deviceId" || k == "idfa" || k == "androidId") {
                v = Mask(v);
            } else if (k == "sessionId" && device && !device->empty() && v.rfind(*device, 0) == 0) {
                // A session id that begins with the device id would give it away, so only that
                // prefix is masked: device "abcdefghij" turns "abcdefghij_17" into "****ghij_17".
                v = Mask(*device) + v.substr(device->size());
            }
        }
        AppendObject(out, masked, true);
    }
    out += "]}";
    return out;
}

}  // namespace LumenSDKNS
