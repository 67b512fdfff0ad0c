/*
 * Loads generated files whole into memory and decodes them from there. A file that can't be read
 * and an empty one look the same, as no bytes, and both decoders check for that first.
 */
#include "ContentFiles.h"

#include <stb_image.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace content_test {

std::string genDir() { return PUZZLE_TEST_GEN_DIR; }
std::string resourcePath(const std::string& relative) {
    std::string path = genDir();
    path.append("/Resources/").append(relative);
    return path;
}
// False for a folder as well as for a missing path.
bool fileExists(const std::string& path) { return std::filesystem::is_regular_file(path); }

std::vector<uint8_t> readFile(const std::string& path) {
    // Opening at the end makes tellg give the file's size; the read then goes back to the start.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return {};
    std::streamsize n = f.tellg();
    if (n <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), n)) return {};
    return bytes;
}

Png loadPng(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    Png png;
    if (bytes.empty()) return png;
    int w, h, n;
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 0);
    if (!data) return png;
    png.w = w;
    png.h = h;
    png.channels = n;
    // stb_image owns its buffer, so the pixels are copied out before it is freed.
    png.px.assign(data, data + gridSize(w, h, n));
    stbi_image_free(data);
    return png;
}

nlohmann::json readJson(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    if (bytes.empty()) return nullptr;
    // The final false turns off exceptions: malformed text gives a discarded value.
    return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

void parallelFor(int n, const std::function<void(int)>& fn) {
    // At most one thread per item, so n = 3 on 8 cores starts 3. The outer max also covers a core
    // count reported as 0.
    unsigned t = std::max(1u, std::min(std::thread::hardware_concurrency(), unsigned(n)));
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < t; ++k)
        pool.emplace_back([&] {
            // Each index goes to exactly one thread, in no fixed order across threads, so `fn`
            // must tolerate parallel calls.
            for (int i; (i = next.fetch_add(1)) < n;) fn(i);
        });
    // The threads use locals by reference, so they must end before this returns.
    for (auto& th : pool) th.join();
}

}  // namespace content_test
