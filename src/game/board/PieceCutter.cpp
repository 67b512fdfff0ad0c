#include "game/board/PieceCutter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/Texture.h"

namespace board_cut {
namespace {

typedef uint8_t Bytes __attribute__((vector_size(32)));   // 8 pixels as bytes
typedef uint16_t Wide __attribute__((vector_size(64)));   // the same widened
typedef uint32_t Pixels __attribute__((vector_size(32)));  // 8 pixels as words

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Wide vector units where the processor has them (chosen once at load time).
#define PIECE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define PIECE_KERNEL
#endif

// One bilinear tap pair along an axis: the two texel indices and the weight of the second in 1/256.
struct Tap {
    int a = 0, b = 0;
    uint32_t w = 0;
};

// Sample index of output position k: the writes of index `count` wrap onto position 0.
inline int SampleIndex(int k, int count) { return k == 0 ? count : k; }

Tap MakeTap(float f, int size) {
    const float f0 = std::floor(f);
    const int i0 = static_cast<int>(std::clamp(f0, -1.0f, static_cast<float>(size)));
    return {std::clamp(i0, 0, size - 1), std::clamp(i0 + 1, 0, size - 1),
            static_cast<uint32_t>(std::lround((f - f0) * 256.0f))};
}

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
PIECE_KERNEL void BlendBytesT(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint16_t w) {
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

void BlendBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint32_t w) {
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
PIECE_KERNEL void BlendRowMasked(const uint8_t* a, const uint8_t* b, uint8_t* out, int count, uint16_t w,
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

void BlendRowMasked(const uint8_t* a, const uint8_t* b, uint8_t* out, int count, uint32_t w, const uint8_t* bits) {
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

inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Two 8-bit lanes (bits 0-7 and 16-23) blended with weight w of b, rounded.
inline uint32_t Blend2(uint32_t a, uint32_t b, uint32_t w) {
    return ((a * (256 - w) + b * w + 0x00800080u) >> 8) & 0x00FF00FFu;
}

inline uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = Blend2(a & 0x00FF00FFu, b & 0x00FF00FFu, w);
    const uint32_t ag = Blend2((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu, w);
    return rb | (ag << 8);
}

// Scratch buffers, kept between pieces of a board.
struct Scratch {
    std::vector<Tap> cols, rows;
    std::vector<uint8_t> padded, lines[2], general;
    int lineRow[2] = {-1, -1};
};

// Fills cache line `slot` with picture row `dataRow` blended along x: sample i of the line
// blends texels x0 + i and x0 + i + 1 (clamped to the picture) with weight wx.
void FillLine(const uint8_t* pic, int pw, int w, int x0, uint32_t wx, int dataRow, int slot, Scratch& s) {
    const uint8_t* src = pic + static_cast<size_t>(dataRow) * pw * 4;
    const int n = w + 2;  // texels x0 .. x0 + w + 1
    const uint8_t* row = src + static_cast<ptrdiff_t>(x0) * 4;
    if (x0 < 0 || x0 + n > pw) {
        // Near the picture's edge: a copy of the row clamped to its border pixels.
        uint8_t* pad = s.padded.data();
        const int inFirst = std::clamp(-x0, 0, n), inLast = std::clamp(pw - x0, 0, n);  // [inFirst, inLast) inside
        for (int k = 0; k < inFirst; ++k) std::memcpy(pad + static_cast<size_t>(k) * 4, src, 4);
        if (inLast > inFirst)
            std::memcpy(pad + static_cast<size_t>(inFirst) * 4, src + static_cast<size_t>(x0 + inFirst) * 4,
                        static_cast<size_t>(inLast - inFirst) * 4);
        for (int k = std::max(inLast, inFirst); k < n; ++k)
            std::memcpy(pad + static_cast<size_t>(k) * 4, src + static_cast<size_t>(pw - 1) * 4, 4);
        row = pad;
    }
    BlendBytes(row, row + 4, s.lines[slot].data(), static_cast<size_t>(w + 1) * 4, wx);
    s.lineRow[slot] = dataRow;
}

// The picture maps 1:1 onto the board area: every column shares one weight, so rows blend as
// contiguous bytes, first along x into two cached lines, then along y into the image row with
// the mask applied on the way.
void CutUniform(const uint8_t* pic, int pw, const PieceCutter::ShapeMask& mask, int x0, uint32_t wx, Scratch& s,
                uint8_t* out) {
    const int w = mask.width, h = mask.height;
    s.padded.resize(static_cast<size_t>(w + 2) * 4);
    for (auto& l : s.lines) l.resize(static_cast<size_t>(w + 1) * 4);
    s.lineRow[0] = s.lineRow[1] = -1;
    auto find = [&](int row) { return s.lineRow[0] == row ? 0 : s.lineRow[1] == row ? 1 : -1; };
    // Top row first: picture and image are walked forwards in memory.
    for (int y = h - 1; y >= 0; --y) {
        const Tap& ty = s.rows[static_cast<size_t>(y)];
        int ia = find(ty.a);
        if (ia < 0) {
            ia = find(ty.b) == 0 ? 1 : 0;
            FillLine(pic, pw, w, x0, wx, ty.a, ia, s);
        }
        int ib = find(ty.b);
        if (ib < 0) {
            ib = ia == 0 ? 1 : 0;
            FillLine(pic, pw, w, x0, wx, ty.b, ib, s);
        }
        const uint8_t* below = s.lines[ia].data();
        const uint8_t* above = s.lines[ib].data();
        uint8_t* dst = out + static_cast<size_t>(h - 1 - y) * w * 4;
        // Column x takes sample x, except column 0, which takes sample w (and is transparent).
        BlendRowMasked(below, above, dst, w, ty.w, mask.bits.data() + static_cast<size_t>(y) * mask.rowBytes);
        BlendBytes(below + static_cast<size_t>(w) * 4, above + static_cast<size_t>(w) * 4, dst, 3, ty.w);
    }
}

// Any other mapping: per-pixel taps from the column table.
void CutGeneral(const uint8_t* pic, int pw, const PieceCutter::ShapeMask& mask, const Scratch& s, uint8_t* out) {
    const int w = mask.width, h = mask.height;
    const Tap* cols = s.cols.data();
    for (int y = 0; y < h; ++y) {
        const Tap& ty = s.rows[static_cast<size_t>(y)];
        const uint8_t* r0 = pic + static_cast<size_t>(ty.a) * pw * 4;
        const uint8_t* r1 = pic + static_cast<size_t>(ty.b) * pw * 4;
        uint8_t* dst = out + static_cast<size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const Tap& tx = cols[x];
            const uint32_t lo = BlendPixel(Load(r0 + tx.a * 4), Load(r0 + tx.b * 4), tx.w);
            const uint32_t hi = BlendPixel(Load(r1 + tx.a * 4), Load(r1 + tx.b * 4), tx.w);
            const uint32_t c = BlendPixel(lo, hi, ty.w);
            std::memcpy(dst + static_cast<size_t>(x) * 4, &c, 4);
        }
        ApplyMask(dst, mask.bits.data() + static_cast<size_t>(y) * mask.rowBytes, w);
    }
}

// 1 where a shape row's texel is fully opaque, else 0.
PIECE_KERNEL void OpaqueFlags(const uint8_t* row, int w, uint8_t* flags) {
    typedef uint8_t Flags8 __attribute__((vector_size(8)));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        Pixels px;
        std::memcpy(&px, row + x * 4, 32);
        const Flags8 f = __builtin_convertvector((px >> 24) == 255, Flags8) & 1;
        std::memcpy(flags + x, &f, 8);
    }
    for (; x < w; ++x) flags[x] = row[x * 4 + 3] == 255;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Eight 0/1 bytes (little-endian) into one byte, byte i to bit i: the partial products land
// on distinct bits, so nothing carries into the top byte.
inline uint8_t PackFlags(uint64_t v) { return static_cast<uint8_t>((v * 0x0102040810204080ull) >> 56); }

}  // namespace
}  // namespace board_cut

PieceCutter::ShapeMask PieceCutter::MakeMask(const engine::Texture& shape) {
    using namespace board_cut;
    ShapeMask m;
    m.width = shape.width();
    m.height = shape.height();
    m.rowBytes = (m.width + 7) / 8;
    m.bits.assign(static_cast<size_t>(m.rowBytes) * m.height, 0);
    const int w = m.width, h = m.height;
    if (w <= 0 || h <= 0) return m;
    const uint8_t* shp = shape.data();
    // Pixel (x, y) samples the shape's bilinear alpha at (x / w, y / h), which blends texels
    // x-1..x and y-1..y with equal weights: it reaches 1 exactly where those four are fully
    // opaque. Column 0 and row 0 get the wrapped writes of x = w and y = h: transparent.
    // Opaque flags per shape row, offset by one so that texel -1 (and every texel >= w) reads 0.
    const size_t span = static_cast<size_t>(m.rowBytes) * 8 + 8;
    std::vector<uint8_t> flags[2] = {std::vector<uint8_t>(span, 0), std::vector<uint8_t>(span, 0)};
    // Top row first, so the shape is read forwards in memory.
    OpaqueFlags(shp, w, flags[(h - 1) & 1].data() + 1);  // shape row h-1 (y up)
    for (int y = h - 1; y >= 1; --y) {
        const uint8_t* upper = flags[y & 1].data();
        uint8_t* lower = flags[(y - 1) & 1].data();
        OpaqueFlags(shp + static_cast<size_t>(h - y) * w * 4, w, lower + 1);
        uint8_t* bits = &m.bits[static_cast<size_t>(y) * m.rowBytes];
        for (int k = 0; k < m.rowBytes; ++k) {
            const size_t x = static_cast<size_t>(k) * 8;
            bits[k] = PackFlags(Load64(lower + x + 1) & Load64(upper + x + 1) & Load64(lower + x) & Load64(upper + x));
        }
    }
    return m;
}

void PieceCutter::CutInto(const engine::Texture& picture, const ShapeMask& mask, engine::Vec2 centre, engine::Vec2 area,
                          uint8_t* out) {
    using namespace board_cut;
    const int w = mask.width, h = mask.height;
    if (w <= 0 || h <= 0) return;
    const int pw = picture.width(), ph = picture.height();
    const float sx = area.x > 0 ? static_cast<float>(pw) / area.x : 1.0f;
    const float sy = area.y > 0 ? static_cast<float>(ph) / area.y : 1.0f;
    const float baseX = centre.x - static_cast<float>(w) * 0.5f;
    const float baseY = centre.y - static_cast<float>(h) * 0.5f;

    static thread_local Scratch scratch;
    Scratch& s = scratch;
    s.rows.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        Tap t = MakeTap((baseY + static_cast<float>(SampleIndex(y, h))) * sy - 0.5f, ph);
        // Pixel rows are stored from the top.
        t.a = ph - 1 - t.a;
        t.b = ph - 1 - t.b;
        s.rows[static_cast<size_t>(y)] = t;
    }
    if (sx == 1.0f) {
        const float f = baseX - 0.5f;
        const float f0 = std::floor(f);
        const int x0 = static_cast<int>(std::clamp(f0, -1e6f, 1e6f));
        CutUniform(picture.data(), pw, mask, x0, static_cast<uint32_t>(std::lround((f - f0) * 256.0f)), s, out);
    } else {
        s.cols.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            s.cols[static_cast<size_t>(x)] = MakeTap((baseX + static_cast<float>(SampleIndex(x, w))) * sx - 0.5f, pw);
        CutGeneral(picture.data(), pw, mask, s, out);
    }
}

std::shared_ptr<engine::Texture> PieceCutter::Cut(const engine::Texture& picture, const engine::Texture& shape,
                                                  engine::Vec2 centre, engine::Vec2 area) {
    auto tex = std::make_shared<engine::Texture>(shape.width(), shape.height());
    CutInto(picture, MakeMask(shape), centre, area, tex->mutableData());
    tex->Apply();
    return tex;
}
