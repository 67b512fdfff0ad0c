/*
 * Keeps an image as RGBA bytes on the CPU and derives renderer copies from it when asked. Pixel
 * reads and writes go through Index, which wraps the coordinates and flips y into the top-down
 * storage. Writes alone change only the bytes; Apply then raises the version, against which the
 * native texture, the opacity answer and the scaled copies are checked. Native handles also carry
 * the id of the render device they were made on, because they die with their renderer and must not
 * be touched afterwards.
 */
#include "platform/ui/resources/Texture.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/ui/resources/detail/PixelIndex.h"
#include "platform/ui/resources/detail/RenderDevice.h"

namespace engine {

namespace detail {
namespace {
SDL_Renderer* g_renderer = nullptr;
uint64_t g_rendererId = 0;
uint64_t g_nextId = 0;
}  // namespace
SDL_Renderer* RenderDevice::renderer() { return g_renderer; }
uint64_t RenderDevice::id() { return g_renderer ? g_rendererId : 0; }
// Each non-null Set takes a fresh id, even for a pointer seen before, so handles from an earlier
// renderer cannot be mistaken for current ones. Id 0 means no renderer.
void RenderDevice::Set(SDL_Renderer* r) {
    g_renderer = r;
    g_rendererId = r ? ++g_nextId : 0;
}
}  // namespace detail

namespace {
// Rounds to the nearest byte after clamping: 0.5 becomes 127.5 and is stored as 128.
uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
constexpr float kInv255 = 1.0f / 255.0f;
}  // namespace

// The pixel buffer is sized from the members, not the arguments, so it relies on width_ and
// height_ being declared before pixels_.
Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(detail::Cells(width_, height_) * 4) {
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<std::ptrdiff_t>(i));
}

Texture::~Texture() {
    // SDL frees a renderer's textures along with it, so a handle from another device id is already
    // gone and destroying it would be a double free.
    if (native_ && nativeDevice_ == detail::RenderDevice::id()) SDL_DestroyTexture(native_);
    FreeCopies();
}

void Texture::FreeCopies() {
    const uint64_t dev = detail::RenderDevice::id();
    for (KeptCopy& e : copies_)
        if (e.native && e.device == dev) SDL_DestroyTexture(e.native);  // else freed with its renderer
    copies_.clear();
}

std::shared_ptr<Texture> Texture::LoadFromBytes(const std::string& bytes, const std::string& name) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds, in top-down rows like pixels_,
    // so the result can be copied straight across.
    unsigned char* img = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!img) {
        Log::Error("Texture: cannot decode image \"" + name + "\": " +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        return nullptr;
    }
    auto t = std::make_shared<Texture>(w, h);
    std::copy(img, img + detail::Cells(w, h) * 4, t->pixels_.begin());
    stbi_image_free(img);
    t->name_ = name;
    return t;
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path) {
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        Log::Error("Texture: cannot read \"" + path + "\"");
        return nullptr;
    }
    std::string name = path;
    // The name is the file name without its folder and last extension: "UI/a.b.png" becomes "a.b".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return LoadFromBytes(bytes, name);
}

int Texture::Wrap(int v, int n) const {
    if (wrapMode == TextureWrapMode::Clamp) return std::clamp(v, 0, n - 1);
    // The remainder keeps the sign of v, so a negative one is moved up by n: with n 4, -1 gives -1
    // and then 3.
    int m = v % n;
    return m < 0 ? m + n : m;
}

size_t Texture::Index(int x, int y) const {
    int xx = Wrap(x, width_), yy = Wrap(y, height_);
    // Row 0 in memory is the top of the image: with height 4, y 0 reads row 3.
    return detail::CellAt(height_ - 1 - yy, width_, xx) * 4;
}

Color Texture::GetPixel(int x, int y) const {
    const uint8_t* p = &pixels_[Index(x, y)];
    return {p[0] * kInv255, p[1] * kInv255, p[2] * kInv255, p[3] * kInv255};
}

float Texture::GetAlpha(int x, int y) const { return pixels_[Index(x, y) + 3] * kInv255; }

Color Texture::GetPixelBilinear(float u, float v) const {
    if (!std::isfinite(u) || !std::isfinite(v)) return Color::clear();
    // The half-pixel shift puts whole numbers on pixel centres: with width 4, u 0.5 gives 1.5, an
    // even mix of pixels 1 and 2.
    float fx = u * static_cast<float>(width_) - 0.5f, fy = v * static_cast<float>(height_) - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    // Keep the integer conversion in range for huge inputs; wrapping makes the rest equivalent.
    auto toInt = [](float f) { return static_cast<int>(std::clamp(f, -1e9f, 1e9f)); };
    int x0 = toInt(x0f), y0 = toInt(y0f);
    Color a = GetPixel(x0, y0), b = GetPixel(x0 + 1, y0), c = GetPixel(x0, y0 + 1), d = GetPixel(x0 + 1, y0 + 1);
    Color bottom = Color::Lerp(a, b, tx), top = Color::Lerp(c, d, tx);
    return Color::Lerp(bottom, top, ty);
}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out;
    out.reserve(detail::Cells(width_, height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y));
    return out;
}

