#pragma once
// One way of showing the frame, behind Display: a window (letter-boxed into whatever size the
// window has) or an offscreen surface (the frame's own size, for headless runs). Display draws
// the same picture into either through the backend's renderer.
#include <SDL.h>

#include <memory>

#include "platform/ui/render/Display.h"

namespace engine::detail {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // Before SDL video starts (driver hints).
    virtual void BeforeVideoInit() {}
    // Creates the renderer for a frame of frameWidth x frameHeight pixels; false when it cannot
    // (Display logs SDL's reason).
    virtual bool Create(const DisplayOptions& options, int frameWidth, int frameHeight) = 0;
    virtual SDL_Renderer* renderer() const = 0;
    // The surface the renderer draws into when the frame lies in memory (drawing may write it
    // directly after flushing the renderer); null for a window.
    virtual SDL_Surface* target() const { return nullptr; }
    // Where the frame lies in the output, in output pixels (origin top-left).
    virtual SDL_Rect frame() const = 0;
    // The output changed size (window backend: the letter-box follows).
    virtual void OutputResized() {}
    // Asks the window for a new size (window backend).
    virtual bool ResizeWindow(int /*w*/, int /*h*/) { return false; }
    // Full screen on or off (window backend); false when nothing changed.
    virtual bool SetFullscreen(bool /*on*/) { return false; }
    virtual bool fullscreen() const { return false; }
    // Whether every frame is drawn, or only frames that are captured.
    virtual bool drawsEveryFrame() const = 0;
    // Shows a drawn frame.
    virtual void Present() {}
    // Reads the drawn frame's pixels (frame() size, RGBA8, rows from the top).
    virtual bool Read(FrameImage& out) = 0;
};

std::unique_ptr<DisplayBackend> MakeWindowBackend();
std::unique_ptr<DisplayBackend> MakeOffscreenBackend();

}  // namespace engine::detail
