#pragma once
// A texture that keeps its pixels on the CPU (always readable) and is uploaded to the renderer
// lazily, when first drawn after a change.
//
// Pixel coordinates follow the engine's y-up convention: (0, 0) is the bottom-left pixel, and
// u, v in [0, 1] run left to right and bottom to top. Out-of-range coordinates wrap (Repeat,
// the default) or clamp, for reads and writes alike.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Texture;

namespace engine {

enum class TextureWrapMode { Repeat, Clamp };

class Texture {
public:
    // A w x h texture filled with `fill`. Sizes below 1 become 1.
    Texture(int width, int height, Color fill = Color::clear());
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes a PNG (or any format stb reads) from a file / from bytes; null with a log line on error.
    static std::shared_ptr<Texture> LoadFromFile(const std::string& path);
    static std::shared_ptr<Texture> LoadFromBytes(const std::string& bytes, const std::string& name);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isReadable() const { return true; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    Color GetPixel(int x, int y) const;
    // Bilinear sample with pixel centres at ((i + 0.5) / w, (j + 0.5) / h).
    Color GetPixelBilinear(float u, float v) const;
    float GetAlpha(int x, int y) const;  // fast path for hit tests
    std::vector<Color> GetPixels() const;  // row by row from the bottom
    void SetPixel(int x, int y, Color c);
    void SetPixels(const std::vector<Color>& colors);  // whole texture, row by row from the bottom
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    // Makes pixel writes visible to the renderer (the next draw uploads them).
    void Apply();

    // Raw RGBA8, rows from the top (image order), width * height * 4 bytes.
    const uint8_t* data() const { return pixels_.data(); }
    uint8_t* mutableData() { return pixels_.data(); }

    bool SavePNG(const std::string& path) const;
    std::string EncodeToPNG() const;

    // Renderer use: the uploaded copy for the current render device (created or refreshed).
    SDL_Texture* NativeTexture();
    // Bumps on every Apply; derived images (outlines) rebuild when it changes.
    uint64_t version() const { return version_; }

    // The texture whose NativeTexture() is `native`, or null (text and other renderer textures).
    static Texture* OfNative(SDL_Texture* native);
    // True when every pixel of the current version has alpha 255 (worked out once per version).
    bool opaque();
    // Renderer use, for renderers that scale and modulate on the CPU: a copy of the block at
    // (srcX, srcY, srcW, srcH) (pixels, rows from the top) stretched bilinearly to w x h, with the
    // colour modulation `mod` (RGBA bytes, each channel times mod / 255) already applied, so
    // drawing it is a plain copy or blend. Made on the second request for the same block, size
    // and modulation among the last few (one that changes every frame, like a fade, keeps the
    // renderer's own path) and kept until the pixels change; the least recently used go first
    // beyond a few per texture.
    struct DrawCopy {
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, w = 0, h = 0;
        uint32_t mod = 0xFFFFFFFFu;  // r | g << 8 | b << 16 | a << 24
        bool operator==(const DrawCopy&) const = default;
    };
    struct DrawCopyView {
        const uint8_t* pixels = nullptr;  // w x h RGBA8, rows from the top; null: none (yet)
        SDL_Texture* native = nullptr;    // only when asked for
        bool opaque = false;              // alpha 255 throughout
    };
    DrawCopyView NativeCopy(const DrawCopy& want, bool withNative);

private:
    struct KeptCopy {
        DrawCopy key;
        std::vector<uint8_t> pixels;
        SDL_Texture* native = nullptr;
        uint64_t device = 0, version = 0, lastUse = 0;
        bool opaque = false;
    };
    void FreeCopies();
    int Wrap(int v, int n) const;
    size_t Index(int x, int y) const;  // after wrapping; y-up
    std::string name_;
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    SDL_Texture* native_ = nullptr;
    uint64_t nativeDevice_ = 0;
    uint64_t nativeVersion_ = 0;
    uint64_t opaqueVersion_ = 0;
    bool opaque_ = false;
    std::vector<KeptCopy> copies_;
    std::vector<KeptCopy> asked_;  // recent requests without a kept copy
};

}  // namespace engine
