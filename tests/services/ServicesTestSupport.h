#pragma once
// Test content for the services: zip bundles, WAV bytes, a tiny atlas.
#include <zip.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/core/Application.h"

namespace svctest {

// Writes a zip archive with the given entries; true on success.
inline bool WriteZip(const std::string& file, const std::map<std::string, std::string>& entries) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& [name, data] : entries) {
        void* copy = nullptr;
        if (!data.empty()) {
            copy = std::malloc(data.size());
            std::memcpy(copy, data.data(), data.size());
        }
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), copy ? 1 : 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// A mono 16-bit PCM WAV tone; the audio layer decodes any format, whatever the entry's name says.
inline std::string MakeWav(double seconds, int rate = 22050, double hz = 440) {
    const int frames = static_cast<int>(seconds * rate);
    std::string pcm(static_cast<size_t>(frames) * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>(6000 * std::sin(2 * M_PI * hz * i / rate));
        std::memcpy(&pcm[static_cast<size_t>(i) * 2], &s, 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(36 + static_cast<uint32_t>(pcm.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate) * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(pcm.size())) + pcm;
}

}  // namespace svctest
