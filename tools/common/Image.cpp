/*
 * Colour conversion, resampling, compositing and file output for the float canvas. Averaging and
 * compositing work directly on premultiplied values; toBytes divides the alpha back out when it
 * produces 8-bit RGBA. writePng sends a canvas through toBytes and encodePng, and the file writers
 * all end in writeBinary, which creates the folders and puts the finished file in place.
 */
#include "Image.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Rng.h"

namespace gen {

RGB hsv(float h, float s, float v) {
    // Wraps the hue into one turn: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    h = h - std::floor(h);
    float i = std::floor(h * 6);
    float f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    // A tiny negative hue can round to exactly 1 after the wrap, which gives sector 6; the modulo
    // returns it to sector 0 with f = 0, the same red as hue 0.
    switch (int(i) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// Averages each f by f block into one pixel; f must be at least 1. The size division truncates, so
// width 10 with f = 4 gives 2 pixels and drops the last 2 columns.
Image Image::downsample(int f) const {
    Image out(w_ / f, h_ / f);
    float k = 1.0f / float(f * f);
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) {
            Px s;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Px& p = at(x * f + i, y * f + j);
                    s.r += p.r; s.g += p.g; s.b += p.b; s.a += p.a;
                }
            out.at(x, y) = {s.r * k, s.g * k, s.b * k, s.a * k};
        }
    return out;
}

Image Image::resized(int w, int h) const {
    Image out(w, h);
    // Area-average when shrinking so thumbnails stay smooth.
    float sx = float(w_) / float(w), sy = float(h_) / float(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each span covers at least one source pixel. Shrinking 10 to 4 gives sx = 2.5, so x =
            // 1 averages columns 2 to 4; enlarging gives sx below 1 and takes a single column.
            int x0 = int(float(x) * sx), x1 = std::max(x0 + 1, int(float(x + 1) * sx));
            int y0 = int(float(y) * sy), y1 = std::max(y0 + 1, int(float(y + 1) * sy));
            x1 = std::min(x1, w_);
            y1 = std::min(y1, h_);
            Px s;
            for (int j = y0; j < y1; ++j)
                for (int i = x0; i < x1; ++i) {
                    const Px& p = at(i, j);
                    s.r += p.r; s.g += p.g; s.b += p.b; s.a += p.a;
                }
            float k = 1.0f / float((x1 - x0) * (y1 - y0));
            out.at(x, y) = {s.r * k, s.g * k, s.b * k, s.a * k};
        }
    return out;
}

void Image::composite(const Image& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            int tx = ox + x, ty = oy + y;
            // The offset may be negative or run past the edge; at() does no bounds check, so
            // outside pixels are skipped here.
            if (!inside(tx, ty)) continue;
            const Px& s = src.at(x, y);
            Px& d = at(tx, ty);
            // Source colour is already multiplied by its alpha, so opacity scales both: alpha 0.5
            // at opacity 0.5 covers 0.25 and keeps 0.75 of the destination.
            float a = s.a * opacity, k = 1 - a;
            d.r = s.r * opacity + d.r * k;
            d.g = s.g * opacity + d.g * k;
            d.b = s.b * opacity + d.b * k;
            d.a = a + d.a * k;
        }
}

std::vector<uint8_t> toBytes(const Image& img, int channels, bool dither) {
    std::vector<uint8_t> out(gridSize(img.width(), img.height(), channels));
    // The clamp after rounding matters because d can push 0 or 255 out of range, and the narrowing
    // cast would wrap.
    auto q = [](float v, float d) { return uint8_t(std::clamp(std::lround(clamp01(v) * 255.0f + d), 0L, 255L)); };
    size_t o = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Px& p = img.at(x, y);
            // One offset serves all three colour channels, and alpha gets none.
            float d = dither ? (hashUnit(x, y, 0x51u) + hashUnit(x, y, 0xA7u) - 1.0f) * 0.5f : 0.0f;
            if (channels == 4) {
                float a = clamp01(p.a);
                // Fully transparent pixels have no colour to recover, so they are written from
                // zero instead of dividing by zero.
                float inv = a > 0 ? 1.0f / a : 0.0f;
                out[o++] = q(p.r * inv, d);
                out[o++] = q(p.g * inv, d);
                out[o++] = q(p.b * inv, d);
                out[o++] = q(a, 0);
            } else {
                // Opaque output: composite over black (pictures are opaque anyway).
                out[o++] = q(p.r, d);
                out[o++] = q(p.g, d);
                out[o++] = q(p.b, d);
            }
        }
    return out;
}

void ensureParent(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder.
    if (!parent.empty()) std::filesystem::create_directories(parent);
}

void writePngBytes(const std::string& path, int w, int h, int channels, const std::vector<uint8_t>& bytes) {
    writeBinary(path, encodePng(w, h, channels, bytes));
}

void writePng(const std::string& path, const Image& img, int channels, bool dither, PngPacking packing) {
    writeBinary(path, encodePng(img.width(), img.height(), channels, toBytes(img, channels, dither), packing));
}

void writeBinary(const std::string& path, const std::vector<uint8_t>& bytes) {
    ensureParent(path);
    // Write to a side file and rename, so an interrupted build never leaves a truncated asset.
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw std::runtime_error("cannot write " + tmp);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) throw std::runtime_error("write failed: " + tmp);
    }
    // The block above has already closed the stream, so the rename acts on a closed file.
    std::filesystem::rename(tmp, path);
}

void writeText(const std::string& path, const std::string& text) {
    writeBinary(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace gen
