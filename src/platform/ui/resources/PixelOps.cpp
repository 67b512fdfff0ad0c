#include "platform/ui/resources/PixelOps.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine::pixels {
namespace {

typedef uint8_t Bytes __attribute__((vector_size(32)));   // 8 pixels as bytes
typedef uint16_t Wide __attribute__((vector_size(64)));   // the same widened
typedef uint32_t Pixels __attribute__((vector_size(32)));  // 8 pixels as words

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Wide vector units where the processor has them (chosen once at load time).
#define PIXEL_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_KERNEL
#endif

// a + (b - a) * w / 256 on 32 bytes, rounded. w = 128 (texel centres half way, the usual case) is
// the rounded average (a | b) - ((a ^ b) >> 1), which needs no widening.
template <bool Half>
__attribute__((always_inline)) inline void Blend32(const Bytes& a, const Bytes& b, uint16_t w, Bytes& out) {
    if constexpr (Half) {
        out = (a | b) - ((a ^ b) >> 1);
    } else {
        const Wide s = (__builtin_convertvector(a, Wide) * static_cast<uint16_t>(256 - w) +
                       __builtin_convertvector(b, Wide) * w + 128) >> 8;
        out = __builtin_convertvector(s, Bytes);
    }
}

inline uint8_t Blend1(uint8_t a, uint8_t b, uint32_t w) {
    return static_cast<uint8_t>((a * (256 - w) + b * w + 128) >> 8);
}

template <bool Half>
PIXEL_KERNEL void BlendBytesT(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint16_t w) {
    size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        Bytes va, vb;
        std::memcpy(&va, a + k, 32);
        std::memcpy(&vb, b + k, 32);
        Bytes r;
        Blend32<Half>(va, vb, w, r);
        std::memcpy(out + k, &r, 32);
    }
    if (k < n && n >= 32) {
        // The tail as one last vector overlapping the one before: same bytes, no scalar loop.
        k = n - 32;
        Bytes va, vb;
        std::memcpy(&va, a + k, 32);
        std::memcpy(&vb, b + k, 32);
        Bytes r;
        Blend32<Half>(va, vb, w, r);
        std::memcpy(out + k, &r, 32);
        return;
    }
    for (; k < n; ++k) out[k] = Blend1(a[k], b[k], w);
}

#ifdef PUZZLE_PIXELS_AVX2
// Weight 128 is the rounded average (a + b + 1) >> 1, one instruction for 32 bytes.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();  // may run before the library's own processor check
    return __builtin_cpu_supports("avx2") != 0;
}();

__attribute__((target("avx2"))) void AverageBytesAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
    size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_avg_epu8(va, vb));
    }
    if (k < n && n >= 32) {
        // The tail as one last vector overlapping the one before (out is neither input).
        k = n - 32;
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_avg_epu8(va, vb));
        return;
    }
    for (; k < n; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + 1) >> 1);
}
#endif

// The alpha masks of eight pixels by their eight mask bits.
const std::array<Pixels, 256>& MaskLut() {
    static const auto lut = [] {
        std::array<Pixels, 256> t{};
        for (int n = 0; n < 256; ++n)
            for (int i = 0; i < 8; ++i) t[static_cast<size_t>(n)][i] = (n >> i) & 1 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        return t;
    }();
    return lut;
}

