#pragma once
// Drawing helpers over one SDL renderer. Positions come in layout space through a world
// matrix (world = screen pixels, y up) and are flipped to SDL's y-down here only.
#include <SDL.h>

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine::detail {

class DrawContext {
public:
    // `target`: the renderer's surface when it draws into memory (plain copies and blends are
    // then written directly), else null.
    DrawContext(SDL_Renderer* r, int screenW, int screenH, SDL_Surface* target = nullptr);
    ~DrawContext();

    SDL_Renderer* renderer() const { return r_; }
    int screenWidth() const { return w_; }
    int screenHeight() const { return h_; }

    // Draws `src` (texture pixels, top-left origin; null = whole texture) onto the local rect
    // under the world matrix `m`, modulated by `c`. Rotation and scale come from the matrix
    // (skew is not represented).
    void Quad(SDL_Texture* tex, const SDL_Rect* src, Rect local, const Affine2& m, Color c);
    void Fill(Rect local, const Affine2& m, Color c) { Quad(White(), nullptr, local, m, c); }
    // Triangles in local space with per-vertex colour and texture coordinates.
    struct Vertex {
        Vec2 local;
        Color color;
        Vec2 uv;
    };
    void Triangles(SDL_Texture* tex, const std::vector<Vertex>& v, const Affine2& m);

    // Screen clip (screen pixels, y up), intersected with the current one. False when the
    // result is empty (then nothing below should be drawn); Pop only after a true Push.
    bool PushClip(Rect screen);
    void PopClip();

    SDL_Texture* White();

private:
    void ApplyClip();
    // Copies (opaque) or blends w x h RGBA8 pixels onto the target at renderer position (x, y),
    // inside the viewport and the current clip.
    void BlitOnto(const uint8_t* pixels, int pitch, int w, int h, int x, int y, bool opaque);
    SDL_Renderer* r_;
    SDL_Surface* target_;
    int w_, h_;
    bool cpuScales_ = false;  // a software renderer: scaled copies are worth keeping
    std::vector<SDL_Rect> clips_;
};

// A screen-space clip rect for `go`'s children when it carries an enabled Mask or RectMask2D.
bool ClipRectOf(GameObject* go, Rect& screen);
// Graphics of `go` drawn (a Mask with showMaskGraphic off hides them).
bool DrawsOwnGraphics(GameObject* go);

// Draws every root canvas in order onto the renderer's current target.
void DrawCanvases(DrawContext& ctx);

}  // namespace engine::detail
