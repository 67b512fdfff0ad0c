#include "game/board/PieceCutter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/PixelOps.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/resources/Texture.h"

namespace board_cut {
namespace {

using engine::pixels::ApplyMask;
using engine::pixels::BlendBytes;
using engine::pixels::BlendPixel;
using engine::pixels::BlendRowMasked;
using engine::pixels::Load;
using engine::pixels::OpaqueBits;

// One bilinear tap pair along an axis: the two texel indices and the weight of the second in 1/256.
struct Tap {
    int a = 0, b = 0;
    uint32_t w = 0;
};

// Sample index of output position k: the writes of index `count` wrap onto position 0.
inline int SampleIndex(int k, int count) { return k == 0 ? count : k; }

// Made for every row of every piece, so without library calls.
Tap MakeTap(float f, int size) {
    // Far outside the picture both texels clamp to the border one and the weight makes no
    // difference; the bound keeps the integer conversion defined (and maps NaN to it).
    constexpr float kFar = 1 << 20;
    if (!(f >= -kFar)) f = -kFar;
    if (f > kFar) f = kFar;
    int i0 = static_cast<int>(f);          // towards zero...
    if (static_cast<float>(i0) > f) --i0;  // ...then down: floor
    // Half up, in double so that adding the half cannot round a value just below it up.
    const double scaled = static_cast<double>(f - static_cast<float>(i0)) * 256.0;
    return {std::clamp(i0, 0, size - 1), std::clamp(i0 + 1, 0, size - 1), static_cast<uint32_t>(scaled + 0.5)};
}

// Scratch buffers, kept between pieces of a board.
struct Scratch {
    std::vector<Tap> cols, rows;
    std::vector<uint8_t> lines[2];
    int lineRow[2] = {-1, -1};
};

// Fills cache line `slot` with picture row `dataRow` blended along x: sample i of the line
// blends texels x0 + i and x0 + i + 1 (clamped to the picture) with weight wx.
void FillLine(const uint8_t* pic, int pw, int w, int x0, uint32_t wx, int dataRow, int slot, Scratch& s) {
    const uint8_t* src = pic + static_cast<size_t>(dataRow) * static_cast<size_t>(pw) * 4;
    uint8_t* line = s.lines[slot].data();
    const int samples = w + 1;
    // Past the picture's edge both texels clamp to the same border pixel, which is then the
    // sample at any weight; only [inFirst, inEnd) blends two texels of the row.
    const int inFirst = std::clamp(-x0, 0, samples);
    const int inEnd = std::clamp(pw - 1 - x0, inFirst, samples);
    for (int i = 0; i < inFirst; ++i) std::memcpy(line + static_cast<size_t>(i) * 4, src, 4);
    if (inEnd > inFirst) {
        const uint8_t* a = src + static_cast<size_t>(x0 + inFirst) * 4;
        BlendBytes(a, a + 4, line + static_cast<size_t>(inFirst) * 4, static_cast<size_t>(inEnd - inFirst) * 4, wx);
    }
    for (int i = inEnd; i < samples; ++i)
        std::memcpy(line + static_cast<size_t>(i) * 4, src + static_cast<size_t>(pw - 1) * 4, 4);
    s.lineRow[slot] = dataRow;
}

// The picture maps 1:1 onto the board area: every column shares one weight, so rows blend as
// contiguous bytes, first along x into two cached lines, then along y into the image row with
// the mask applied on the way.
void CutUniform(const uint8_t* pic, int pw, const PieceCutter::ShapeMask& mask, int x0, uint32_t wx, Scratch& s,
                uint8_t* out) {
    const int w = mask.width, h = mask.height;
    for (auto& l : s.lines) l.resize(static_cast<size_t>(w + 1) * 4);
    s.lineRow[0] = s.lineRow[1] = -1;
    auto find = [&](int row) { return s.lineRow[0] == row ? 0 : s.lineRow[1] == row ? 1 : -1; };
#ifdef PUZZLE_PIXELS_AVX2
    // Inside the picture with both weights half way, rows go straight from the picture: no
    // lines written and read back.
    const bool direct = engine::pixels::HasAvx2() && wx == 128 && x0 >= 0 && x0 + w + 1 <= pw - 1;
#endif
    // Top row first: picture and image are walked forwards in memory.
    for (int y = h - 1; y >= 0; --y) {
        const Tap& ty = s.rows[static_cast<size_t>(y)];
#ifdef PUZZLE_PIXELS_AVX2
        if (direct && ty.w == 128) {
            const size_t rowBytes = static_cast<size_t>(pw) * 4, first = static_cast<size_t>(x0) * 4;
            engine::pixels::AverageRowsMaskedAvx2(pic + static_cast<size_t>(ty.a) * rowBytes + first,
                                  pic + static_cast<size_t>(ty.b) * rowBytes + first,
                                  out + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4, w,
                                  mask.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.rowBytes));
            continue;
        }
#endif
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
        uint8_t* dst = out + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        // Column x takes sample x, except column 0, which takes sample w (and is transparent).
        BlendRowMasked(below, above, dst, w, ty.w, mask.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.rowBytes));
        BlendBytes(below + static_cast<size_t>(w) * 4, above + static_cast<size_t>(w) * 4, dst, 3, ty.w);
    }
}

