/*
 * Boils an RGB picture down to a coarse grid of mean colours and measures differences on that
 * grid. blockMeans builds the grid; closestCells compares cells within one grid, pictureDistance
 * compares two grids by colour, and edgeMap turns a grid into relative edge strengths that
 * structureDistance can compare.
 */
#include "Metrics.h"

#include <algorithm>
#include <cmath>

#include "common/Image.h"

namespace gen::pic {

std::vector<float> blockMeans(const uint8_t* rgb, int w, int h) {
    constexpr int bw = kCols * kBlock, bh = kRows * kBlock;
    std::vector<double> sum(size_t(bw) * bh * 3, 0.0);
    std::vector<int> count(size_t(bw) * bh, 0);
    for (int y = 0; y < h; ++y) {
        // The 64-bit product cannot overflow, and y < h keeps by below bh: with h = 100 and bh =
        // 96, row 99 lands in 95.
        int by = int(int64_t(y) * bh / h);
        for (int x = 0; x < w; ++x) {
            int bx = int(int64_t(x) * bw / w);
            size_t b = gridIndex(bx, by, bw);
            const uint8_t* p = rgb + gridIndex(x, y, w) * 3;
            sum[b * 3] += p[0];
            sum[b * 3 + 1] += p[1];
            sum[b * 3 + 2] += p[2];
            ++count[b];
        }
    }
    std::vector<float> out(sum.size());
    // A picture smaller than the grid leaves blocks without pixels; these become 0 instead of
    // dividing by zero.
    for (size_t b = 0; b < count.size(); ++b)
        for (size_t c = 0; c < 3; ++c) out[b * 3 + c] = count[b] ? float(sum[b * 3 + c] / count[b]) : 0.0f;
    return out;
}

CellPair closestCells(const std::vector<float>& m) {
    constexpr int bw = kCols * kBlock;
    CellPair best{1e9f, -1, -1};
    for (int a = 0; a < kCols * kRows; ++a)
        for (int b = a + 1; b < kCols * kRows; ++b) {
            int ax = (a % kCols) * kBlock, ay = (a / kCols) * kBlock;
            int bx = (b % kCols) * kBlock, by = (b / kCols) * kBlock;
            double s = 0;
            for (int j = 0; j < kBlock; ++j)
                for (int i = 0; i < kBlock; ++i)
                    for (size_t c = 0; c < 3; ++c)
                        s += std::fabs(m[gridIndex(ax + i, ay + j, bw) * 3 + c] - m[gridIndex(bx + i, by + j, bw) * 3 + c]);
            float d = float(s / (kBlock * kBlock * 3));
            // Strictly less, so on a tie the first pair found stays, with a < b.
            if (d < best.distance) best = {d, a, b};
        }
    return best;
}

// Mean absolute difference per channel value. Only a's size bounds the loop, so both grids must
// have the same dimensions.
float pictureDistance(const std::vector<float>& a, const std::vector<float>& b) {
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += std::fabs(a[i] - b[i]);
    return float(s / double(a.size()));
}

std::vector<float> edgeMap(const std::vector<float>& m) {
    // Layout scale: 4 x 4 blocks of the block means (28 x 24), so texture and scattered detail
    // average out and what is left is where the masses and their borders lie.
    constexpr int fw = kCols * kBlock, f = 4, bw = fw / f, bh = kRows * kBlock / f;
    std::vector<float> lum(size_t(bw) * bh, 0.0f), out(size_t(bw) * bh, 0.0f);
    for (int y = 0; y < bh * f; ++y)
        for (int x = 0; x < fw; ++x) {
            const size_t b = gridIndex(x, y, fw);
            lum[gridIndex(x / f, y / f, bw)] += (0.299f * m[b * 3] + 0.587f * m[b * 3 + 1] + 0.114f * m[b * 3 + 2]) / float(f * f);
        }
    // Repeating the border values keeps the picture's rim from counting as an edge.
    auto at = [&](int x, int y) { return lum[gridIndex(std::clamp(x, 0, bw - 1), std::clamp(y, 0, bh - 1), bw)]; };
    double total = 0;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            // Sobel weights 1-2-1: a vertical border with a step of 10 gives gx = 40 and gy = 0.
            float gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x - 1, y) - at(x - 1, y + 1);
            float gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x, y - 1) - at(x + 1, y - 1);
            float g = std::sqrt(gx * gx + gy * gy);
            out[gridIndex(x, y, bw)] = g;
            total += g;
        }
    // Scaling to a mean of 1 cancels overall contrast; a flat picture stays all zeros.
    const float mean = float(total / double(out.size()));
    if (mean > 0)
        for (float& v : out) v /= mean;
    return out;
}

// For non-negative maps the result runs from 0 (equal) to 1 (no overlap): {1, 1} against {2, 0}
// gives 2 / 4 = 0.5. Two all-zero maps give 0.
float structureDistance(const std::vector<float>& a, const std::vector<float>& b) {
    double diff = 0, sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        diff += std::fabs(a[i] - b[i]);
        sum += a[i] + b[i];
    }
    return sum > 0 ? float(diff / sum) : 0.0f;
}

}  // namespace gen::pic
