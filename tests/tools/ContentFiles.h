#pragma once
// Reading the generated content: PNGs (as stored, top row first), JSON files, the gen folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace content_test {

// Row-major grids of non-negative coordinates.
inline size_t gridIndex(int x, int y, int w) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}
inline size_t gridSize(int w, int h, int channels = 1) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
}

struct Png {
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> px;  // top row first
    bool ok() const { return w > 0; }
    const uint8_t* at(int x, int y) const { return &px[gridIndex(x, y, w) * static_cast<size_t>(channels)]; }
};

std::string genDir();
std::string resourcePath(const std::string& relative);  // under <gen>/Resources
bool fileExists(const std::string& path);
std::vector<uint8_t> readFile(const std::string& path);
// Decodes with the channel count stored in the file; empty on failure.
Png loadPng(const std::string& path);
// Null json on failure.
nlohmann::json readJson(const std::string& path);

// Runs fn(i) for i in [0, n) on all cores.
void parallelFor(int n, const std::function<void(int)>& fn);

}  // namespace content_test
