/*
 * Draws a sprite, or a plain rectangle without one, and decides which points on it count as hit.
 * Draw picks the colour, texture and source region first, then takes one of the nine-slice, filled
 * or whole-quad paths. drawRect gives the area used both for drawing and for the alpha test, so
 * the two agree on where the sprite lies. Grayscale and outline need changed pixels: EffectTexture
 * builds them on the CPU and caches one result per image until its inputs change.
 */
#include "platform/ui/widgets/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/render/detail/Draw.h"
#include "platform/ui/resources/detail/PixelIndex.h"

namespace engine {

namespace {

// Sprite rects count y from the bottom of the texture, SDL from the top, so y is flipped here. In
// a texture 256 high, a sprite at y = 200 with height 40 starts at row 256 - 200 - 40 = 16. The
// sprite must have a texture.
SDL_Rect SourceRect(const Sprite& s) {
    Rect r = s.rect();
    int th = s.texture()->height();
    int x = static_cast<int>(std::lround(r.x)), w = static_cast<int>(std::lround(r.width));
    int h = static_cast<int>(std::lround(r.height));
    int y = th - static_cast<int>(std::lround(r.y)) - h;
    return {x, y, w, h};
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Alpha of the sprite region as floats, row 0 = top.
std::vector<float> RegionAlpha(const Sprite& s, int& w, int& h) {
    SDL_Rect r = SourceRect(s);
    // An empty region still yields one pixel, so the buffers built from it are never empty.
    w = std::max(1, r.w);
    h = std::max(1, r.h);
    const Texture& t = *s.texture();
    std::vector<float> a(detail::Cells(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A region that reaches past the texture repeats the nearest edge pixel instead of
            // reading out of bounds.
            int tx = std::clamp(r.x + x, 0, t.width() - 1), ty = std::clamp(r.y + y, 0, t.height() - 1);
            a[detail::CellAt(y, w, x)] = t.data()[detail::CellAt(ty, t.width(), tx) * 4 + 3] / 255.0f;
        }
    return a;
}

}  // namespace

void Image::SetNativeSize() {
    if (!sprite) return;
    transform().SetSizeDelta(sprite->size());
}

// Fits the sprite's aspect ratio inside the rect and shares out the spare space by the pivot. A
// 200x100 sprite in a 100x100 rect has ratio 2 against 1, so the height becomes 50 and, with
// pivot.y = 0.5, y moves up by 25. Sliced images, missing sprites and empty sizes keep the full
// rect, which also keeps the divisions below from meeting zero.
Rect Image::drawRect() const {
    Rect r = transform().rect();
    if (!preserveAspect || !sprite || type == ImageType::Sliced || r.width <= 0 || r.height <= 0) return r;
    Vec2 ss = sprite->size();
    if (ss.x <= 0 || ss.y <= 0) return r;
    float spriteRatio = ss.x / ss.y, rectRatio = r.width / r.height;
    Vec2 pivot = transform().pivot();
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

// Tests the cheap full rect first, edges included, and reads the sprite's alpha only when the
// threshold asks for it.
bool Image::IsRaycastHit(Vec2 screen) const {
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(transform(), screen, nullptr, local)) return false;
    Rect r = transform().rect();
    if (local.x < r.x || local.y < r.y || local.x > r.x + r.width || local.y > r.y + r.height) return false;
    if (!sprite || alphaHitTestMinimumThreshold <= 0 || type == ImageType::Sliced) return true;
    Rect d = drawRect();
    // A point can pass the inclusive test above on a rect of zero size, so this stops the division
    // by zero below.
    if (d.width <= 0 || d.height <= 0) return false;
    float u = (local.x - d.x) / d.width, v = (local.y - d.y) / d.height;
    return sprite->AlphaAt(u, v) > alphaHitTestMinimumThreshold;
}

// Needs a sprite; Draw calls it only after checking for one. The result covers just the sprite's
// region, with its first pixel at 0, 0, not the whole source texture.
std::shared_ptr<Texture> Image::EffectTexture() {
    MaterialEffect kind = material ? material->effect : MaterialEffect::None;
    float width = material ? material->width : 0;
    // The texture version is part of the key, so edited pixels rebuild the copy. The material's
    // colour is not, because it is applied when drawing and a colour change needs no rebuild.
    if (effectTex_ && effectSprite_ == sprite.get() && effectVersion_ == sprite->texture()->version() &&
        effectKind_ == kind && effectWidth_ == width)
        return effectTex_;
    int w = 0, h = 0;
    std::vector<float> a = RegionAlpha(*sprite, w, h);
    auto out = std::make_shared<Texture>(w, h);
    uint8_t* px = out->mutableData();
    if (kind == MaterialEffect::Outline) {
        // Inside band: inside pixels within `width` of an outside pixel (or of the border).
        int rad = std::max(1, static_cast<int>(std::lround(width)));
        // The search for a nearby outside pixel is split into a pass along rows and one along
        // columns. Together they cover a square of side 2 * rad + 1, but each pixel reads at most
        // two lines of that length instead of the whole square.
        std::vector<uint8_t> outside(a.size()), rowMax(a.size());
        for (size_t i = 0; i < a.size(); ++i) outside[i] = a[i] < 0.5f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t m = 0;
                // Positions beyond the region count as outside, so a sprite that is opaque up to
                // its border still gets a band there. With rad = 2, an opaque 10x10 region marks
                // columns 0, 1, 8 and 9, and the same rows.
                for (int k = x - rad; k <= x + rad && !m; ++k) m = (k < 0 || k >= w) ? 1 : outside[detail::CellAt(y, w, k)];
                rowMax[detail::CellAt(y, w, x)] = m;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = detail::CellAt(y, w, x);
                uint8_t m = 0;
                // This pass reads rowMax, not outside, so the row pass must have finished for the
                // whole region.
                for (int k = y - rad; k <= y + rad && !m; ++k) m = (k < 0 || k >= h) ? 1 : rowMax[detail::CellAt(k, w, x)];
                uint8_t on = (!outside[i] && m) ? 255 : 0;
                // The band is white so that the colour passed to the quad in Draw becomes its
                // colour.
                px[i * 4 + 0] = px[i * 4 + 1] = px[i * 4 + 2] = 255;
                px[i * 4 + 3] = on;
            }
    } else {  // grayscale
        SDL_Rect r = SourceRect(*sprite);
        const Texture& t = *sprite->texture();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = std::clamp(r.x + x, 0, t.width() - 1), ty = std::clamp(r.y + y, 0, t.height() - 1);
                const uint8_t* s = t.data() + detail::CellAt(ty, t.width(), tx) * 4;
                // The weights add up to 1, so the result stays within a byte: pure red gives 0.299
                // * 255, rounded to 76.
                uint8_t l = static_cast<uint8_t>(std::lround(0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2]));
                uint8_t* d = px + detail::CellAt(y, w, x) * 4;
                d[0] = d[1] = d[2] = l;
                d[3] = s[3];
            }
    }
    out->wrapMode = TextureWrapMode::Clamp;
    out->Apply();
    effectTex_ = out;
    effectSprite_ = sprite.get();
    effectVersion_ = sprite->texture()->version();
    effectKind_ = kind;
    effectWidth_ = width;
    return effectTex_;
}

