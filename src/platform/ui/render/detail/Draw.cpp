/*
 * Walks the canvas trees and draws them through an SDL renderer. DrawCanvases takes the root
 * canvases in turn; for each object its own graphics come first, then its children inside any clip
 * it sets. Graphics receive a DrawContext, which turns y-up screen coordinates into SDL's y-down
 * ones and keeps a stack of nested clips. Its Quad tries several routes: a plain fill, a direct
 * blit into a memory surface, a copy at the drawn size, and last the renderer's general copy.
 */
#include "platform/ui/render/detail/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Engine.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/render/Mask.h"
#include "platform/ui/render/RectMask2D.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/resources/Texture.h"
#include "platform/ui/resources/detail/RenderDevice.h"

namespace engine::detail {

namespace {
Uint8 B(float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
SDL_Texture* g_white = nullptr;
uint64_t g_whiteDevice = 0;
}  // namespace

DrawContext::DrawContext(SDL_Renderer* r, int w, int h, SDL_Surface* target)
    : r_(r), target_(target && target->format->format == SDL_PIXELFORMAT_RGBA32 ? target : nullptr), w_(w), h_(h) {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RendererInfo info{};
    // Only SDL's software renderer counts as scaling on the CPU, which lets Quad ask for copies
    // made at the drawn size. A failed query counts as not software.
    cpuScales_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}
DrawContext::~DrawContext() { SDL_RenderSetClipRect(r_, nullptr); }

SDL_Texture* DrawContext::White() {
    // The texture outlives a single context but not its renderer. A changed device id means the
    // old one died with its renderer, so the pointer is replaced without being destroyed.
    if (g_white && g_whiteDevice == RenderDevice::id()) return g_white;
    g_white = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const Uint32 px = 0xFFFFFFFFu;
    SDL_UpdateTexture(g_white, nullptr, &px, 4);
    SDL_SetTextureBlendMode(g_white, SDL_BLENDMODE_BLEND);
    g_whiteDevice = RenderDevice::id();
    return g_white;
}

void DrawContext::Quad(SDL_Texture* tex, const SDL_Rect* src, Rect local, const Affine2& m, Color c) {
    // Alpha up to 0.002 rounds to at most 1 of 255, so skipping it loses practically nothing.
    if (!tex || c.a <= 0.002f || local.width == 0 || local.height == 0) return;
    Vec2 centre = m.Apply(local.center());
    // (a, b) is where the local x axis lands and (c, d) the y axis, so their lengths are the
    // scales. With a = 0 and b = 2 the x scale is 2 and the angle below is 90 degrees.
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    float det = m.a * m.d - m.b * m.c;
    float w = std::abs(local.width) * sx, h = std::abs(local.height) * sy;
    if (w < 0.01f || h < 0.01f) return;
    float angle = std::atan2(m.b, m.a) / kDeg2Rad;
    int flip = SDL_FLIP_NONE;
    // The angle follows the x axis, so a mirroring matrix is expressed as a flip of y. Negative
    // sizes toggle the flags, which lets a mirrored matrix and a negative height cancel out.
    if (det < 0) flip |= SDL_FLIP_VERTICAL;
    if (local.width < 0) flip ^= SDL_FLIP_HORIZONTAL;
    if (local.height < 0) flip ^= SDL_FLIP_VERTICAL;
    // Goes from the centre to the top-left corner and flips y: in a frame 960 high, centre y 900
    // and height 40 give 60 - 20 = 40.
    SDL_FRect dst{centre.x - w / 2, (static_cast<float>(h_) - centre.y) - h / 2, w, h};
    const Uint8 alpha = B(c.a);
    if (std::abs(angle) < 0.01f && flip == SDL_FLIP_NONE) {
        if (tex == g_white && tex) {
            // A plain rectangle: the same pixels as the white texel stretched, without the stretch.
            SDL_SetRenderDrawColor(r_, B(c.r), B(c.g), B(c.b), alpha);
            SDL_SetRenderDrawBlendMode(r_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderFillRectF(r_, &dst);
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
            return;
        }
        if (Texture* owner = Texture::OfNative(tex)) {
            constexpr Uint32 kWhite = 0xFFFFFFFFu;
            const SDL_Rect whole{0, 0, owner->width(), owner->height()};
            SDL_Rect from = src ? *src : whole;
            // The renderer places and sizes the copy in whole pixels, truncated.
            const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
            // Red sits in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF
            // and no modulation at all is kWhite.
            const Uint32 mod = Uint32{B(c.r)} | Uint32{B(c.g)} << 8 | Uint32{B(c.b)} << 16 | Uint32{alpha} << 24;
            SDL_Rect inside;
            // The source must lie wholly inside the texture, because the pixel address below is
            // computed from it without further checks.
            const bool inTexture = SDL_IntersectRect(&from, &whole, &inside) && SDL_RectEquals(&inside, &from);
            // A source drawn as a plain copy or blend: the texture itself at its own size, else
            // its copy at the drawn size with the modulation applied.
            const uint8_t* pixels = nullptr;
            int pitch = 0;
            bool opaque = false;
            SDL_Texture* drawn = nullptr;
            if (inTexture && dw == from.w && dh == from.h && mod == kWhite) {
                // In a texture 64 wide, a source at (8, 2) starts at byte (2 * 64 + 8) * 4 = 544.
                pixels = owner->data() + (static_cast<size_t>(from.y) * static_cast<size_t>(whole.w) + static_cast<size_t>(from.x)) * 4;
                pitch = whole.w * 4;
                opaque = owner->opaque();
                drawn = tex;
            } else if (cpuScales_ && inTexture) {
                // With a memory target the pixels alone are enough; otherwise a native texture is
                // needed too, and without one the quad falls through to the general copy.
                const Texture::DrawCopyView v = owner->NativeCopy({from.x, from.y, from.w, from.h, dw, dh, mod}, !target_);
                if (v.pixels && (target_ || v.native)) {
                    pixels = v.pixels;
                    pitch = dw * 4;
                    opaque = v.opaque;
                    drawn = v.native;
                    // The copy holds just the drawn piece, so the source restarts at its origin.
                    from = {0, 0, dw, dh};
                }
            }
            if (pixels && target_) {
                SDL_RenderFlush(r_);  // what is queued lands first
                BlitOnto(pixels, pitch, dw, dh, static_cast<int>(dst.x), static_cast<int>(dst.y), opaque);
                return;
            }
            if (drawn) {
                // Blending an opaque source changes nothing but costs a multiply per channel.
                SDL_SetTextureBlendMode(drawn, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(drawn, 255, 255, 255);
                SDL_SetTextureAlphaMod(drawn, 255);
                // Whole-pixel sizes equal to the source make this a one-to-one copy without
                // stretching.
                dst.w = static_cast<float>(dw);
                dst.h = static_cast<float>(dh);
                SDL_RenderCopyF(r_, drawn, &from, &dst);
                return;
            }
        }
    }
    SDL_SetTextureColorMod(tex, B(c.r), B(c.g), B(c.b));
    SDL_SetTextureAlphaMod(tex, alpha);
    // The blend mode stays on a texture between draws, and the opaque route above may have left it
    // at NONE.
    if (Texture::OfNative(tex)) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // SDL turns clockwise while the angle here is counter-clockwise with y up, so it is passed
    // negated; the null pivot means the centre of dst.
    if (std::abs(angle) < 0.01f && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(r_, tex, src, &dst);
    else
        SDL_RenderCopyExF(r_, tex, src, &dst, -angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

namespace {
// dst = src * a + dst * (255 - a), / 255 rounded, a the source alpha; the destination alpha
// becomes a + dstA * (255 - a) / 255. Four pixels at a time; runs of clear or opaque source
// pixels skip the arithmetic.
void BlendRow(const uint8_t* src, uint8_t* dst, int count) {
    // The index carries over from the vector loop to the scalar one, which finishes the rest: 10
    // pixels are 8 and then 2, or all 10 without SSE2.
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        const __m128i a = _mm_and_si128(s, alphaMask);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero));
        if (clear == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 4), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x * 4));
        __m128i a32 = _mm_srli_epi32(s, 24);
        a32 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));  // a in both 16-bit halves
        const __m128i aLo = _mm_unpacklo_epi32(a32, a32), aHi = _mm_unpackhi_epi32(a32, a32);
        const __m128i s1 = _mm_or_si128(s, alphaMask);  // the alpha lane: 255 * a
        auto mix = [&](__m128i sv, __m128i dv, __m128i av) {
            // The sum is at most 255 * 255 = 65025, so it fits 16 unsigned bits even with the
            // rounding terms. Adding 128, then the value's own high byte, then shifting by 8
            // divides by 255: source 200, alpha 128 over 100 gives 38300, and the result is 150.
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(sv, av), _mm_mullo_epi16(dv, _mm_sub_epi16(c255, av)));
            t = _mm_add_epi16(t, c128);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        const __m128i lo = mix(_mm_unpacklo_epi8(s1, zero), _mm_unpacklo_epi8(d, zero), aLo);
        const __m128i hi = mix(_mm_unpackhi_epi8(s1, zero), _mm_unpackhi_epi8(d, zero), aHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 4), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < count; ++x) {
        const uint8_t* s = src + x * 4;
        uint8_t* d = dst + x * 4;
        const unsigned a = s[3], ia = 255 - a;
        if (a == 0) continue;
        // Adding 127 before dividing rounds to nearest, which matches the vector loop: (38300 +
        // 127) / 255 is 150 as well.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + d[k] * ia + 127) / 255);
        d[3] = static_cast<uint8_t>((255 * a + d[3] * ia + 127) / 255);
    }
}
}  // namespace

