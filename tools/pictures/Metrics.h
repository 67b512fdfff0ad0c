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

// Composition, not colour: the Sobel edge magnitude of the block means' luminance (112 x 96),
// scaled to a mean of 1, and the share of two such maps' edges that do not coincide,
// sum |a - b| / sum (a + b): 0 for the same layout, 1 for edges in wholly different places.
std::vector<float> edgeMap(const std::vector<float>& means);
float structureDistance(const std::vector<float>& edgesA, const std::vector<float>& edgesB);

}  // namespace gen::pic