void Texture::SetPixel(int x, int y, Color c) {
    uint8_t* p = &pixels_[Index(x, y)];
    p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a);
}

void Texture::SetPixels(const std::vector<Color>& colors) { SetPixels(0, 0, width_, height_, colors); }

void Texture::SetPixels(int x, int y, int bw, int bh, const std::vector<Color>& colors) {
    // Surplus colours are accepted and ignored; too few reject the whole block before any pixel is
    // written.
    if (bw <= 0 || bh <= 0 || colors.size() < detail::Cells(bw, bh)) {
        Log::Error("Texture::SetPixels: " + std::to_string(colors.size()) + " colours for a block of " +
                   std::to_string(bw) + " x " + std::to_string(bh) + "; nothing written");
        return;
    }
    for (int j = 0; j < bh; ++j)
        for (int i = 0; i < bw; ++i) SetPixel(x + i, y + j, colors[detail::CellAt(j, bw, i)]);
}

// Call after a batch of writes, including those through mutableData(); until then the caches still
// count as current.
void Texture::Apply() { ++version_; }

namespace {
// stb may deliver the PNG in several pieces, so each is appended to the string passed as ctx.
void AppendBytes(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

std::string Texture::EncodeToPNG() const {
    std::string out;
    stbi_write_png_to_func(AppendBytes, &out, width_, height_, 4, pixels_.data(), width_ * 4);
    return out;
}

bool Texture::SavePNG(const std::string& path) const {
    std::string png = EncodeToPNG();
    // An empty encoding counts as a failure, so no empty file is written.
    if (png.empty() || !WriteFile(path, png)) {
        Log::Error("Texture: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

SDL_Texture* Texture::NativeTexture() {
    SDL_Renderer* r = detail::RenderDevice::renderer();
    if (!r) return nullptr;
    uint64_t dev = detail::RenderDevice::id();
    if (native_ && nativeDevice_ != dev) native_ = nullptr;  // freed with its renderer
    if (!native_) {
        native_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
        if (!native_) {
            Log::Error(std::string("Texture: cannot create a native texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(native_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(native_, SDL_ScaleModeLinear);
        // This back pointer is what OfNative reads to find the owning texture.
        SDL_SetTextureUserData(native_, this);
        nativeDevice_ = dev;
        // version_ starts at 1, so 0 never matches and a new native texture gets its first upload
        // just below.
        nativeVersion_ = 0;
    }
    if (nativeVersion_ != version_) {
        SDL_UpdateTexture(native_, nullptr, pixels_.data(), width_ * 4);
        nativeVersion_ = version_;
    }
    return native_;
}

Texture* Texture::OfNative(SDL_Texture* native) {
    if (!native) return nullptr;
    auto* t = static_cast<Texture*>(SDL_GetTextureUserData(native));
    // The back-check keeps a texture whose user data means something else from passing.
    return t && t->native_ == native && t->nativeDevice_ == detail::RenderDevice::id() ? t : nullptr;
}

namespace {
bool AllOpaque(const uint8_t* rgba, size_t pixels) {
    // ANDing the alphas keeps 255 only if no pixel clears a bit; a single 254 is enough to lose
    // it.
    uint8_t all = 255;
    for (size_t i = 0; i < pixels; ++i) all &= rgba[i * 4 + 3];
    return all == 255;
}
}  // namespace

bool Texture::opaque() {
    // opaqueVersion_ starts at 0, below the first version, so the first call scans the pixels.
    if (opaqueVersion_ != version_) {
        opaque_ = AllOpaque(pixels_.data(), detail::Cells(width_, height_));
        opaqueVersion_ = version_;
    }
    return opaque_;
}

namespace {
// Channel k of every pixel times mod's byte k / 255, rounded down as the software blitters do.
void Modulate(uint8_t* rgba, size_t pixels, uint32_t mod) {
    if (mod == 0xFFFFFFFFu) return;
    // One table per channel replaces a division per byte with a lookup: value 200 under modulation
    // 128 becomes 25600 / 255, cut to 100.
    uint8_t table[4][256];
    for (int k = 0; k < 4; ++k) {
        const unsigned m = (mod >> (8 * k)) & 0xFFu;
        for (unsigned v = 0; v < 256; ++v) table[k][v] = static_cast<uint8_t>(v * m / 255);
    }
    for (size_t i = 0; i < pixels * 4; i += 4)
        for (size_t k = 0; k < 4; ++k) rgba[i + k] = table[k][rgba[i + k]];
}
}  // namespace

// Works in stages: reject blocks outside the texture, drop stale copies, return a kept match,
// otherwise note the request. Only a request already noted for this version and device gets its
// pixels made. An empty view tells the caller to draw the block itself. The returned pointers
// belong to the kept copy, so they last only until it is evicted or dropped as stale.
Texture::DrawCopyView Texture::NativeCopy(const DrawCopy& k, bool withNative) {
    // Enough for a few nine-sliced images from one texture.
    constexpr size_t kKeptPerTexture = 24;
    constexpr size_t kAskedPerTexture = 24;
    // One counter serves all textures; lastUse values are compared only within a single texture.
    static uint64_t uses = 0;
    SDL_Renderer* r = detail::RenderDevice::renderer();
    if (!r || k.srcW <= 0 || k.srcH <= 0 || k.w <= 0 || k.h <= 0 || k.srcX < 0 || k.srcY < 0 ||
        k.srcX + k.srcW > width_ || k.srcY + k.srcH > height_)
        return {};
    const uint64_t dev = detail::RenderDevice::id();
    // Purging first lets the search below match on the key alone, since what remains has the
    // current version and device.
    std::erase_if(copies_, [&](const KeptCopy& e) {
        if (e.version == version_ && e.device == dev) return false;
        if (e.native && e.device == dev) SDL_DestroyTexture(e.native);  // else freed with its renderer
        return true;
    });
    auto view = [&](KeptCopy& e) -> DrawCopyView {
        e.lastUse = ++uses;
        // A copy first made for its pixels alone gains its native texture here when a later call
        // wants one.
        if (withNative && !e.native) {
            e.native = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, e.key.w, e.key.h);
            if (!e.native) return {};
            SDL_UpdateTexture(e.native, nullptr, e.pixels.data(), e.key.w * 4);
            SDL_SetTextureBlendMode(e.native, SDL_BLENDMODE_BLEND);
        }
        return {e.pixels.data(), e.native, e.opaque};
    };
    for (KeptCopy& e : copies_)
        if (e.key == k) return view(e);
    const auto ask = std::find_if(asked_.begin(), asked_.end(), [&](const KeptCopy& a) {
        return a.key == k && a.version == version_ && a.device == dev;
    });
    if (ask == asked_.end()) {
        // New requests go to the back, so the front is the oldest one.
        if (asked_.size() >= kAskedPerTexture) asked_.erase(asked_.begin());
        asked_.push_back({k, {}, nullptr, dev, version_, 0, false});
        return {};
    }
    // Removed before the copy is made, so after a failure the block has to be requested twice
    // again.
    asked_.erase(ask);
    KeptCopy e{k, std::vector<uint8_t>(detail::Cells(k.w, k.h) * 4), nullptr, dev, version_, 0, false};
    // Both surfaces only wrap existing buffers: the blit writes directly into e.pixels, and
    // freeing the surfaces leaves the pixels alone.
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width_, height_, 32, width_ * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(e.pixels.data(), k.w, k.h, 32, k.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (whole) SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);  // copy the pixels as they are
    SDL_Rect from{k.srcX, k.srcY, k.srcW, k.srcH};
    const bool made = whole && out &&
                      (k.w == k.srcW && k.h == k.srcH ? SDL_BlitSurface(whole, &from, out, nullptr) == 0
                                                      : SDL_SoftStretchLinear(whole, &from, out, nullptr) == 0);
    if (out) SDL_FreeSurface(out);
    if (whole) SDL_FreeSurface(whole);
    if (!made) return {};  // the renderer draws this one itself
    Modulate(e.pixels.data(), detail::Cells(k.w, k.h), k.mod);
    // Checked after modulation, because a mod alpha below 255 makes even an opaque block
    // translucent.
    e.opaque = AllOpaque(e.pixels.data(), detail::Cells(k.w, k.h));
    if (copies_.size() >= kKeptPerTexture) {
        auto oldest = std::min_element(copies_.begin(), copies_.end(),
                                       [](const KeptCopy& a, const KeptCopy& b) { return a.lastUse < b.lastUse; });
        // No device test is needed, as the purge above left only copies of the current device.
        if (oldest->native) SDL_DestroyTexture(oldest->native);
        copies_.erase(oldest);
    }
    copies_.push_back(std::move(e));
    return view(copies_.back());
}

}  // namespace engine
