/*
 * Parses six or eight hex digits into a colour with channels from 0 to 1, leaving out untouched on
 * failure.
 */
#pragma once
// "#RRGGBB" / "#RRGGBBAA" (the leading # optional) to a colour.
#include <cctype>
#include <string>

#include "platform/core/Math.h"

namespace engine::detail {

inline bool ParseHexColor(const std::string& s, Color& out) {
    std::string h = s;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    // Checked beforehand because stoi would accept signs and spaces, or throw.
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(h.substr(i, 2), nullptr, 16)) / 255.0f; };
    // "80" gives 128 / 255, about 0.502.
    out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
    return true;
}

}  // namespace engine::detail