// Any other mapping: per-pixel taps from the column table.
void CutGeneral(const uint8_t* pic, int pw, const PieceCutter::ShapeMask& mask, const Scratch& s, uint8_t* out) {
    const int w = mask.width, h = mask.height;
    const Tap* cols = s.cols.data();
    for (int y = 0; y < h; ++y) {
        const Tap& ty = s.rows[static_cast<size_t>(y)];
        const uint8_t* r0 = pic + static_cast<size_t>(ty.a) * static_cast<size_t>(pw) * 4;
        const uint8_t* r1 = pic + static_cast<size_t>(ty.b) * static_cast<size_t>(pw) * 4;
        uint8_t* dst = out + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const Tap& tx = cols[x];
            const uint32_t lo = BlendPixel(Load(r0 + tx.a * 4), Load(r0 + tx.b * 4), tx.w);
            const uint32_t hi = BlendPixel(Load(r1 + tx.a * 4), Load(r1 + tx.b * 4), tx.w);
            const uint32_t c = BlendPixel(lo, hi, ty.w);
            std::memcpy(dst + static_cast<size_t>(x) * 4, &c, 4);
        }
        ApplyMask(dst, mask.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.rowBytes), w);
    }
}

// Masks by shape texture. The weak pointer tells the texture apart from a later one at the
// same address (its control block outlives the texture while the entry holds it).
struct KeptMask {
    std::weak_ptr<const engine::Texture> texture;
    uint64_t version = 0;
    std::shared_ptr<const PieceCutter::ShapeMask> mask;
};
std::unordered_map<const engine::Texture*, KeptMask>& KeptMasks() {
    static std::unordered_map<const engine::Texture*, KeptMask> kept;
    return kept;
}

bool SameOwner(const std::weak_ptr<const engine::Texture>& a, const std::shared_ptr<const engine::Texture>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace
}  // namespace board_cut

