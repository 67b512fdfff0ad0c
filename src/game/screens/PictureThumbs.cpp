#include "game/screens/PictureThumbs.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/ui/Resources.h"

namespace {

using Key = std::tuple<std::string, int, int>;

std::map<Key, std::shared_ptr<engine::Texture>>& Cache() {
    static std::map<Key, std::shared_ptr<engine::Texture>> cache;
    return cache;
}

// Keyed by the file found, so a different content root never serves another picture's copy.
std::string PictureFile(int index) {
    return engine::Resources::FindResourceFile("Tu/" + std::to_string(index) + ".png");
}

}  // namespace

std::shared_ptr<engine::Texture> PictureThumbs::Get(int index, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    const std::string file = PictureFile(index);
    if (file.empty()) {
        engine::Log::Warning("PictureThumbs: no picture Tu/" + std::to_string(index));
        return nullptr;
    }
    auto& cache = Cache();
    const Key key{file, width, height};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Read outside the resource cache so the full-size pixels go as soon as the copy exists.
    std::shared_ptr<engine::Texture> full = engine::Texture::LoadFromFile(file);
    if (!full) return nullptr;
    auto thumb = Downscale(*full, std::min(width, full->width()), std::min(height, full->height()));
    thumb->SetName(std::to_string(index));
    thumb->wrapMode = engine::TextureWrapMode::Clamp;
    cache.emplace(key, thumb);
    return thumb;
}

bool PictureThumbs::Ready(int index, int width, int height) {
    const std::string file = PictureFile(index);
    return !file.empty() && Cache().count(Key{file, std::max(1, width), std::max(1, height)}) > 0;
}

std::shared_ptr<engine::Texture> PictureThumbs::Downscale(const engine::Texture& source, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    auto out = std::make_shared<engine::Texture>(width, height);
    const int sw = source.width(), sh = source.height();
    const uint8_t* src = source.data();
    uint8_t* dst = out->mutableData();
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * sh / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * sw / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * sw / width));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = src + (static_cast<size_t>(sy) * sw + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* q = dst + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    out->Apply();
    return out;
}

size_t PictureThumbs::CachedCount() { return Cache().size(); }

void PictureThumbs::Clear() { Cache().clear(); }
