#include "platform/ui/render/detail/Draw.h"

#include <algorithm>
#include <cmath>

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

DrawContext::DrawContext(SDL_Renderer* r, int w, int h) : r_(r), w_(w), h_(h) {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RendererInfo info{};
    cpuScales_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}
DrawContext::~DrawContext() { SDL_RenderSetClipRect(r_, nullptr); }

SDL_Texture* DrawContext::White() {
    if (g_white && g_whiteDevice == RenderDevice::id()) return g_white;
    g_white = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const Uint32 px = 0xFFFFFFFFu;
    SDL_UpdateTexture(g_white, nullptr, &px, 4);
    SDL_SetTextureBlendMode(g_white, SDL_BLENDMODE_BLEND);
    g_whiteDevice = RenderDevice::id();
    return g_white;
}

void DrawContext::Quad(SDL_Texture* tex, const SDL_Rect* src, Rect local, const Affine2& m, Color c) {
    if (!tex || c.a <= 0.002f || local.width == 0 || local.height == 0) return;
    Vec2 centre = m.Apply(local.center());
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    float det = m.a * m.d - m.b * m.c;
    float w = std::abs(local.width) * sx, h = std::abs(local.height) * sy;
    if (w < 0.01f || h < 0.01f) return;
    float angle = std::atan2(m.b, m.a) / kDeg2Rad;
    int flip = SDL_FLIP_NONE;
    if (det < 0) flip |= SDL_FLIP_VERTICAL;
    if (local.width < 0) flip ^= SDL_FLIP_HORIZONTAL;
    if (local.height < 0) flip ^= SDL_FLIP_VERTICAL;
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
            SDL_Rect from = src ? *src : SDL_Rect{0, 0, owner->width(), owner->height()};
            // The renderer places and sizes the copy in whole pixels, truncated.
            const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
            const Uint32 mod = Uint32{B(c.r)} | Uint32{B(c.g)} << 8 | Uint32{B(c.b)} << 16 | Uint32{alpha} << 24;
            bool opaque = false;
            SDL_Texture* drawn = tex;
            Uint32 left = mod;  // the modulation still to be applied by the renderer
            if (cpuScales_ && (dw != from.w || dh != from.h || mod != 0xFFFFFFFFu)) {
                if (SDL_Texture* copy = owner->NativeCopy({from.x, from.y, from.w, from.h, dw, dh, mod}, opaque)) {
                    drawn = copy;
                    left = 0xFFFFFFFFu;
                    from = {0, 0, dw, dh};
                    dst.w = static_cast<float>(dw);
                    dst.h = static_cast<float>(dh);
                }
            } else if (mod == 0xFFFFFFFFu) {
                opaque = owner->opaque();
            }
            // Blending an opaque source changes nothing but costs a multiply per channel.
            SDL_SetTextureBlendMode(drawn, opaque && (left >> 24) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(drawn, static_cast<Uint8>(left), static_cast<Uint8>(left >> 8), static_cast<Uint8>(left >> 16));
            SDL_SetTextureAlphaMod(drawn, static_cast<Uint8>(left >> 24));
            SDL_RenderCopyF(r_, drawn, &from, &dst);
            return;
        }
    }
    SDL_SetTextureColorMod(tex, B(c.r), B(c.g), B(c.b));
    SDL_SetTextureAlphaMod(tex, alpha);
    if (Texture::OfNative(tex)) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (std::abs(angle) < 0.01f && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(r_, tex, src, &dst);
    else
        SDL_RenderCopyExF(r_, tex, src, &dst, -angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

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

bool DrawContext::PushClip(Rect s) {
    // Screen y-up rect -> SDL y-down pixels, rounded outwards to whole pixels.
    int x0 = static_cast<int>(std::floor(s.x)), x1 = static_cast<int>(std::ceil(s.x + s.width));
    int y0 = static_cast<int>(std::floor(static_cast<float>(h_) - (s.y + s.height))), y1 = static_cast<int>(std::ceil(static_cast<float>(h_) - s.y));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    if (!clips_.empty()) {
        SDL_Rect out;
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
void DrawNode(GameObject* go, DrawContext& ctx) {
    if (!go->activeSelf() || go->destroyed()) return;
    if (DrawsOwnGraphics(go))
        for (auto& c : go->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->destroyed())
                Guard("drawing a graphic", [&] { g->Draw(ctx); });
    Rect clip;
    bool pushed = false;
    if (ClipRectOf(go, clip)) {
        if (!ctx.PushClip(clip)) return;
        pushed = true;
    }
    for (auto& ch : go->children()) DrawNode(ch.get(), ctx);
    if (pushed) ctx.PopClip();
}
}  // namespace

void DrawCanvases(DrawContext& ctx) {
    for (Canvas* c : Canvas::RootCanvases()) DrawNode(c->gameObject(), ctx);
}

}  // namespace engine::detail
