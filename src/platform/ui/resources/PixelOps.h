#pragma once
// Row kernels over RGBA8 pixels (four bytes per pixel, alpha last): blends of two rows with a
// weight in 1/256, rounded, and one-bit-per-pixel alpha masks (pixel x of a row is bit x % 8 of
// byte x / 8). Vectorised; where the processor has wider vector units they are chosen once at
// load time, with the same bytes as the plain ones.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
// The AVX2 kernels are built here (HasAvx2 tells whether this processor runs them).
#define PUZZLE_PIXELS_AVX2 1
#endif

namespace engine::pixels {

// out[k] = a[k] + (b[k] - a[k]) * w / 256, rounded, for n bytes (w of 256 or more gives b).
void BlendBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint32_t w);
// Image row pixel x = a[x] + (b[x] - a[x]) * w / 256, its alpha cleared where the mask bit is 0.
void BlendRowMasked(const uint8_t* a, const uint8_t* b, uint8_t* out, int count, uint32_t w, const uint8_t* bits);
// Clears the alpha of every pixel of an image row whose mask bit is 0, eight pixels at a time.
void ApplyMask(uint8_t* row, const uint8_t* bits, int w);
// Bit x of `words` ((w + 63) / 64 of them) set where pixel x of a row (RGBA8) is fully opaque.
void OpaqueBits(const uint8_t* row, int w, uint64_t* words);

// One RGBA8 pixel as a word.
inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Two 8-bit lanes (bits 0-7 and 16-23) blended with weight w of b, rounded.
inline uint32_t Blend2(uint32_t a, uint32_t b, uint32_t w) {
    return ((a * (256 - w) + b * w + 0x00800080u) >> 8) & 0x00FF00FFu;
}

// a + (b - a) * w / 256 per byte of two pixels, rounded.
inline uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = Blend2(a & 0x00FF00FFu, b & 0x00FF00FFu, w);
    const uint32_t ag = Blend2((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu, w);
    return rb | (ag << 8);
}

#ifdef PUZZLE_PIXELS_AVX2
bool HasAvx2();
// A row from source rows r0 and r1 with both weights half way (128): pixel x is the rounded
// average of texels x and x + 1 of both rows (the same bytes as blending along x, then y), its
// alpha cleared where the mask bit is 0; pixel 0 then takes the colour of texel pair `count`
// (a row that wraps). Reads texels up to `count` + 1 of each row. Only where HasAvx2().
void AverageRowsMaskedAvx2(const uint8_t* r0, const uint8_t* r1, uint8_t* out, int count, const uint8_t* bits);
#endif

}  // namespace engine::pixels