// Does for a memory surface what the renderer would do with a copy. The position and the stored
// clips are relative to the viewport while the surface is absolute, so both get the viewport's
// origin added; a shifted viewport therefore moves these pixels as well.
void DrawContext::BlitOnto(const uint8_t* pixels, int pitch, int w, int h, int x, int y, bool opaque) {
    SDL_Rect vp;
    SDL_RenderGetViewport(r_, &vp);
    // Where the renderer would clip: the viewport, the clip inside it, the surface.
    SDL_Rect clip = vp, cut;
    if (!clips_.empty()) {
        SDL_Rect c = clips_.back();
        c.x += vp.x;
        c.y += vp.y;
        if (!SDL_IntersectRect(&c, &vp, &clip)) return;
    }
    const SDL_Rect surface{0, 0, target_->w, target_->h};
    if (!SDL_IntersectRect(&clip, &surface, &cut)) return;
    const SDL_Rect placed{x + vp.x, y + vp.y, w, h};
    SDL_Rect out;
    if (!SDL_IntersectRect(&placed, &cut, &out)) return;
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) return;
    const size_t rowBytes = static_cast<size_t>(out.w) * 4;
    for (int row = 0; row < out.h; ++row) {
        // Skips the source pixels that were cut away: an image placed at x = -5 and cut at 0
        // starts 5 pixels into each row.
        const uint8_t* s = pixels + static_cast<size_t>(out.y - placed.y + row) * static_cast<size_t>(pitch) +
                           static_cast<size_t>(out.x - placed.x) * 4;
        uint8_t* d = static_cast<uint8_t*>(target_->pixels) + static_cast<size_t>(out.y + row) * static_cast<size_t>(target_->pitch) +
                     static_cast<size_t>(out.x) * 4;
        if (opaque)
            std::memcpy(d, s, rowBytes);
        else
            BlendRow(s, d, out.w);
    }
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
}

