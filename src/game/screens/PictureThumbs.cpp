#include "game/screens/PictureThumbs.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/ui/resources/Resources.h"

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

// Box filter: every pixel of `out` is the average of the source pixels it covers.
void Resize(const unsigned char* rgba, int w, int h, engine::Texture& out) {
    stbir_resize_uint8_generic(rgba, w, h, w * 4, out.mutableData(), out.width(), out.height(), out.width() * 4, 4, 3, 0,
                               STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
    out.Apply();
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
    // Decoded outside the resource cache and straight into the reduced copy, so the full-size
    // pixels live only for this call.
    int w = 0, h = 0, channels = 0;
    unsigned char* full = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!full) {
        engine::Log::Warning("PictureThumbs: cannot decode " + file + ": " +
                             (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        return nullptr;
    }
    auto thumb = std::make_shared<engine::Texture>(std::min(width, w), std::min(height, h));
    Resize(full, w, h, *thumb);
    stbi_image_free(full);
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
    auto out = std::make_shared<engine::Texture>(std::max(1, width), std::max(1, height));
    Resize(source.data(), source.width(), source.height(), *out);
    return out;
}

size_t PictureThumbs::CachedCount() { return Cache().size(); }

void PictureThumbs::Clear() { Cache().clear(); }
