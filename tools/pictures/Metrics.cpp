/*
 * Reduces an RGB picture to a fixed 112 x 96 grid of mean colours, so pictures of different sizes
 * can be compared value by value. One comparison finds the two most alike cells inside a picture,
 * the other measures the gap between two pictures; both work on the array that blockMeans returns.
 */
#include "Metrics.h"

#include <cmath>

#include "common/Image.h"

namespace gen::pic {

std::vector<float> blockMeans(const uint8_t* rgb, int w, int h) {
    constexpr int bw = kCols * kBlock, bh = kRows * kBlock;
    std::vector<double> sum(size_t(bw) * bh * 3, 0.0);
    std::vector<int> count(size_t(bw) * bh, 0);
    for (int y = 0; y < h; ++y) {
        // The 64-bit product cannot overflow for large images; row 50 of 100 lands in block row
        // 48.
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
    // Images narrower than 112 or lower than 96 leave some blocks without a pixel; these become 0
    // instead of dividing by zero.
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
            // The strict comparison keeps the first pair on a tie.
            if (d < best.distance) best = {d, a, b};
        }
    return best;
}

// Both arrays need the same, non-zero length: a sets the loop and the divisor.
float pictureDistance(const std::vector<float>& a, const std::vector<float>& b) {
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += std::fabs(a[i] - b[i]);
    return float(s / double(a.size()));
}

}  // namespace gen::pic
