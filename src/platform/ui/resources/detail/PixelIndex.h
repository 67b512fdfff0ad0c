#pragma once
// Pixel arithmetic: images give sizes and coordinates as int, buffers want size_t. Callers pass
// values they have already checked to be non-negative.
#include <cstddef>

namespace engine::detail {

inline size_t Cells(int a, int b) { return static_cast<size_t>(a) * static_cast<size_t>(b); }
// The index of (row, col) in a row-major buffer `width` cells wide.
inline size_t CellAt(int row, int width, int col) { return Cells(row, width) + static_cast<size_t>(col); }

}  // namespace engine::detail
