#pragma once
// The host's display: one of two backends behind one interface (render/detail/DisplayBackend.h),
// an SDL2 window (WindowDisplay) or a headless offscreen frame drawn by SDL's software renderer
// under the dummy video driver (OffscreenDisplay), both drawing the same frame.
//
//   int main(int argc, char** argv) {
//       engine::DisplayOptions o;
//       o.headless = hasFlag("--headless");
//       o.screenshotDir = flagValue("--screenshot");          // "" = no screenshots
//       o.screenshotEvery = intFlag("--screenshot-every", 0); // 0 = only the last frame
//       if (!engine::Display::Init(o)) return 1;
//       ... load the first scene ...
//       int code = engine::Engine::Run();
//       engine::Display::Shutdown();                          // writes last.png when asked
//       return code;
//   }
//
// Init installs the draw hook; the UI's input hook (installed by RegisterUiLayer) reads the
// window's events through Input::PumpWindowEvents: closing the window calls Application::Quit(0),
// Escape is the back button (Input.h), F11 toggles full screen, mouse events become pointer input
// mapped through the letter-box to screen pixels, text input and editing keys go to the selected
// input field.
//
// The frame keeps the 1080 x 1920 portrait reference layout: windowed, the largest 9:16 area of
// the (resizable) window, letter-boxed; headless, 1080 x 1920 times windowScale. Screen::width()
// and height() are that frame's pixels.
//
// Screenshots: with screenshotDir set, frames whose number is a multiple of screenshotEvery
// (N > 0) are written as <dir>/frame_<number, 6 digits>.png, and Shutdown writes the final
// state as <dir>/last.png. Headless runs draw only frames that are written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct DisplayOptions {
    bool headless = false;
    // Frame (and initial window) size as a fraction of 1080 x 1920.
    float windowScale = 0.5f;
    std::string screenshotDir;
    int screenshotEvery = 0;
    std::string title = "Picture Puzzle";
    // Drawn where no canvas draws, and as the letter-box bars.
    Color clearColor{0.12f, 0.13f, 0.16f, 1};
};

// Pixels of one drawn frame, RGBA8, rows from the top.
struct FrameImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Pixel at screen coordinates (origin bottom-left, y up); transparent black outside.
    Color At(int x, int y) const;
    Color At(Vec2 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    bool SavePNG(const std::string& path) const;
};

class Display {
public:
    // False (with a log line) when SDL video or the renderer cannot start.
    static bool Init(const DisplayOptions& options);
    static void Shutdown();
    static bool active();
    static bool headless();
    static const DisplayOptions& options();

    // Draws the current state now (without presenting or reading it back).
    static bool DrawNow();
    // Draws the current state now and returns its pixels (tests and tools).
    static bool Capture(FrameImage& out);
    static bool SaveScreenshot(const std::string& path);
    static int screenshotsWritten();
    static int framesDrawn();

    // Window pixels (origin top-left) <-> screen pixels (origin bottom-left of the frame).
    static Vec2 WindowToScreen(Vec2 window);
    static Vec2 ScreenToWindow(Vec2 screen);

    // The window changed size: the backend fits the frame to it again.
    static void OutputResized();
    // Asks for a window of w x h pixels (the window backend; false headless). The size-changed
    // event the window then reports fits the frame, as a drag of the window's edge does.
    static bool ResizeWindow(int w, int h);
    // Where the frame lies in the output (window pixels, origin top-left); empty without a display.
    static Rect FrameInOutput();

    // Full screen (the desktop's resolution) or back to the window; the letter-box follows. False
    // when there is no window to change (headless, or SDL refuses, with a log line).
    static bool SetFullscreen(bool on);
    static bool ToggleFullscreen() { return SetFullscreen(!fullscreen()); }
    static bool fullscreen();

    // Shifts the drawn picture by this many screen pixels (y up) each frame, e.g. a short shake
    // when the device "vibrates". Input mapping is unaffected. Empty = no shift. The registered
    // provider stays for the process; one set for an engine run (tests) goes ahead of it, and an
    // empty one gives it back.
    static void RegisterFrameOffsetProvider(std::function<Vec2()> provider);
    static void SetFrameOffsetProvider(std::function<Vec2()> provider);
};

}  // namespace engine