// Image row pixel x = a[x] + (b[x] - a[x]) * w / 256, its alpha cleared where the mask bit is 0.
template <bool Half>
PIXEL_KERNEL void BlendRowMasked(const uint8_t* a, const uint8_t* b, uint8_t* out, int count, uint16_t w,
                                 const uint8_t* bits) {
    const auto& lut = MaskLut();
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        Bytes va, vb;
        std::memcpy(&va, a + x * 4, 32);
        std::memcpy(&vb, b + x * 4, 32);
        Bytes c;
        Blend32<Half>(va, vb, w, c);
        Pixels px;
        std::memcpy(&px, &c, 32);
        px &= lut[bits[x >> 3]];
        std::memcpy(out + x * 4, &px, 32);
    }
    if (x < count && count >= 8) {
        // Overlapping last eight pixels; their mask bits straddle two bytes.
        x = count - 8;
        Bytes va, vb;
        std::memcpy(&va, a + x * 4, 32);
        std::memcpy(&vb, b + x * 4, 32);
        Bytes c;
        Blend32<Half>(va, vb, w, c);
        Pixels px;
        std::memcpy(&px, &c, 32);
        const int at = x >> 3;
        const unsigned pair = bits[at] | ((x & 7) ? static_cast<unsigned>(bits[at + 1]) << 8 : 0u);
        px &= lut[(pair >> (x & 7)) & 0xFF];
        std::memcpy(out + x * 4, &px, 32);
        return;
    }
    for (; x < count; ++x) {
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = Blend1(a[x * 4 + c], b[x * 4 + c], w);
        if (!((bits[x >> 3] >> (x & 7)) & 1)) out[x * 4 + 3] = 0;
    }
}

#ifdef PUZZLE_PIXELS_AVX2
__attribute__((target("avx2"), always_inline)) inline void AverageEightMasked(const uint8_t* a, const uint8_t* b,
                                                                              uint8_t* out, const Pixels& mask) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&mask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_and_si256(_mm256_avg_epu8(va, vb), m));
}

__attribute__((target("avx2"))) void AverageRowMaskedAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out,
                                                          int count, const uint8_t* bits) {
    const Pixels* lut = MaskLut().data();
    int x = 0;
    for (; x + 8 <= count; x += 8) AverageEightMasked(a + x * 4, b + x * 4, out + x * 4, lut[bits[x >> 3]]);
    if (x < count && count >= 8) {
        // Overlapping last eight pixels; their mask bits straddle two bytes.
        x = count - 8;
        const int at = x >> 3;
        const unsigned pair = bits[at] | ((x & 7) ? static_cast<unsigned>(bits[at + 1]) << 8 : 0u);
        AverageEightMasked(a + x * 4, b + x * 4, out + x * 4, lut[(pair >> (x & 7)) & 0xFF]);
        return;
    }
    for (; x < count; ++x) {
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<uint8_t>((a[x * 4 + c] + b[x * 4 + c] + 1) >> 1);
        if (!((bits[x >> 3] >> (x & 7)) & 1)) out[x * 4 + 3] = 0;
    }
}

// Eight image pixels from two picture rows at once: the average of each row's texel pair, then
// of the two (the same bytes as averaging rows into lines first), with the mask applied.
__attribute__((target("avx2"), always_inline)) inline void AverageFourEightMasked(const uint8_t* r0, const uint8_t* r1,
                                                                                  uint8_t* out, const Pixels& mask) {
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 4));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 4));
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&mask));
    const __m256i v = _mm256_avg_epu8(_mm256_avg_epu8(a0, a1), _mm256_avg_epu8(b0, b1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_and_si256(v, m));
}

inline uint8_t AverageFour(const uint8_t* r0, const uint8_t* r1, size_t k) {
    const unsigned a = (r0[k] + r0[k + 4] + 1u) >> 1, b = (r1[k] + r1[k + 4] + 1u) >> 1;
    return static_cast<uint8_t>((a + b + 1u) >> 1);
}
#endif

}  // namespace

#ifdef PUZZLE_PIXELS_AVX2
bool HasAvx2() { return kHasAvx2; }

