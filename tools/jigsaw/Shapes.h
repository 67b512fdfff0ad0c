#pragma once
// Jigsaw cut of the 1042 x 893 board into 7 x 6 pieces. Board space: origin at the bottom-left,
// y up, cell (x, y) with y = 0 the bottom row, linear index y * 7 + x.
#include <cstdint>
#include <vector>

#include "common/Draw.h"
#include "common/Image.h"

namespace gen::jig {

constexpr int kBoardW = 1042, kBoardH = 893, kCols = 7, kRows = 6;
constexpr int kPad = 40;             // texture margin around the cell for tabs
constexpr float kOverlap = 1.25f;    // how far a piece reaches past a shared edge (pixels)

struct Piece {
    int index = 0, cx = 0, cy = 0;
    int left = 0, bottom = 0, w = 0, h = 0;  // texture rectangle in board pixels
    std::vector<float> alpha;                // w * h, row 0 = bottom row (board y = bottom)
    float homeX() const { return float(left) + float(w) * 0.5f; }
    float homeY() const { return float(bottom) + float(h) * 0.5f; }
};

// Cuts the board with tabs drawn from the seed; every shared edge is generated once.
std::vector<Piece> cutBoard(uint64_t seed);

}  // namespace gen::jig