PieceCutter::ShapeMask PieceCutter::MakeMask(const engine::Texture& shape) {
    using namespace board_cut;
    ShapeMask m;
    m.width = shape.width();
    m.height = shape.height();
    m.rowBytes = (m.width + 7) / 8;
    m.bits.assign(static_cast<size_t>(m.rowBytes) * static_cast<size_t>(m.height), 0);
    const int w = m.width, h = m.height;
    if (w <= 0 || h <= 0) return m;
    const uint8_t* shp = shape.data();
    // Pixel (x, y) samples the shape's bilinear alpha at (x / w, y / h), which blends texels
    // x-1..x and y-1..y with equal weights: it reaches 1 exactly where those four are fully
    // opaque. Column 0 and row 0 get the wrapped writes of x = w and y = h: transparent.
    const size_t words = static_cast<size_t>(w + 63) / 64;
    std::vector<uint64_t> buf(words * 3);
    uint64_t* rows[2] = {buf.data(), buf.data() + words};
    uint64_t* out = buf.data() + words * 2;
    // Top row first, so the shape is read forwards in memory; image row r is shape row h-1-r.
    OpaqueBits(shp, w, rows[0]);
    for (int r = 1; r < h; ++r) {
        const uint64_t* upper = rows[(r - 1) & 1];
        uint64_t* lower = rows[r & 1];
        OpaqueBits(shp + static_cast<size_t>(r) * static_cast<size_t>(w) * 4, w, lower);
        uint64_t carry = 0;  // bit 63 of the previous word: texel x-1 of the word's bit 0
        for (size_t k = 0; k < words; ++k) {
            const uint64_t both = upper[k] & lower[k];
            out[k] = both & ((both << 1) | carry);
            carry = both >> 63;
        }
        uint8_t* bits = &m.bits[static_cast<size_t>(h - r) * static_cast<size_t>(m.rowBytes)];
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(bits, out, static_cast<size_t>(m.rowBytes));
        } else {
            for (int b = 0; b < m.rowBytes; ++b) bits[b] = static_cast<uint8_t>(out[b / 8] >> (b % 8 * 8));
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

    static Scratch s;  // main thread only, like the mask cache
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

std::shared_ptr<const PieceCutter::ShapeMask> PieceCutter::CachedMask(
    const std::shared_ptr<const engine::Texture>& shape) {
    using namespace board_cut;
    if (!shape) return nullptr;
    auto& kept = KeptMasks();
    auto it = kept.find(shape.get());
    if (it != kept.end() && SameOwner(it->second.texture, shape) && it->second.version == shape->version())
        return it->second.mask;
    if (it == kept.end()) {
        // Entries of freed textures go before a new one comes in.
        std::erase_if(kept, [](const auto& e) { return e.second.texture.expired(); });
    }
    auto mask = std::make_shared<const ShapeMask>(MakeMask(*shape));
    kept[shape.get()] = {shape, shape->version(), mask};
    return mask;
}

void PieceCutter::ForgetMasks() { board_cut::KeptMasks().clear(); }

int PieceCutter::KeepMasksOf(const std::string& path) {
    engine::GameObject* layer = engine::Instantiate(path);
    if (!layer) return 0;
    int found = 0;
    for (int i = 0; i < layer->transform().childCount(); ++i) {
        auto* image = layer->transform().GetChild(i)->gameObject()->GetComponent<engine::Image>();
        if (image && image->sprite && image->sprite->texture() && CachedMask(image->sprite->texture())) ++found;
    }
    engine::GameObject::DestroyImmediate(layer);
    return found;
}

std::vector<std::string> PieceCutter::ShapeSpritesOf(const std::string& path) {
    std::vector<std::string> out;
    const std::shared_ptr<const engine::Template> t = engine::Template::Load(path);
    if (!t) return out;
    const engine::Json& root = t->root();
    const auto children = root.find("children");
    if (children == root.end() || !children->is_array()) {
        engine::Log::Warning("PieceCutter: template " + path + " has no children to take shapes from");
        return out;
    }
    for (const engine::Json& child : *children) {
        const auto comps = child.find("components");
        if (comps == child.end() || !comps->is_array()) continue;
        for (const engine::Json& c : *comps) {
            const auto type = c.find("type"), sprite = c.find("sprite");
            if (type != c.end() && *type == "Image" && sprite != c.end() && sprite->is_string())
                out.push_back(sprite->get<std::string>());
        }
    }
    return out;
}

bool PieceCutter::KeepMaskOfSprite(const std::string& sprite) {
    const engine::SpritePtr s = engine::Resources::LoadSprite(sprite);
    return s && s->texture() && CachedMask(s->texture()) != nullptr;
}

size_t PieceCutter::CachedMaskCount() { return board_cut::KeptMasks().size(); }

std::shared_ptr<engine::Texture> PieceCutter::Cut(const engine::Texture& picture,
                                                  const std::shared_ptr<const engine::Texture>& shape,
                                                  engine::Vec2 centre, engine::Vec2 area) {
    if (!shape) return nullptr;
    auto tex = std::make_shared<engine::Texture>(shape->width(), shape->height());
    CutInto(picture, *CachedMask(shape), centre, area, tex->mutableData());
    tex->Apply();
    return tex;
}
