// The 126 pictures: size, and that a 7 x 6 cut of each can be solved (no two cells alike)
// and that no two pictures are near-duplicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ContentFiles.h"

using namespace content_test;

namespace {

// Loads the full-size pictures once, reduces each to a 112 x 96 grid of block means and runs the
// comparisons on those grids instead of on pixels. pictures() does this in parallel and keeps the
// means and the load errors for the tests that need them; a picture that failed has an empty
// entry, which tests must check before indexing. One test compares the cells within a picture, one
// compares whole pictures, and one compares the reduced copies with the cell averages of their
// originals.
constexpr int kPictures = 126, kPictureW = 1042, kPictureH = 893, kPictureCols = 7, kPictureRows = 6, kBlock = 16;
// Smallest allowed mean absolute difference (0..255) of 16 x 16 block means between two cells
// of one picture, and between two whole pictures.
constexpr double kMinCellDistance = 6.0;
// Stricter than the cell limit, and measured position by position over the whole block grid.
constexpr double kMinPictureDistance = 12.0;

// Block means of every cell: (kPictureCols * kBlock) x (kPictureRows * kBlock) x RGB. Plain loops over raw
// rows: this runs over 117 million pixels, also in the unoptimised sanitizer build.
std::vector<double> blockMeans(const Png& p) {
    // Needs three channels per pixel and at least 112 x 96 pixels, otherwise the row stride is
    // wrong or a block stays without pixels and its mean divides by zero. pictures() checks the
    // exact size and channel count before calling.
    const int bw = kPictureCols * kBlock, bh = kPictureRows * kBlock;
    std::vector<uint32_t> sum(size_t(bw) * bh * 3, 0), count(size_t(bw) * bh, 0);
    std::vector<int> column(size_t(p.w));
    // Integer scaling assigns pixel columns to blocks: 0 to 9 go to block 0, and x = 10 gives 1120
    // / 1042 = 1. Blocks are 9 or 10 pixels wide, and block 16 starts at x = 149, just where the
    // second cell begins, so no block straddles two cells.
    for (int x = 0; x < p.w; ++x) column[size_t(x)] = x * bw / p.w;
    const int* col = column.data();
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* row = p.px.data() + gridIndex(0, y, p.w) * 3;
        uint32_t* s = sum.data() + size_t(y * bh / p.h) * bw * 3;
        uint32_t* c = count.data() + size_t(y * bh / p.h) * bw;
        for (int x = 0; x < p.w; ++x, row += 3) {
            uint32_t* t = s + col[x] * 3;
            t[0] += row[0];
            t[1] += row[1];
            t[2] += row[2];
            ++c[col[x]];
        }
    }
    std::vector<double> means(sum.size());
    // sum holds three entries per block and count only one, hence k / 3.
    for (size_t k = 0; k < means.size(); ++k) means[k] = double(sum[k]) / count[k / 3];
    return means;
}

// Mean absolute difference over the 16 x 16 x 3 block values of two cells, from 0 for identical to
// 255. Cells are numbered row by row: cell 8 is column 1, row 1, so its blocks start at (16, 16).
double cellDistance(const std::vector<double>& m, int a, int b) {
    const int bw = kPictureCols * kBlock;
    int ax = (a % kPictureCols) * kBlock, ay = (a / kPictureCols) * kBlock, bx = (b % kPictureCols) * kBlock, by = (b / kPictureCols) * kBlock;
    double s = 0;
    for (int j = 0; j < kBlock; ++j)
        for (int i = 0; i < kBlock; ++i)
            for (size_t c = 0; c < 3; ++c)
                s += std::fabs(m[gridIndex(ax + i, ay + j, bw) * 3 + c] - m[gridIndex(bx + i, by + j, bw) * 3 + c]);
    return s / (kBlock * kBlock * 3);
}

// means is indexed by picture number, and an empty entry marks a picture that failed to load or
// has the wrong format. errors is in no fixed order, since parallel jobs append to it.
struct PictureSet {
    std::vector<std::vector<double>> means;
    std::vector<std::string> errors;
};

// The static initialiser runs once per process. Only the means are kept, so each decoded picture
// is freed at the end of its job.
const PictureSet& pictures() {
    static PictureSet set = [] {
        PictureSet s;
        s.means.resize(kPictures);
        std::mutex m;
        parallelFor(kPictures, [&](int i) {
            std::string name = "Tu/" + std::to_string(i);
            Png p = loadPng(resourcePath(name + ".png"));
            std::string error;
            std::vector<double> bm;
            if (!p.ok()) error = name + " is missing or unreadable";
            else if (p.w != kPictureW || p.h != kPictureH || p.channels != 3)
                error = name + " is " + std::to_string(p.w) + "x" + std::to_string(p.h) + "x" + std::to_string(p.channels);
            else bm = blockMeans(p);
            // Taken only after decoding and averaging, so the slow part runs in parallel and the
            // lock covers just the shared result.
            std::lock_guard<std::mutex> lock(m);
            if (!error.empty()) s.errors.push_back(error);
            s.means[size_t(i)] = std::move(bm);
        });
        return s;
    }();
    return set;
}

}  // namespace