// Image row from picture rows r0 and r1 (both at the piece's first texel column) when both axes
// sit half way between texels: column x averages texels x, x + 1 of both rows, masked; column 0
// takes the colour of sample `count`. Reads texels up to `count` + 1 of each row.
__attribute__((target("avx2"))) void AverageRowsMaskedAvx2(const uint8_t* r0, const uint8_t* r1, uint8_t* out,
                                                           int count, const uint8_t* bits) {
    const Pixels* lut = MaskLut().data();
    int x = 0;
    for (; x + 8 <= count; x += 8) AverageFourEightMasked(r0 + x * 4, r1 + x * 4, out + x * 4, lut[bits[x >> 3]]);
    if (x < count && count >= 8) {
        // Overlapping last eight pixels; their mask bits straddle two bytes.
        x = count - 8;
        const int at = x >> 3;
        const unsigned pair = bits[at] | ((x & 7) ? static_cast<unsigned>(bits[at + 1]) << 8 : 0u);
        AverageFourEightMasked(r0 + x * 4, r1 + x * 4, out + x * 4, lut[(pair >> (x & 7)) & 0xFF]);
    } else {
        for (; x < count; ++x) {
            const size_t p = static_cast<size_t>(x) * 4;
            for (size_t c = 0; c < 4; ++c) out[p + c] = AverageFour(r0, r1, p + c);
            if (!((bits[x >> 3] >> (x & 7)) & 1)) out[p + 3] = 0;
        }
    }
    const size_t last = static_cast<size_t>(count) * 4;
    for (size_t c = 0; c < 3; ++c) out[c] = AverageFour(r0, r1, last + c);
}
#endif

void BlendBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint32_t w) {
#ifdef PUZZLE_PIXELS_AVX2
    if (w == 128 && kHasAvx2) return AverageBytesAvx2(a, b, out, n);
#endif
    if (w == 0) {
        std::memmove(out, a, n);
    } else if (w >= 256) {
        std::memmove(out, b, n);
    } else if (w == 128) {
        BlendBytesT<true>(a, b, out, n, 128);
    } else {
        BlendBytesT<false>(a, b, out, n, static_cast<uint16_t>(w));
    }
}

void BlendRowMasked(const uint8_t* a, const uint8_t* b, uint8_t* out, int count, uint32_t w, const uint8_t* bits) {
#ifdef PUZZLE_PIXELS_AVX2
    if (w == 128 && kHasAvx2) return AverageRowMaskedAvx2(a, b, out, count, bits);
#endif
    if (w == 128)
        BlendRowMasked<true>(a, b, out, count, 128, bits);
    else
        BlendRowMasked<false>(a, b, out, count, static_cast<uint16_t>(std::min<uint32_t>(w, 256)), bits);
}

// Clears the alpha of every pixel of an image row whose mask bit is 0, eight pixels at a time.
void ApplyMask(uint8_t* row, const uint8_t* bits, int w) {
    const auto& lut = MaskLut();
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        Pixels px;
        std::memcpy(&px, row + x * 4, 32);
        px &= lut[bits[x >> 3]];
        std::memcpy(row + x * 4, &px, 32);
    }
    for (; x < w; ++x)
        if (!((bits[x >> 3] >> (x & 7)) & 1)) row[x * 4 + 3] = 0;
}

// Bit x of `words` set where texel x of a shape row (image order, RGBA8) is fully opaque.
void OpaqueBits(const uint8_t* row, int w, uint64_t* words) {
    for (int k = 0, first = 0; first < w; ++k, first += 64) {
        const int end = std::min(first + 64, w);
        uint64_t word = 0;
        int x = first;
#if defined(__SSE2__)
        const __m128i full = _mm_set1_epi8(-1);
        for (; x + 16 <= end; x += 16) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            // Each alpha sign-extended (-1 exactly for 255) and narrowed to one byte per pixel.
            const __m128i a0 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 24);
            const __m128i a1 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), 24);
            const __m128i a2 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), 24);
            const __m128i a3 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 24);
            const __m128i a = _mm_packs_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
            const auto m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, full)));
            word |= static_cast<uint64_t>(m) << (x - first);
        }
#endif
        for (; x < end; ++x)
            if (row[static_cast<size_t>(x) * 4 + 3] == 255) word |= uint64_t{1} << (x - first);
        words[k] = word;
    }
}

}  // namespace engine::pixels
