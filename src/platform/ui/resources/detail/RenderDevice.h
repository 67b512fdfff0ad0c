#pragma once
// The current SDL renderer, shared by textures and text caches. Its id changes whenever a
// renderer is created, so a native texture of an earlier renderer (already freed by SDL with
// its renderer) is recognised as stale and never touched.
#include <cstdint>

struct SDL_Renderer;

namespace engine::detail {

struct RenderDevice {
    static SDL_Renderer* renderer();
    static uint64_t id();  // 0 when there is no renderer
    static void Set(SDL_Renderer* r);  // null clears
};

}  // namespace engine::detail