void Image::Draw(detail::DrawContext& ctx) {
    Color c = drawColor();
    MaterialEffect effect = material ? material->effect : MaterialEffect::None;
    // A tint needs no extra texture, only a multiplied vertex colour, and so also works without a
    // sprite.
    if (effect == MaterialEffect::Tint) c = Mul(c, material->color);
    const Affine2 m = transform().localToWorld();
    if (!sprite) {
        ctx.Fill(transform().rect(), m, c);
        return;
    }
    SDL_Texture* tex = nullptr;
    SDL_Rect src = SourceRect(*sprite);
    std::shared_ptr<Texture> effectTex;
    if (effect == MaterialEffect::Grayscale) {
        effectTex = EffectTexture();
        tex = effectTex->NativeTexture();
        // The grayscale copy holds only the sprite's region, so the source rect restarts at its
        // origin.
        src = {0, 0, effectTex->width(), effectTex->height()};
    } else {
        tex = sprite->texture()->NativeTexture();
    }
    if (!tex) return;
    Rect r = drawRect();
    SpriteBorder b = sprite->border();
    // A sliced image whose border is all zero falls through to the single quad at the end.
    if (type == ImageType::Sliced && b.any()) {
        float l = b.left, rr = b.right, bo = b.bottom, t = b.top;
        // Borders wider than the rect shrink in proportion so they never overlap. Left 30 and
        // right 10 in a width of 20 become 15 and 5, and the middle column gets no width and is
        // skipped below.
        if (l + rr > r.width && l + rr > 0) { float f = r.width / (l + rr); l *= f; rr *= f; }
        if (bo + t > r.height && bo + t > 0) { float f = r.height / (bo + t); bo *= f; t *= f; }
        const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
        const float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
        // The source cuts keep the full border even when the drawn one was shrunk, so corners are
        // squeezed rather than cropped.
        const int sxs[4] = {src.x, src.x + int(std::lround(b.left)), src.x + src.w - int(std::lround(b.right)), src.x + src.w};
        // Source rows top-left: the local bottom row maps to the bottom of the source rect.
        const int sys[4] = {src.y + src.h, src.y + src.h - int(std::lround(b.bottom)), src.y + int(std::lround(b.top)), src.y};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                // sys runs from the bottom row upward while SDL rects start at their top, so the
                // cell's top is sys[j + 1].
                SDL_Rect s{sxs[i], sys[j + 1], sxs[i + 1] - sxs[i], sys[j] - sys[j + 1]};
                if (part.width <= 0 || part.height <= 0 || s.w <= 0 || s.h <= 0) continue;
                ctx.Quad(tex, &s, part, m, c);
            }
        return;
    }
    if (type == ImageType::Filled) {
        float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
            Rect part = r;
            SDL_Rect s = src;
            if (fillMethod == FillMethod::Horizontal) {
                // The rect and the source are cut by the same fraction, so the sprite is uncovered
                // rather than squashed.
                part.width = r.width * amount;
                s.w = static_cast<int>(std::lround(static_cast<float>(src.w) * amount));
                if (fillOrigin == 1) { part.x = r.x + r.width - part.width; s.x = src.x + src.w - s.w; }
            } else {
                part.height = r.height * amount;
                s.h = static_cast<int>(std::lround(static_cast<float>(src.h) * amount));
                // Source rows count from the top: filling from the top keeps the first rows,
                // filling from the bottom the last ones.
                if (fillOrigin == 1) part.y = r.y + r.height - part.height;
                else s.y = src.y + src.h - s.h;
            }
            // The source is rounded to whole pixels, so a tiny fill may draw nothing: 40 pixels at
            // 0.01 round to 0.
            if (s.w > 0 && s.h > 0) ctx.Quad(tex, &s, part, m, c);
            return;
        }
        // Radial: a fan from the centre through the rect corners that fall inside the sweep.
        const float startDeg[4] = {-90, 0, 90, 180};
        float start = startDeg[std::clamp(fillOrigin, 0, 3)] * kDeg2Rad;
        // Angles grow counter-clockwise with y upward, so a clockwise fill has a negative sweep.
        float sweep = amount * 2 * 3.14159265f * (fillClockwise ? -1.0f : 1.0f);
        Vec2 centre = r.center();
        float hw = r.width / 2, hh = r.height / 2;
        // Angles are kept as positive offsets from the start, whichever way the sweep goes, so
        // that one sort puts them in drawing order. A clockwise quarter from the top of a square
        // holds 0, 45 and 90 degrees: the top right corner lies between the ends, giving two
        // triangles.
        std::vector<float> angles{0};
        for (float ca : {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)}) {
            // Offset of the corner from the start, along the sweep direction, in [0, 2pi).
            float off = (ca - start) * (sweep < 0 ? -1.0f : 1.0f);
            off = std::fmod(std::fmod(off, 2 * 3.14159265f) + 2 * 3.14159265f, 2 * 3.14159265f);
            if (off < std::abs(sweep)) angles.push_back(off);
        }
        angles.push_back(std::abs(sweep));
        std::sort(angles.begin(), angles.end());
        const Texture& t = *sprite->texture();
        auto vertex = [&](Vec2 p) {
            float u = (p.x - r.x) / r.width, v = (p.y - r.y) / r.height;
            const float sx = static_cast<float>(src.x), sy = static_cast<float>(src.y);
            const float sw = static_cast<float>(src.w), sh = static_cast<float>(src.h);
            float tu = (sx + u * sw) / static_cast<float>(t.width()), tv = (sy + (1 - v) * sh) / static_cast<float>(t.height());
            return detail::DrawContext::Vertex{p, c, {tu, tv}};
        };
        // Finds where the ray at this offset leaves the rect: the nearer of the vertical and
        // horizontal sides wins. A ray parallel to a side never meets it, so its distance becomes
        // a huge number instead of a division by almost zero.
        auto edge = [&](float off) {
            float a = start + off * (sweep < 0 ? -1.0f : 1.0f);
            Vec2 d{std::cos(a), std::sin(a)};
            float k = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e9f, std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e9f);
            return centre + d * k;
        };
        std::vector<detail::DrawContext::Vertex> tris;
        for (size_t i = 0; i + 1 < angles.size(); ++i) {
            // A sweep that starts or ends at a corner gives two nearly equal angles, whose
            // triangle would have no area.
            if (angles[i + 1] - angles[i] < 1e-5f) continue;
            tris.push_back(vertex(centre));
            tris.push_back(vertex(edge(angles[i])));
            tris.push_back(vertex(edge(angles[i + 1])));
        }
        ctx.Triangles(tex, tris, m);
        return;
    }
    ctx.Quad(tex, &src, r, m, c);
    // The band goes over the sprite already drawn. Only the single-quad path gets here, as the
    // sliced and filled paths return earlier.
    if (effect == MaterialEffect::Outline) {
        effectTex = EffectTexture();
        if (SDL_Texture* ot = effectTex->NativeTexture()) {
            Color oc = material->color;
            // The band keeps the material's own colour but fades with the alpha of tint().
            oc.a *= tint().a;
            ctx.Quad(ot, nullptr, r, m, oc);
        }
    }
}

}  // namespace engine
