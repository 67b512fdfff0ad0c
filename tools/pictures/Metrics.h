#pragma once
// How far apart the cells of a 7 x 6 cut are: each cell is reduced to 16 x 16 block means
// (RGB, 0..255) and two cells differ by the mean absolute difference of those values.
#include <cstdint>
#include <vector>

namespace gen::pic {

constexpr int kCols = 7, kRows = 6, kBlock = 16;

struct CellPair {
    float distance = 0;
    int a = -1, b = -1;  // cell indices, row-major from the top
};

// 112 x 96 x 3 block means of an RGB image (any size).
std::vector<float> blockMeans(const uint8_t* rgb, int w, int h);
CellPair closestCells(const std::vector<float>& means);
// Mean absolute difference of two pictures' block means.
float pictureDistance(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace gen::pic
