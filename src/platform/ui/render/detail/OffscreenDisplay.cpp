// The offscreen backend: SDL's software renderer drawing into a surface of the frame's size under
// the dummy video driver, so headless pixels are the same on every machine. Only frames that are
// captured are drawn.
#include <algorithm>

#include "platform/ui/render/Screen.h"
#include "platform/ui/render/detail/DisplayBackend.h"

namespace engine::detail {
namespace {

class OffscreenDisplay final : public DisplayBackend {
public:
    ~OffscreenDisplay() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // Deterministic pixels: the dummy driver (an environment variable still overrides the hint).
    void BeforeVideoInit() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy"); }

    bool Create(const DisplayOptions&, int frameWidth, int frameHeight) override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, frameWidth, frameHeight, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        frame_ = {0, 0, frameWidth, frameHeight};
        if (!renderer_) return false;
        Screen::SetSize(frameWidth, frameHeight);
        return true;
    }
    SDL_Renderer* renderer() const override { return renderer_; }
    SDL_Surface* target() const override { return surface_; }
    SDL_Rect frame() const override { return frame_; }
    bool drawsEveryFrame() const override { return false; }

    bool Read(FrameImage& out) override {
        out.width = frame_.w;
        out.height = frame_.h;
        const size_t row = static_cast<size_t>(out.width) * 4;
        out.rgba.assign(row * static_cast<size_t>(out.height), 0);
        SDL_LockSurface(surface_);
        const auto* pixels = static_cast<const uint8_t*>(surface_->pixels);
        for (int y = 0; y < out.height; ++y)
            std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch), row,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
        SDL_UnlockSurface(surface_);
        return true;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Rect frame_{0, 0, 540, 960};
};

}  // namespace

std::unique_ptr<DisplayBackend> MakeOffscreenBackend() { return std::make_unique<OffscreenDisplay>(); }

}  // namespace engine::detail
