#pragma once
// Float RGBA canvas (premultiplied alpha) with PNG output, and the colour helpers the
// generators share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct RGB {
    float r = 0, g = 0, b = 0;
    RGB operator+(RGB o) const { return {r + o.r, g + o.g, b + o.b}; }
    RGB operator-(RGB o) const { return {r - o.r, g - o.g, b - o.b}; }
    RGB operator*(float s) const { return {r * s, g * s, b * s}; }
    RGB operator*(RGB o) const { return {r * o.r, g * o.g, b * o.b}; }
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float a, float b, float x) {
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline RGB mix(RGB a, RGB b, float t) { return a + (b - a) * t; }
inline RGB hex(uint32_t v) {
    return {float((v >> 16) & 255) / 255.f, float((v >> 8) & 255) / 255.f, float(v & 255) / 255.f};
}
// h in turns (0..1), s and v in 0..1.
RGB hsv(float h, float s, float v);
// Cosine palette a + b cos(2 pi (c t + d)): smooth, cyclic colour maps.
inline RGB cosPalette(float t, RGB a, RGB b, RGB c, RGB d) {
    constexpr float k = 6.2831853f;
    return {a.r + b.r * std::cos(k * (c.r * t + d.r)), a.g + b.g * std::cos(k * (c.g * t + d.g)),
            a.b + b.b * std::cos(k * (c.b * t + d.b))};
}
inline float luma(RGB c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
inline RGB saturate(RGB c, float s) {
    float l = luma(c);
    return mix({l, l, l}, c, s);
}

// Row-major grids: coordinates and sizes are never negative, so the index is the plain product.
inline size_t gridIndex(int x, int y, int w) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}
inline size_t gridSize(int w, int h, int channels = 1) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
}

struct Px {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

class Image {
public:
    Image() = default;
    Image(int w, int h, Px fill = {}) : w_(w), h_(h), px_(gridSize(w, h), fill) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Px& at(int x, int y) { return px_[gridIndex(x, y, w_)]; }
    const Px& at(int x, int y) const { return px_[gridIndex(x, y, w_)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    std::vector<Px>& pixels() { return px_; }
    const std::vector<Px>& pixels() const { return px_; }

    // Source-over with a straight colour and coverage/opacity a.
    void blend(int x, int y, RGB c, float a) {
        if (a <= 0) return;
        Px& p = at(x, y);
        float k = 1 - a;
        p.r = c.r * a + p.r * k;
        p.g = c.g * a + p.g * k;
        p.b = c.b * a + p.b * k;
        p.a = a + p.a * k;
    }
    RGB rgb(int x, int y) const {
        const Px& p = at(x, y);
        if (p.a <= 0) return {};
        return {p.r / p.a, p.g / p.a, p.b / p.a};
    }
    void fill(Px p) { std::fill(px_.begin(), px_.end(), p); }
    // Box down-sampling by an integer factor (used for supersampled drawing).
    Image downsample(int factor) const;
    // Bilinear resize to an arbitrary size (contact sheets, previews).
    Image resized(int w, int h) const;
    // Copies src over this image at (x, y) (source-over).
    void composite(const Image& src, int x, int y, float opacity = 1);

private:
    int w_ = 0, h_ = 0;
    std::vector<Px> px_;
};

// 8-bit conversion. Dithering adds a fixed, position-hashed half-step so smooth gradients
// do not band; it is deterministic.
std::vector<uint8_t> toBytes(const Image& img, int channels, bool dither);
// PNG bytes of 8-bit RGB or RGBA pixels (top row first).
// Small: filtered and compressed. FastToRead: unfiltered, stored uncompressed (several times
// faster to decode; for what the game reads while it draws, the package compresses it anyway).
enum class PngPacking { Small, FastToRead };
std::vector<uint8_t> encodePng(int w, int h, int channels, const std::vector<uint8_t>& pixels,
                               PngPacking packing = PngPacking::Small);
// Writes a PNG (3 = RGB, 4 = RGBA). Throws on failure.
void writePng(const std::string& path, const Image& img, int channels, bool dither = false,
              PngPacking packing = PngPacking::Small);
void writePngBytes(const std::string& path, int w, int h, int channels, const std::vector<uint8_t>& bytes);
// Creates the folders of a file path.
void ensureParent(const std::string& path);
void writeText(const std::string& path, const std::string& text);
void writeBinary(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace gen