// No index list is passed, so each three successive vertices form one triangle and the vertex
// count must be a multiple of 3.
void DrawContext::Triangles(SDL_Texture* tex, const std::vector<Vertex>& v, const Affine2& m) {
    if (v.size() < 3) return;
    std::vector<SDL_Vertex> out;
    out.reserve(v.size());
    for (const auto& p : v) {
        Vec2 s = m.Apply(p.local);
        out.push_back({SDL_FPoint{s.x, static_cast<float>(h_) - s.y}, SDL_Color{B(p.color.r), B(p.color.g), B(p.color.b), B(p.color.a)},
                       SDL_FPoint{p.uv.x, p.uv.y}});
    }
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(r_, tex, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

// False means that nothing would be visible and nothing was pushed, so the caller must not call
// PopClip for it.
bool DrawContext::PushClip(Rect s) {
    // Screen y-up rect -> SDL y-down pixels, rounded outwards to whole pixels.
    int x0 = static_cast<int>(std::floor(s.x)), x1 = static_cast<int>(std::ceil(s.x + s.width));
    // In a frame 960 high, a rect at y 10.4 with height 20 spans 929.6 to 949.6 and becomes rows
    // 929 to 950.
    int y0 = static_cast<int>(std::floor(static_cast<float>(h_) - (s.y + s.height))), y1 = static_cast<int>(std::ceil(static_cast<float>(h_) - s.y));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    if (!clips_.empty()) {
        SDL_Rect out;
        // Each entry is already cut to the one beneath it, so the top of the stack alone describes
        // the whole nesting for ApplyClip and BlitOnto.
        if (!SDL_IntersectRect(&r, &clips_.back(), &out)) return false;
        r = out;
    } else {
        SDL_Rect screen{0, 0, w_, h_}, out;
        if (!SDL_IntersectRect(&r, &screen, &out)) return false;
        r = out;
    }
    if (r.w <= 0 || r.h <= 0) return false;
    clips_.push_back(r);
    ApplyClip();
    return true;
}

void DrawContext::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void DrawContext::ApplyClip() { SDL_RenderSetClipRect(r_, clips_.empty() ? nullptr : &clips_.back()); }

// A Mask clips only together with a Graphic on the same object, while RectMask2D needs none. The
// output rect is left untouched when the result is false.
bool ClipRectOf(GameObject* go, Rect& screen) {
    bool clips = false;
    if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) clips = true;
    if (auto* m = go->GetComponent<Mask>(); m && m->enabled() && go->GetComponent<Graphic>()) clips = true;
    if (clips) screen = RectTransformUtility::ScreenBounds(go->transform());
    return clips;
}

bool DrawsOwnGraphics(GameObject* go) {
    auto* m = go->GetComponent<Mask>();
    return !(m && m->enabled() && !m->showMaskGraphic);
}

namespace {
// Checking activeSelf is enough, because the walk never descends below an inactive object. Own
// graphics are drawn before the object's clip is pushed, so a mask does not clip its own picture.
void DrawNode(GameObject* go, DrawContext& ctx) {
    if (!go->activeSelf() || go->destroyed()) return;
    if (DrawsOwnGraphics(go))
        for (auto& c : go->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->destroyed())
                Guard("drawing a graphic", [&] { g->Draw(ctx); });
    Rect clip;
    bool pushed = false;
    if (ClipRectOf(go, clip)) {
        // An empty clip hides the whole subtree, so the walk skips the children, with nothing to
        // pop.
        if (!ctx.PushClip(clip)) return;
        pushed = true;
    }
    for (auto& ch : go->children()) DrawNode(ch.get(), ctx);
    if (pushed) ctx.PopClip();
}
}  // namespace

// Canvases are painted in the order RootCanvases gives them, so a later one covers an earlier one.
void DrawCanvases(DrawContext& ctx) {
    for (Canvas* c : Canvas::RootCanvases()) DrawNode(c->gameObject(), ctx);
}

}  // namespace engine::detail
