#include "game/board/PieceCutter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/Texture.h"

namespace {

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

// out[k] = a[k] + (b[k] - a[k]) * w / 256, rounded, for n bytes. Vectorised in 16-byte steps.
void BlendBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint32_t w) {
    if (w == 0) {
        std::memcpy(out, a, n);
        return;
    }
    if (w >= 256) {
        std::memcpy(out, b, n);
        return;
    }
    typedef uint8_t V8 __attribute__((vector_size(16)));
    typedef uint16_t V16 __attribute__((vector_size(32)));
    size_t k = 0;
    if (w == 128) {
        // Pixel centres half way between texels, the usual case: a rounded average.
        for (; k + 16 <= n; k += 16) {
            V8 va, vb;
            std::memcpy(&va, a + k, 16);
            std::memcpy(&vb, b + k, 16);
            V16 s = (__builtin_convertvector(va, V16) + __builtin_convertvector(vb, V16) + 1) >> 1;
            V8 r = __builtin_convertvector(s, V8);
            std::memcpy(out + k, &r, 16);
        }
        for (; k < n; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + 1) >> 1);
        return;
    }
    const uint16_t wb = static_cast<uint16_t>(w), wa = static_cast<uint16_t>(256 - w);
    for (; k + 16 <= n; k += 16) {
        V8 va, vb;
        std::memcpy(&va, a + k, 16);
        std::memcpy(&vb, b + k, 16);
        V16 s = (__builtin_convertvector(va, V16) * wa + __builtin_convertvector(vb, V16) * wb + 128) >> 8;
        V8 r = __builtin_convertvector(s, V8);
        std::memcpy(out + k, &r, 16);
    }
    for (; k < n; ++k) out[k] = static_cast<uint8_t>((a[k] * wa + b[k] * wb + 128) >> 8);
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
    std::vector<uint8_t> padded, lines[2];
    int lineRow[2] = {-1, -1};
};

// Fills cache line `slot` with picture row `dataRow` blended along x: sample i of the line
// blends texels x0 + i and x0 + i + 1 (clamped to the picture) with weight wx.
void FillLine(const uint8_t* pic, int pw, int w, int x0, uint32_t wx, int dataRow, int slot, Scratch& s) {
    const uint8_t* src = pic + static_cast<size_t>(dataRow) * pw * 4;
    uint8_t* pad = s.padded.data();
    const int n = w + 2;
    int k = 0;
    for (; k < n && x0 + k < 0; ++k) std::memcpy(pad + static_cast<size_t>(k) * 4, src, 4);
    const int midEnd = std::min(n - 1, pw - 1 - x0);
    if (k <= midEnd) {
        std::memcpy(pad + static_cast<size_t>(k) * 4, src + static_cast<size_t>(x0 + k) * 4,
                    static_cast<size_t>(midEnd - k + 1) * 4);
        k = midEnd + 1;
    }
    for (; k < n; ++k) std::memcpy(pad + static_cast<size_t>(k) * 4, src + static_cast<size_t>(pw - 1) * 4, 4);
    BlendBytes(pad, pad + 4, s.lines[slot].data(), static_cast<size_t>(w + 1) * 4, wx);
    s.lineRow[slot] = dataRow;
}

// Colours of a piece when the picture maps 1:1 onto the board area: every column shares one
// weight, so rows blend as contiguous bytes, first along x into two cached lines, then along y.
void ColoursUniform(const uint8_t* pic, int pw, int w, int h, int x0, uint32_t wx, Scratch& s, uint8_t* out) {
    s.padded.resize(static_cast<size_t>(w + 2) * 4);
    for (auto& l : s.lines) l.resize(static_cast<size_t>(w + 1) * 4);
    s.lineRow[0] = s.lineRow[1] = -1;
    auto find = [&](int row) { return s.lineRow[0] == row ? 0 : s.lineRow[1] == row ? 1 : -1; };
    for (int y = 0; y < h; ++y) {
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
        // Columns 1..w-1 take samples 1..w-1; column 0 takes sample w.
        if (w > 1) BlendBytes(below + 4, above + 4, dst + 4, static_cast<size_t>(w - 1) * 4, ty.w);
        BlendBytes(below + static_cast<size_t>(w) * 4, above + static_cast<size_t>(w) * 4, dst, 4, ty.w);
    }
}

// Any other mapping: per-pixel taps from the column table.
void ColoursGeneral(const uint8_t* pic, int pw, int w, int h, const Scratch& s, uint8_t* out) {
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
    }
}

// Clears the alpha of every pixel outside the shape, and of column 0 and row 0.
void CutAlpha(const uint8_t* shp, int w, int h, uint8_t* out) {
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = out + static_cast<size_t>(h - 1 - y) * w * 4;
        if (y == 0) {
            for (int x = 0; x < w; ++x) dst[static_cast<size_t>(x) * 4 + 3] = 0;
            continue;
        }
        // The shape's bilinear alpha at (i / w, j / h) blends texels i-1..i and j-1..j with equal
        // weights, so it reaches 1 exactly where those four are fully opaque. Shape rows y-1 and
        // y (y up) are image rows h-y and h-1-y.
        const uint8_t* lower = shp + static_cast<size_t>(h - y) * w * 4 + 3;
        const uint8_t* upper = shp + static_cast<size_t>(h - 1 - y) * w * 4 + 3;
        uint8_t prev = static_cast<uint8_t>(lower[0] & upper[0]);
        dst[3] = 0;
        for (int x = 1; x < w; ++x) {
            const uint8_t both = static_cast<uint8_t>(lower[x * 4] & upper[x * 4]);
            const uint8_t keep = (prev & both) == 255 ? 0xFF : 0x00;
            dst[static_cast<size_t>(x) * 4 + 3] &= keep;
            prev = both;
        }
    }
}

}  // namespace

void PieceCutter::CutInto(const engine::Texture& picture, const engine::Texture& shape, engine::Vec2 centre,
                          engine::Vec2 area, uint8_t* out) {
    const int w = shape.width(), h = shape.height();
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
        ColoursUniform(picture.data(), pw, w, h, static_cast<int>(f0), static_cast<uint32_t>(std::lround((f - f0) * 256.0f)),
                       s, out);
    } else {
        s.cols.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            s.cols[static_cast<size_t>(x)] = MakeTap((baseX + static_cast<float>(SampleIndex(x, w))) * sx - 0.5f, pw);
        ColoursGeneral(picture.data(), pw, w, h, s, out);
    }
    CutAlpha(shape.data(), w, h, out);
}

std::shared_ptr<engine::Texture> PieceCutter::Cut(const engine::Texture& picture, const engine::Texture& shape,
                                                  engine::Vec2 centre, engine::Vec2 area) {
    auto tex = std::make_shared<engine::Texture>(shape.width(), shape.height());
    CutInto(picture, shape, centre, area, tex->mutableData());
    tex->Apply();
    return tex;
}
