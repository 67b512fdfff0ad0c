// The window backend: an SDL window (accelerated renderer, software as a fallback) whose frame is
// the largest 9:16 area of the window, letter-boxed, following every resize.
#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/render/detail/DisplayBackend.h"

namespace engine::detail {
namespace {

// Create must succeed before the other calls use window_ and renderer_. frame_ is recomputed after
// creation, on OutputResized and after a full-screen switch, and Screen is given the frame's size,
// not the window's.
class WindowDisplay final : public DisplayBackend {
public:
    // The renderer belongs to the window and goes first; the null checks cover a Create that
    // failed halfway.
    ~WindowDisplay() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool Create(const DisplayOptions& options, int frameWidth, int frameHeight) override {
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frameWidth,
                                   frameHeight, SDL_WINDOW_RESIZABLE);
        if (!window_) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        // Comes after the renderer is made, because it reads the renderer's output size.
        UpdateLetterbox();
        return true;
    }
    SDL_Renderer* renderer() const override { return renderer_; }
    SDL_Rect frame() const override { return frame_; }
    void OutputResized() override { UpdateLetterbox(); }
    // Refused in full screen. The frame is left alone here and refitted by OutputResized.
    bool ResizeWindow(int w, int h) override {
        if (fullscreen()) return false;
        SDL_SetWindowSize(window_, w, h);
        return true;
    }
    bool SetFullscreen(bool on) override {
        if (on == fullscreen()) return true;
        // Saved before the switch, because afterwards SDL reports the full-screen size.
        if (on) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Error(std::string("Display: cannot ") + (on ? "enter" : "leave") + " full screen: " + SDL_GetError());
            return false;
        }
        // Not every driver gives the window its old size back.
        if (!on && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
        // The size-changed event follows later (or never, on some drivers): fit the frame now.
        UpdateLetterbox();
        return true;
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test also
    // covers the desktop mode set above.
    bool fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
    bool drawsEveryFrame() const override { return true; }
    void Present() override { SDL_RenderPresent(renderer_); }

    bool Read(FrameImage& out) override {
        out.width = frame_.w;
        out.height = frame_.h;
        out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
        // A null rectangle reads the current viewport, which must match frame_ for the rows to fit
        // `out`.
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4) != 0) {
            Log::Error(std::string("Display: cannot read the frame: ") + SDL_GetError());
            return false;
        }
        return true;
    }

private:
    // Fits 9:16 into the output in whole pixels. A 1920x1080 output gives fw = min(1920, 607) =
    // 607, fh = 607 * 16 / 9 = 1079 and a frame at (656, 0); a 540x1200 output gives 540x960 at
    // (0, 120).
    void UpdateLetterbox() {
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer_, &ww, &wh);
        ww = std::max(ww, 1);
        wh = std::max(wh, 1);
        int fw = std::min(ww, wh * 9 / 16);
        int fh = fw * 16 / 9;
        // An output 1 pixel high gives 1 * 9 / 16 = 0, so the size is raised to 1 again.
        fw = std::max(fw, 1);
        fh = std::max(fh, 1);
        frame_ = {(ww - fw) / 2, (wh - fh) / 2, fw, fh};
        Screen::SetSize(fw, fh);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Rect frame_{0, 0, 540, 960};
    int windowedW_ = 0, windowedH_ = 0;  // the window's size before it went full screen
};

}  // namespace

std::unique_ptr<DisplayBackend> MakeWindowBackend() { return std::make_unique<WindowDisplay>(); }

}  // namespace engine::detail
