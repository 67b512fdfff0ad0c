#include "game/board/PieceCutter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/Texture.h"

namespace {

// One bilinear tap pair along an axis: byte offsets of the two texels and the weight of the
// second in 1/256.
struct Tap {
    uint32_t a = 0, b = 0;
    uint32_t w = 0;
};

// `count` output positions; position k stands for sample index `k == 0 ? count : k` (the wrapped
// last write), at texel coordinate (base + index) * scale - 0.5, clamped to [0, size - 1].
void BuildTaps(std::vector<Tap>& taps, int count, float base, float scale, int size, bool flip, uint32_t stride) {
    taps.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int index = k == 0 ? count : k;
        const float f = (base + static_cast<float>(index)) * scale - 0.5f;
        const float f0 = std::floor(f);
        int i0 = static_cast<int>(std::clamp(f0, -1.0f, static_cast<float>(size)));
        int i1 = i0 + 1;
        uint32_t w = static_cast<uint32_t>(std::lround((f - f0) * 256.0f));
        i0 = std::clamp(i0, 0, size - 1);
        i1 = std::clamp(i1, 0, size - 1);
        if (flip) {
            i0 = size - 1 - i0;
            i1 = size - 1 - i1;
        }
        taps[static_cast<size_t>(k)] = {static_cast<uint32_t>(i0) * stride, static_cast<uint32_t>(i1) * stride, w};
    }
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

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = Blend2(a & 0x00FF00FFu, b & 0x00FF00FFu, w);
    const uint32_t ag = Blend2((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu, w);
    return rb | (ag << 8);
}

}  // namespace

void PieceCutter::CutInto(const engine::Texture& picture, const engine::Texture& shape, engine::Vec2 centre,
                          engine::Vec2 area, uint8_t* out) {
    const int w = shape.width(), h = shape.height();
    const int pw = picture.width(), ph = picture.height();
    const uint8_t* pic = picture.data();
    const uint8_t* shp = shape.data();

    // Sample positions depend on the column or the row only: tabulate them once per piece.
    thread_local std::vector<Tap> cols, rows;
    thread_local std::vector<uint8_t> opaque, rowOk;
    BuildTaps(cols, w, centre.x - static_cast<float>(w) * 0.5f, static_cast<float>(pw) / area.x, pw, false, 4);
    BuildTaps(rows, h, centre.y - static_cast<float>(h) * 0.5f, static_cast<float>(ph) / area.y, ph, true,
              static_cast<uint32_t>(pw) * 4);

    // The shape's bilinear alpha at (i / w, j / h) blends texels i-1..i and j-1..j with equal
    // weights, so it reaches 1 exactly where those four are all fully opaque.
    opaque.resize(static_cast<size_t>(w) * h);
    for (size_t k = 0; k < opaque.size(); ++k) opaque[k] = shp[k * 4 + 3] == 255;
    rowOk.resize(static_cast<size_t>(w));

    for (int y = 0; y < h; ++y) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(h - 1 - y) * w * 4);
        const Tap& ty = rows[static_cast<size_t>(y)];
        const uint8_t* r0 = pic + ty.a;
        const uint8_t* r1 = pic + ty.b;
        const uint32_t wy = ty.w;
        if (y > 0) {
            // Shape rows y-1 and y (y up) are image rows h-y and h-1-y.
            const uint8_t* below = &opaque[static_cast<size_t>(h - y) * w];
            const uint8_t* above = &opaque[static_cast<size_t>(h - 1 - y) * w];
            for (int x = 0; x < w; ++x) rowOk[static_cast<size_t>(x)] = below[x] & above[x];
        }
        for (int x = 0; x < w; ++x) {
            const Tap& tx = cols[static_cast<size_t>(x)];
            const uint32_t bottom = Blend(Load(r0 + tx.a), Load(r0 + tx.b), tx.w);
            const uint32_t top = Blend(Load(r1 + tx.a), Load(r1 + tx.b), tx.w);
            uint32_t c = Blend(bottom, top, wy);
            const bool ok = y > 0 && x > 0 && rowOk[static_cast<size_t>(x - 1)] && rowOk[static_cast<size_t>(x)];
            if (!ok) c &= 0x00FFFFFFu;
            std::memcpy(&dst[x], &c, 4);
        }
    }
}

std::shared_ptr<engine::Texture> PieceCutter::Cut(const engine::Texture& picture, const engine::Texture& shape,
                                                  engine::Vec2 centre, engine::Vec2 area) {
    auto tex = std::make_shared<engine::Texture>(shape.width(), shape.height());
    CutInto(picture, shape, centre, area, tex->mutableData());
    tex->Apply();
    return tex;
}
