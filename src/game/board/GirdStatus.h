#pragma once
#include <cstdint>

// State of one piece on the board.
enum class GirdStatus : int32_t {
    GS_None = 0,    // hidden, not yet distributed
    GS_Scroll = 1,  // in a tray slot
    GS_Move = 2,    // on the board, not at home
    GS_Over = 3,    // placed at home; fixed
};

// Cash icon a piece carries.
enum class GirdType : int32_t {
    GT_None = 0,
    GT_PP = 1,  // PayPal cash icon
    GT_AM = 2,  // Amazon card icon
};

// A cell of the board: column x, row y; linear index y * columns + x.
struct GirdCell {
    int x = 0, y = 0;
    constexpr bool operator==(const GirdCell&) const = default;
    constexpr bool operator<(const GirdCell& o) const { return x != o.x ? x < o.x : y < o.y; }
};