TEST(Pictures, AllPresentAsRgbAtBoardSize) {
    const PictureSet& s = pictures();
    for (const auto& e : s.errors) ADD_FAILURE() << e;
    EXPECT_TRUE(s.errors.empty());
    for (int i = 0; i < kPictures; ++i) {
        auto side = readJson(resourcePath("Tu/" + std::to_string(i) + ".sprite.json"));
        ASSERT_TRUE(side.is_object()) << i;
        EXPECT_EQ(side["pivot"], nlohmann::json::array({0.5, 0.5})) << i;
    }
}

TEST(Pictures, EveryCellOfTheCutCanBeToldApart) {
    const PictureSet& s = pictures();
    double worst = 1e9;
    for (int i = 0; i < kPictures; ++i) {
        const auto& m = s.means[size_t(i)];
        // Stops here for a picture that failed to load, because cellDistance indexes the means
        // without checking.
        ASSERT_FALSE(m.empty()) << "picture " << i;
        double best = 1e9;
        int ca = -1, cb = -1;
        // Starting b at a + 1 visits each of the 861 pairs once and never compares a cell with
        // itself.
        for (int a = 0; a < kPictureCols * kPictureRows; ++a)
            for (int b = a + 1; b < kPictureCols * kPictureRows; ++b) {
                double d = cellDistance(m, a, b);
                if (d < best) { best = d; ca = a; cb = b; }
            }
        // best is the closest pair within this picture, worst the closest over all pictures. The
        // latter is only recorded, to show how much room is left above the limit.
        worst = std::min(worst, best);
        EXPECT_GE(best, kMinCellDistance) << "picture " << i << ": cells " << ca << " and " << cb << " look alike";
    }
    RecordProperty("closest_cells", std::to_string(worst));
}

TEST(Pictures, NoTwoPicturesAreNearDuplicates) {
    const PictureSet& s = pictures();
    double worst = 1e9;
    for (int i = 0; i < kPictures; ++i)
        for (int j = i + 1; j < kPictures; ++j) {
            const auto& a = s.means[size_t(i)];
            const auto& b = s.means[size_t(j)];
            ASSERT_FALSE(a.empty() || b.empty());
            double sum = 0;
            // Blocks are compared at equal positions, so this finds pictures that match in place,
            // not shifted or mirrored copies.
            for (size_t k = 0; k < a.size(); ++k) sum += std::fabs(a[k] - b[k]);
            double d = sum / double(a.size());
            worst = std::min(worst, d);
            EXPECT_GE(d, kMinPictureDistance) << "pictures " << i << " and " << j;
        }
    RecordProperty("closest_pictures", std::to_string(worst));
}

// The reduced copies the picture list reads: button-sized, opaque RGBA, and each the average of its
// own picture (the mean of every cell of the 7 x 6 cut within 3 levels of the full picture's).
TEST(Pictures, ReducedCopiesAverageTheirOwnPicture) {
    constexpr int kSmallW = 278, kSmallH = 236;
    const PictureSet& s = pictures();
    for (int i = 0; i < kPictures; ++i) {
        const Png p = loadPng(resourcePath("TuSmall/" + std::to_string(i) + ".png"));
        ASSERT_TRUE(p.ok()) << "TuSmall/" << i << " is missing or unreadable";
        ASSERT_EQ(p.w, kSmallW) << i;
        ASSERT_EQ(p.h, kSmallH) << i;
        ASSERT_EQ(p.channels, 4) << i;
        // Mean difference of the cells' mean colours between this copy and picture `of`.
        auto cellGap = [&](int of) {
            const auto& full = s.means[size_t(of)];
            double gap = 0;
            for (int cell = 0; cell < kPictureCols * kPictureRows; ++cell) {
                const int cx = cell % kPictureCols, cy = cell / kPictureCols;
                // want is the cell's colour in the full picture, averaged over its 256 blocks; got
                // is the same cell averaged directly over the pixels of the reduced copy.
                double want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
                for (int j = 0; j < kBlock; ++j)
                    for (int k = 0; k < kBlock; ++k)
                        for (size_t c = 0; c < 3; ++c)
                            want[c] += full[gridIndex(cx * kBlock + k, cy * kBlock + j, kPictureCols * kBlock) * 3 + c];
                int n = 0;
                // One cell's end is the next one's start, so each pixel is counted once even
                // though the sizes don't divide evenly: columns 0 to 38 belong to the first cell,
                // 39 to 78 to the second.
                for (int y = cy * kSmallH / kPictureRows; y < (cy + 1) * kSmallH / kPictureRows; ++y)
                    for (int x = cx * kSmallW / kPictureCols; x < (cx + 1) * kSmallW / kPictureCols; ++x, ++n)
                        for (size_t c = 0; c < 3; ++c) got[c] += p.at(x, y)[c];
                for (size_t c = 0; c < 3; ++c) gap += std::fabs(want[c] / (kBlock * kBlock) - got[c] / n);
            }
            return gap / (kPictureCols * kPictureRows * 3);
        };
        // The modulo pairs the last picture, 125, with picture 0. Both entries must exist before
        // cellGap indexes them.
        ASSERT_FALSE(s.means[size_t(i)].empty() || s.means[size_t((i + 1) % kPictures)].empty()) << i;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) ASSERT_EQ(p.at(x, y)[3], 255) << i << " at " << x << "," << y;
        const double own = cellGap(i), next = cellGap((i + 1) % kPictures);
        // Cell borders fall on different pixels at the two sizes, so detailed pictures differ a little.
        EXPECT_LE(own, 2.0) << "TuSmall/" << i << " is not the average of Tu/" << i;
        // A relative test catches copies stored under the wrong number, even among similar
        // pictures: with own = 0.8, the next picture must be more than 1.6 away.
        EXPECT_GT(next, 2 * own) << "TuSmall/" << i << " is as close to the next picture";
    }
}

