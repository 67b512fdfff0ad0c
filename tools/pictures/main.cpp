// Renders the 126 puzzle pictures "Tu/0".."Tu/125" (1042 x 893 RGB), checks that every cell of a
// 7 x 6 cut can be told from the others and that no two pictures look alike, and writes a
// contact sheet of all of them.
//
//   gen_pictures <out-dir> [--only <index> | --stats | --level <level>]
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Metrics.h"
#include "Scenery.h"
#include "Themes.h"
#include "common/Parallel.h"

using namespace gen;
using namespace gen::pic;

namespace {

// With 6 pictures per group this makes 21 groups. index / 6 selects the theme and index % 6 the
// variant v passed to it.
constexpr int kPictures = 126;
constexpr int kPerGroup = 6;
// Smallest allowed difference between two cells of one picture, and between two pictures
// (mean absolute difference of 16 x 16 block means per cell, 0..255).
constexpr float kMinCellDistance = 6.0f;
constexpr float kMinPictureDistance = 12.0f;
constexpr int kMaxAttempts = 12;
// Reduced copies "TuSmall/<i>" at the size of the picture list's button image (290 x 248 less a
// padding of 6): the list decodes these instead of averaging down the full pictures each run.
// Stored RGBA, unfiltered and uncompressed, so reading one is little more than a copy.
constexpr int kSmallW = 278, kSmallH = 236;

// A finished picture with the data used to judge it. Index and attempt together fix the random
// seed, so attempt is enough to draw a given picture again.
struct Rendered {
    std::vector<uint8_t> rgb;
    std::vector<float> means;
    CellPair closest;
    int attempt = 0;
};

// Atomic because render runs on several threads at once.
std::atomic<int> g_renders{0};

// The result depends on index and attempt alone, not on which thread runs it or when. The means
// are taken from the final bytes, after the shared finish, so the checks measure what is written
// to disk.
Rendered render(int index, int attempt) {
    ++g_renders;
    const auto& list = themes();
    const Theme& theme = list[size_t(index / kPerGroup) % list.size()];
    // Neighbouring pictures and attempts get different seeds: index 2, attempt 1 gives 2000006 +
    // 7919 + 12345 = 2020270.
    Rng rng(uint64_t(index) * uint64_t{1000003} + uint64_t(attempt) * uint64_t{7919} + uint64_t{12345});
    Image img(W, H, Px{0, 0, 0, 1});
    theme.draw(img, rng, index % kPerGroup);
    // Shared finish: soft light and shade, a faint diagonal light and a vignette.
    lightPatches(img, 0.06f, uint32_t(rng.next()));
    lightWash(img, hex(0xFFE8C8), hex(0xC8D8FF), 0.06f, rng.uniform(0, 6.283f));
    vignette(img, 0.22f);
    Rendered r;
    r.rgb = toBytes(img, 3, true);
    r.means = blockMeans(r.rgb.data(), W, H);
    r.closest = closestCells(r.means);
    r.attempt = attempt;
    return r;
}

// Returns the first attempt that reaches kMinCellDistance, or the best of the twelve if none does.
// Failure is not signalled, so a caller that needs the limit must compare closest.distance itself,
// as main does before writing.
Rendered renderSolvable(int index, int firstAttempt) {
    Rendered best;
    for (int attempt = firstAttempt; attempt < firstAttempt + kMaxAttempts; ++attempt) {
        Rendered r = render(index, attempt);
        if (r.closest.distance >= kMinCellDistance) return r;
        // An empty rgb means that no candidate is held yet, so the first attempt is kept whatever
        // its distance.
        if (best.rgb.empty() || r.closest.distance > best.closest.distance) best = std::move(r);
    }
    return best;
}

Image toImage(const Rendered& r) {
    Image full(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &r.rgb[gridIndex(x, y, W) * 3];
            full.at(x, y) = {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
        }
    return full;
}

// Lays out twelve thumbnails per row, two groups of six with a wider gap between them. pics must
// hold kPictures entries, since the second loop runs to that count. 126 pictures give (126 + 11) /
// 12 = 11 rows.
void writeContactSheet(const std::string& path, const std::vector<Rendered>& pics) {
    constexpr int tw = 140, th = 120, gap = 4, groupGap = 16, margin = 10, perRow = 12;
    int rows = (kPictures + perRow - 1) / perRow;
    int sw = margin * 2 + perRow * tw + (perRow - 1) * gap + groupGap;
    int sh = margin * 2 + rows * th + (rows - 1) * gap;
    Image sheet(sw, sh, Px{0.93f, 0.94f, 0.97f, 1});
    std::vector<Image> thumbs(pics.size());
    // Shrinking runs in parallel, as each call writes its own slot. Compositing stays in one
    // thread because it writes to the shared sheet.
    parallelFor(int(pics.size()), [&](int i) { thumbs[size_t(i)] = toImage(pics[size_t(i)]).resized(tw, th); });
    for (int i = 0; i < kPictures; ++i) {
        int col = i % perRow, row = i / perRow;
        int x = margin + col * (tw + gap) + (col >= kPerGroup ? groupGap - gap : 0);
        int y = margin + row * (th + gap);
        sheet.composite(thumbs[size_t(i)], x, y);
    }
    writePng(path, sheet, 3);
}


// Smallest allowed edge-map distance between two pictures of one level. Re-seeded or re-coloured
// copies of one layout measure 0.20-0.28; a moved or tilted horizon, other placement, size and
// count of the main elements lift a landscape's pairs to 0.30 and more. Tiled levels (mosaics)
// keep a floor near 0.29 from the tile grid they all share, however their motifs move.
constexpr float kMinLayoutDistance = 0.29f;
constexpr int kLayoutRetries = 6;

struct LevelSpread {
    std::string summary;                // " <level> <closest>" per level
    std::vector<std::string> failures;  // one line per level below the threshold
};

float closestInLevel(const std::vector<std::vector<float>>& edges, int g, int* a, int* b) {
    float m = 1e9f;
    for (int i = g * kPerGroup; i < (g + 1) * kPerGroup; ++i)
        for (int j = g * kPerGroup; j < i; ++j) {
            float d = structureDistance(edges[size_t(i)], edges[size_t(j)]);
            if (d < m) { m = d; *a = j; *b = i; }
        }
    return m;
}

LevelSpread levelSpread(const std::vector<Rendered>& pics) {
    std::vector<std::vector<float>> edges(pics.size());
    parallelFor(int(pics.size()), [&](int i) { edges[size_t(i)] = edgeMap(pics[size_t(i)].means); });
    LevelSpread out;
    for (int g = 0; g < int(pics.size()) / kPerGroup; ++g) {
        int a = -1, b = -1;
        const float m = closestInLevel(edges, g, &a, &b);
        const char* name = themes()[size_t(g) % themes().size()].name;
        char part[160];
        std::snprintf(part, sizeof part, " %s %.3f", name, m);
        out.summary += part;
        if (m < kMinLayoutDistance) {
            std::snprintf(part, sizeof part, "level %d (%s): pictures %d and %d share one layout (edge-map distance %.3f < %.2f)", g, name, a, b,
                          m, kMinLayoutDistance);
            out.failures.push_back(part);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_pictures <out-dir> [--only <index>]\n");
        return 2;
    }
    std::string out = argv[1];
    int only = -1;
    if (argc >= 4 && std::string(argv[2]) == "--only") only = std::atoi(argv[3]);
    bool stats = argc >= 3 && std::string(argv[2]) == "--stats";
    int level = argc >= 4 && std::string(argv[2]) == "--level" ? std::atoi(argv[3]) : -1;
    auto t0 = std::chrono::steady_clock::now();
    try {
        if (only >= 0) {
            Rendered r = renderSolvable(only, 0);
            writePngBytes(out + "/Tu_" + std::to_string(only) + ".png", W, H, 3, r.rgb);
            std::printf("picture %d: closest cells %d/%d differ by %.2f (attempt %d)\n", only, r.closest.a,
                        r.closest.b, r.closest.distance, r.attempt);
            return 0;
        }
        if (level >= 0) {
            // Diagnostics: one level's six pictures (as the build picks them) and all their pairs' layout distances.
            std::vector<Rendered> six(kPerGroup);
            parallelFor(kPerGroup, [&](int i) { six[size_t(i)] = renderSolvable(level * kPerGroup + i, 0); });
            std::vector<std::vector<float>> e(kPerGroup);
            for (int i = 0; i < kPerGroup; ++i) {
                e[size_t(i)] = edgeMap(six[size_t(i)].means);
                writePngBytes(out + "/level_" + std::to_string(i) + ".png", W, H, 3, six[size_t(i)].rgb);
            }
            float m = 1e9f;
            for (int i = 0; i < kPerGroup; ++i)
                for (int j = 0; j < i; ++j) {
                    float d = structureDistance(e[size_t(i)], e[size_t(j)]);
                    m = std::min(m, d);
                    std::printf("%d-%d %.3f  ", j, i, d);
                }
            std::printf("\n%s: closest %.3f; cells", themes()[size_t(level)].name, m);
            for (const Rendered& r : six) std::printf(" %.2f (%d,%d)", r.closest.distance, r.closest.a, r.closest.b);
            std::printf("\n");
            return 0;
        }
        std::vector<Rendered> pics(kPictures);
        if (stats) {
            // Diagnostics: one render per picture, its time, its closest cells and nearest picture.
            std::vector<double> took(kPictures);
            parallelFor(kPictures, [&](int i) {
                auto s0 = std::chrono::steady_clock::now();
                pics[size_t(i)] = render(i, 0);
                took[size_t(i)] = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
            });
            for (int i = 0; i < kPictures; ++i) {
                float nearest = 1e9f;
                int who = -1;
                for (int j = 0; j < kPictures; ++j)
                    if (j != i) {
                        float d = pictureDistance(pics[size_t(i)].means, pics[size_t(j)].means);
                        if (d < nearest) { nearest = d; who = j; }
                    }
                std::printf("%3d %-16s %6.2fs cells %5.2f (%2d,%2d) nearest %5.2f (%d)\n", i, themes()[size_t(i / kPerGroup)].name,
                            took[size_t(i)], pics[size_t(i)].closest.distance, pics[size_t(i)].closest.a, pics[size_t(i)].closest.b, nearest, who);
            }
            writeContactSheet(out + "/contact_sheet.png", pics);
            return 0;
        }
        parallelFor(kPictures, [&](int i) { pics[size_t(i)] = renderSolvable(i, 0); });
        // Each level's layouts are set apart by design; where two seeds still land a pair a little
        // close, the later picture takes its next seed (a few times at most; the gate below judges).
        parallelFor(kPictures / kPerGroup, [&](int g) {
            std::vector<std::vector<float>> edges(kPictures);
            for (int i = g * kPerGroup; i < (g + 1) * kPerGroup; ++i) edges[size_t(i)] = edgeMap(pics[size_t(i)].means);
            int a = -1, b = -1;
            float closest = closestInLevel(edges, g, &a, &b);
            std::vector<int> next(kPictures, 0);
            for (int tries = 0; tries < kLayoutRetries && closest < kMinLayoutDistance; ++tries) {
                // A seed that brings the level no further apart is put back.
                const size_t k = size_t(b);
                next[k] = std::max(next[k], pics[k].attempt) + 1;
                Rendered kept = std::move(pics[k]);
                std::vector<float> keptEdges = std::move(edges[k]);
                pics[k] = renderSolvable(b, next[k]);
                edges[k] = edgeMap(pics[k].means);
                int a2 = -1, b2 = -1;
                const float now = closestInLevel(edges, g, &a2, &b2);
                if (now > closest) {
                    closest = now, a = a2, b = b2;
                } else {
                    pics[k] = std::move(kept);
                    edges[k] = std::move(keptEdges);
                }
            }
        });
        // Pictures must not look alike either; a clash re-renders the later one.
        for (int i = 0; i < kPictures; ++i)
            for (int tries = 0;; ++tries) {
                bool clash = false;
                for (int j = 0; j < i && !clash; ++j)
                    clash = pictureDistance(pics[size_t(i)].means, pics[size_t(j)].means) < kMinPictureDistance;
                if (!clash) break;
                if (tries >= 4) throw std::runtime_error("picture " + std::to_string(i) + " stays too close to an earlier one");
                pics[size_t(i)] = renderSolvable(i, pics[size_t(i)].attempt + 1);
            }
        bool ok = true;
        float worst = 1e9f;
        int worstIndex = -1;
        for (int i = 0; i < kPictures; ++i) {
            const CellPair& c = pics[size_t(i)].closest;
            if (c.distance < worst) { worst = c.distance; worstIndex = i; }
            if (c.distance < kMinCellDistance) {
                std::fprintf(stderr, "picture %d: cells %d and %d differ by only %.2f (< %.1f)\n", i, c.a, c.b,
                             c.distance, kMinCellDistance);
                ok = false;
            }
        }
        if (!ok) return 1;
        std::string retried;
        for (int i = 0; i < kPictures; ++i)
            if (pics[size_t(i)].attempt > 0) retried += " " + std::to_string(i) + "x" + std::to_string(pics[size_t(i)].attempt);
        if (!retried.empty()) std::printf("pictures re-rendered for distinct cells:%s\n", retried.c_str());
        parallelFor(kPictures, [&](int i) {
            std::string base = out + "/Resources/Tu/" + std::to_string(i);
            writePngBytes(base + ".png", W, H, 3, pics[size_t(i)].rgb);
            writeText(base + ".sprite.json", "{\"pivot\": [0.5, 0.5]}\n");
            writePng(out + "/Resources/TuSmall/" + std::to_string(i) + ".png",
                     toImage(pics[size_t(i)]).resized(kSmallW, kSmallH), 4, false, PngPacking::FastToRead);
        });
        writeContactSheet(out + "/contact_sheet.png", pics);
        // The names the board header shows, one line per picture: the level's theme and the
        // picture's place in it ("Meadows 3").
        std::string names;
        for (int i = 0; i < kPictures; ++i) {
            std::string name = themes()[size_t(i / kPerGroup) % themes().size()].name;
            if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
            names += name + " " + std::to_string(i % kPerGroup + 1) + "\n";
        }
        writeText(out + "/Resources/Tu/names.txt", names);
        float minPair = 1e9f;
        for (int i = 0; i < kPictures; ++i)
            for (int j = 0; j < i; ++j) minPair = std::min(minPair, pictureDistance(pics[size_t(i)].means, pics[size_t(j)].means));
        // The six pictures of a level must differ in layout, not only in colour or seed.
        const LevelSpread spread = levelSpread(pics);
        std::printf("pictures: closest compositions within each level (edge-map distance 0..1, at least %.2f):%s\n",
                    kMinLayoutDistance, spread.summary.c_str());
        if (!spread.failures.empty()) {
            for (const auto& f : spread.failures) std::fprintf(stderr, "gen_pictures: %s\n", f.c_str());
            return 1;
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("pictures: %d written (%d renders) in %.1f s on %u threads; closest cells %.2f (picture %d), closest pictures %.2f\n",
                    kPictures, g_renders.load(), secs, workerCount(), worst, worstIndex, minPair);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
