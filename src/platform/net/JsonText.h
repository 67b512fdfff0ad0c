#pragma once
// JSON text for remote and stored documents, with the rules the SDKs rely on:
// - objects keep insertion order (ordered_json);
// - a number without ".", "e" or "E" is a 64-bit integer, any other number a double;
// - writing prints doubles in the shortest text that reads back the same value, "." as separator
//   whatever the locale, and escapes every character outside printable ASCII as \u + 4 lowercase hex.
// Reading text from outside never throws: malformed text, nesting deeper than kMaxDepth and
// integers outside 64 bits give false with the reason.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonText {
public:
    static constexpr int kMaxDepth = 64;

    // Parses `text` into `out`. False (and `out` null) on any error; `error` says why.
    static bool Read(std::string_view text, nlohmann::ordered_json& out, std::string* error = nullptr);
    // Serializes compactly by the rules above. Never throws (invalid UTF-8 is replaced).
    static std::string Write(const nlohmann::ordered_json& value);
};

}  // namespace engine