namespace {

// Layout, not colour: Sobel edges of the luminance of 4 x 4 groups of block means (28 x 24), scaled
// to a mean of 1; two maps differ by sum |a - b| / sum (a + b) (0 = one layout, 1 = none shared).
constexpr double kMinLayoutDistance = 0.29;

std::vector<double> edgeMap(const std::vector<double>& m) {
    constexpr int fw = kPictureCols * kBlock, f = 4, bw = fw / f, bh = kPictureRows * kBlock / f;
    std::vector<double> lum(size_t(bw) * bh, 0.0), out(size_t(bw) * bh, 0.0);
    for (int y = 0; y < bh * f; ++y)
        for (int x = 0; x < fw; ++x) {
            const size_t b = gridIndex(x, y, fw);
            lum[gridIndex(x / f, y / f, bw)] += (0.299 * m[b * 3] + 0.587 * m[b * 3 + 1] + 0.114 * m[b * 3 + 2]) / (f * f);
        }
    auto at = [&](int x, int y) { return lum[gridIndex(std::clamp(x, 0, bw - 1), std::clamp(y, 0, bh - 1), bw)]; };
    double total = 0;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            double gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x - 1, y) - at(x - 1, y + 1);
            double gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x, y - 1) - at(x + 1, y - 1);
            out[gridIndex(x, y, bw)] = std::sqrt(gx * gx + gy * gy);
            total += out[gridIndex(x, y, bw)];
        }
    for (double& v : out) v /= total / double(out.size());
    return out;
}

double layoutDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double diff = 0, sum = 0;
    for (size_t i = 0; i < a.size(); ++i) diff += std::fabs(a[i] - b[i]), sum += a[i] + b[i];
    return diff / sum;
}

}  // namespace

// The six pictures of a level are six compositions. The measure itself is checked on a planted
// copy: a picture re-coloured (channels rotated, darkened) keeps its layout and measures below.
TEST(Pictures, EachLevelsSixPicturesHaveTheirOwnLayout) {
    const PictureSet& s = pictures();
    std::vector<std::vector<double>> edges(kPictures);
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_FALSE(s.means[size_t(i)].empty()) << "picture " << i;
        edges[size_t(i)] = edgeMap(s.means[size_t(i)]);
    }
    double worst = 1e9;
    for (int level = 0; level < kPictures / 6; ++level)
        for (int i = level * 6; i < level * 6 + 6; ++i)
            for (int j = level * 6; j < i; ++j) {
                const double d = layoutDistance(edges[size_t(i)], edges[size_t(j)]);
                worst = std::min(worst, d);
                EXPECT_GE(d, kMinLayoutDistance) << "level " << level << ": pictures " << j << " and " << i << " share one layout";
            }
    RecordProperty("closest_layouts", std::to_string(worst));
    for (int i : {0, 40, 100}) {
        std::vector<double> copy = s.means[size_t(i)];
        for (size_t k = 0; k < copy.size(); k += 3) {
            const double r = copy[k], g = copy[k + 1], b = copy[k + 2];
            copy[k] = 0.8 * b, copy[k + 1] = 0.8 * r, copy[k + 2] = 0.8 * g;
        }
        EXPECT_LT(layoutDistance(edgeMap(copy), edges[size_t(i)]), kMinLayoutDistance) << "re-coloured copy of " << i;
    }
}

TEST(Pictures, ContactSheetIsProduced) {
    Png sheet = loadPng(genDir() + "/contact_sheet.png");
    ASSERT_TRUE(sheet.ok());
    EXPECT_GT(sheet.w, 1000);
    EXPECT_GT(sheet.h, 1000);
}
