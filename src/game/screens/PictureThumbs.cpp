#include "game/screens/PictureThumbs.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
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

// The content build's reduced copy "TuSmall/<index>.png" beside the picture it was made from:
// only from the same content root (another root's picture never gets this root's copy), and only
// while it is not older than that picture. Empty when there is none to trust.
std::string ReducedFile(const std::string& full, int index) {
    const std::string tail = "Tu/" + std::to_string(index) + ".png";
    if (full.size() < tail.size() || full.compare(full.size() - tail.size(), tail.size(), tail) != 0) return {};
    const std::string small = full.substr(0, full.size() - tail.size()) + "TuSmall/" + std::to_string(index) + ".png";
    std::error_code e1, e2;
    const auto smallTime = std::filesystem::last_write_time(small, e1);
    const auto fullTime = std::filesystem::last_write_time(full, e2);
    if (e1 || e2 || smallTime < fullTime) return {};
    return small;
}

struct Decoded {
    unsigned char* rgba = nullptr;
    int w = 0, h = 0;
    Decoded() = default;
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() { stbi_image_free(rgba); }
    bool Load(const std::string& file) {
        stbi_image_free(rgba);
        int channels = 0;
        rgba = stbi_load(file.c_str(), &w, &h, &channels, 4);
        return rgba != nullptr;
    }
};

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
    // pixels live only for this call. The shipped reduced copy serves when it is at least as
    // large as asked (a fraction of the full picture's decode); else the full picture.
    Decoded source;
    bool fromReduced = false;
    if (const std::string small = ReducedFile(file, index); !small.empty()) {
        if (source.Load(small) && source.w >= width && source.h >= height) fromReduced = true;
        else if (!source.rgba) engine::Log::Warning("PictureThumbs: cannot decode " + small + "; using the full picture");
    }
    if (!fromReduced) {
        if (!source.Load(file)) {
            engine::Log::Warning("PictureThumbs: cannot decode " + file + ": " +
                                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
            return nullptr;
        }
    }
    auto thumb = std::make_shared<engine::Texture>(std::min(width, source.w), std::min(height, source.h));
    if (thumb->width() == source.w && thumb->height() == source.h) {
        std::copy_n(source.rgba, static_cast<size_t>(source.w) * static_cast<size_t>(source.h) * 4, thumb->mutableData());
        thumb->Apply();
    } else {
        Resize(source.rgba, source.w, source.h, *thumb);
    }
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
