/*
 * Opens a resizable window or, when headless, an off-screen surface, and draws the canvases into a
 * frame inside it. One shared state record holds the SDL objects: Init fills it and hooks drawing
 * into the engine's Draw phase, and Shutdown releases everything again. The same render step
 * serves the per-frame hook and captures on demand, and pixels are read back from what it has just
 * drawn. Window events are converted to screen coordinates with y up and handed to Input, to be
 * delivered later by the event system.
 */
#include "platform/ui/Display.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/Draw.h"
#include "platform/ui/detail/RenderDevice.h"
#include "platform/ui/detail/Runtime.h"

namespace engine {

namespace {
// While the display is active, a renderer exists together with either a window or a surface, not
// both. Read tells the two modes apart by whether `surface` is set.
struct DisplayState {
    bool active = false;
    DisplayOptions opt;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Rect frame{0, 0, 540, 960};  // letter-box area in window pixels
    int drawHook = 0;
    int shots = 0;
    int drawn = 0;
    // Neither Init nor Shutdown clears this, so a provider stays in place across a restart.
    std::function<Vec2()> frameOffset;
};
DisplayState& D() {
    static DisplayState d;
    return d;
}

// Clamping comes first because a value outside 0 to 1 would not fit a byte. 0.5 gives 127.5,
// rounded to 128.
Uint8 B(float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

// Finds the largest 9:16 area that fits the window and centres it. A 1920 x 1080 window gives a
// width of 607, a height of 1079 and a left edge at 656. Headless mode keeps the frame set by
// Init.
void UpdateLetterbox() {
    auto& d = D();
    if (d.opt.headless || !d.renderer) return;
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(d.renderer, &ww, &wh);
    ww = std::max(ww, 1);
    wh = std::max(wh, 1);
    int fw = std::min(ww, wh * 9 / 16);
    int fh = fw * 16 / 9;
    // Integer division can reach zero in a tiny window: a height of 1 gives 9 / 16 = 0.
    fw = std::max(fw, 1);
    fh = std::max(fh, 1);
    d.frame = {(ww - fw) / 2, (wh - fh) / 2, fw, fh};
    // Screen gets the size of the frame, not of the window, so the bars are no part of the UI's
    // coordinates.
    Screen::SetSize(fw, fh);
}

void Render() {
    auto& d = D();
    if (!d.renderer) return;
    Canvas::UpdateCanvases();
    SDL_Renderer* r = d.renderer;
    SDL_RenderSetViewport(r, nullptr);
    // The renderer keeps its clip rectangle between frames, and a leftover one would cut off part
    // of the background fill.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // The whole target is black by now; only the frame gets the clear colour, which leaves black
    // bars around it.
    SDL_RenderSetViewport(r, &d.frame);
    const Color& c = d.opt.clearColor;
    SDL_SetRenderDrawColor(r, B(c.r), B(c.g), B(c.b), 255);
    SDL_RenderFillRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // The offset moves the canvases but not the background already painted. Its y points up while
    // SDL's points down, hence the subtraction: (3, 5) shifts the picture 3 pixels right and 5 up.
    if (d.frameOffset) {
        Vec2 off = d.frameOffset();
        SDL_Rect shifted = d.frame;
        shifted.x += static_cast<int>(std::lround(off.x));
        shifted.y -= static_cast<int>(std::lround(off.y));
        SDL_RenderSetViewport(r, &shifted);
    }
    {
        detail::DrawContext ctx(r, d.frame.w, d.frame.h);
        detail::DrawCanvases(ctx);
    }
    // SDL may batch drawing commands. A headless frame is never presented, so without the flush
    // the surface could be read before the drawing reached it.
    SDL_RenderFlush(r);
    ++d.drawn;
}

// Fills `out` with tightly packed RGBA rows, top row first. Call it right after Render. When it
// fails, `out` already has the frame's size and zeroed pixels.
bool Read(FrameImage& out) {
    auto& d = D();
    out.width = d.frame.w;
    out.height = d.frame.h;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    if (d.surface) {
        SDL_LockSurface(d.surface);
        // Surface rows can be longer than the visible pixels, so each row starts at a multiple of
        // the pitch and is copied on its own.
        for (int y = 0; y < out.height; ++y)
            std::copy_n(static_cast<const uint8_t*>(d.surface->pixels) + static_cast<size_t>(y) * d.surface->pitch,
                        static_cast<size_t>(out.width) * 4, out.rgba.begin() + static_cast<size_t>(y) * out.width * 4);
        SDL_UnlockSurface(d.surface);
        return true;
    }
    if (SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4) != 0) {
        Log::Error(std::string("Display: cannot read the frame: ") + SDL_GetError());
        return false;
    }
    return true;
}

// A window is drawn on each call, but a headless display only when a screenshot is due, which
// spares long runs the cost of software rendering.
void DrawHook() {
    auto& d = D();
    if (!d.active) return;
    int64_t frame = Time::frameCount();
    // With an interval of 30, frames 0, 30 and 60 are saved. The check for a positive interval
    // also keeps the modulo from dividing by zero.
    bool shot = !d.opt.screenshotDir.empty() && d.opt.screenshotEvery > 0 && frame % d.opt.screenshotEvery == 0;
    if (d.opt.headless && !shot) return;
    Render();
    if (shot) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(frame));
        FrameImage img;
        if (Read(img) && img.SavePNG(d.opt.screenshotDir + "/" + name)) ++d.shots;
    }
    // Presenting comes last because SDL treats the back buffer's content as invalid afterwards, so
    // a screenshot must be read first.
    if (!d.opt.headless) SDL_RenderPresent(d.renderer);
}
}  // namespace

// An empty function switches the offset off.
void Display::SetFrameOffsetProvider(std::function<Vec2()> provider) { D().frameOffset = std::move(provider); }

// Here y counts from the bottom while the rows are stored from the top: in an image 960 high, y =
// 0 reads row 959. Points outside give the clear colour rather than an error.
Color FrameImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {
void AppendBytes(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

// The image is encoded in memory first, so an empty image or a failed encoding ends in the error
// below without touching the file.
bool FrameImage::SavePNG(const std::string& path) const {
    std::string png;
    if (width > 0 && height > 0) stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba.data(), width * 4);
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // The error code keeps this call from throwing; a folder that could not be made shows up as a
    // failed write.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (png.empty() || !WriteFile(path, png)) {
        Log::Error("Display: cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

bool Display::Init(const DisplayOptions& options) {
    auto& d = D();
    if (d.active) {
        Log::Warning("Display::Init: already running; restarting it");
        // The old renderer and window must go before their pointers are overwritten. The options
        // are replaced afterwards, so the final screenshot still goes to the old folder.
        Shutdown();
    }
    detail::EnsureRuntime();
    d.opt = options;
    float scale = std::clamp(options.windowScale, 0.05f, 4.0f);
    // The size is a share of 1080 x 1920: a scale of 0.5 gives 540 x 960.
    int fw = std::max(9, static_cast<int>(std::lround(1080 * scale)));
    int fh = std::max(16, static_cast<int>(std::lround(1920 * scale)));
    if (options.headless) {
        // Deterministic pixels: the dummy driver and the software renderer (an environment
        // variable still overrides the hint).
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Display: SDL video does not start: ") + SDL_GetError());
        return false;
    }
    if (options.headless) {
        d.surface = SDL_CreateRGBSurfaceWithFormat(0, fw, fh, 32, SDL_PIXELFORMAT_RGBA32);
        d.renderer = d.surface ? SDL_CreateSoftwareRenderer(d.surface) : nullptr;
        d.frame = {0, 0, fw, fh};
        Screen::SetSize(fw, fh);
    } else {
        d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, fw, fh,
                                    SDL_WINDOW_RESIZABLE);
        if (d.window) {
            d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
            // Without hardware acceleration the window still works through the software renderer.
            if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    // `active` is not set yet, so Shutdown would return at once; whatever was created has to be
    // undone here.
    if (!d.renderer) {
        Log::Error(std::string("Display: no renderer: ") + SDL_GetError());
        if (d.surface) SDL_FreeSurface(d.surface);
        if (d.window) SDL_DestroyWindow(d.window);
        d.surface = nullptr;
        d.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    detail::RenderDevice::Set(d.renderer);
    d.active = true;
    UpdateLetterbox();
    SDL_StopTextInput();  // input fields start it while focused
    Application::SetHeadless(options.headless);
    if (!options.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        if (ec) Log::Error("Display: cannot create the screenshot folder \"" + options.screenshotDir + "\": " + ec.message());
    }
    d.drawHook = Engine::AddHook(Engine::Phase::Draw, DrawHook, true);
    d.shots = 0;
    d.drawn = 0;
    Log::Info(std::string("Display: ") + (options.headless ? "headless " : "window ") + std::to_string(d.frame.w) +
              " x " + std::to_string(d.frame.h));
    return true;
}

void Display::Shutdown() {
    auto& d = D();
    if (!d.active) return;
    // This must come first: the capture needs an active display and a living renderer.
    if (!d.opt.screenshotDir.empty()) SaveScreenshot(d.opt.screenshotDir + "/last.png");
    Engine::RemoveHook(d.drawHook);
    d.drawHook = 0;
    SDL_StopTextInput();
    // Native textures die with the renderer; clearing the device marks every cached copy stale.
    detail::RenderDevice::Set(nullptr);
    // The renderer goes before the surface or window it draws to.
    SDL_DestroyRenderer(d.renderer);
    d.renderer = nullptr;
    if (d.surface) SDL_FreeSurface(d.surface);
    d.surface = nullptr;
    if (d.window) SDL_DestroyWindow(d.window);
    d.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    d.active = false;
    Screen::Reset();
}

bool Display::active() { return D().active; }
// The options outlive Shutdown, so `active` is checked too; a stopped display does not count as
// headless.
bool Display::headless() { return D().active && D().opt.headless; }
const DisplayOptions& Display::options() { return D().opt; }
int Display::screenshotsWritten() { return D().shots; }
int Display::framesDrawn() { return D().drawn; }

// Draws without presenting, so a window shows no new picture until the draw hook runs. It also
// draws headless frames for which no screenshot is due.
bool Display::DrawNow() {
    if (!D().active) return false;
    Render();
    return true;
}

// Renders afresh, so the image shows the present state of the UI and not the last frame drawn.
bool Display::Capture(FrameImage& out) {
    if (!D().active) {
        Log::Error("Display::Capture: no display");
        return false;
    }
    Render();
    return Read(out);
}

bool Display::SaveScreenshot(const std::string& path) {
    FrameImage img;
    if (!Capture(img) || !img.SavePNG(path)) return false;
    ++D().shots;
    return true;
}

// With the frame at (100, 0) and 540 x 960 in size, window point (110, 950) becomes (10, 10).
// Points on the bars are not clamped and fall outside the screen's range.
Vec2 Display::WindowToScreen(Vec2 w) {
    const SDL_Rect& f = D().frame;
    return {w.x - f.x, static_cast<float>(f.h) - (w.y - f.y)};
}

Vec2 Display::ScreenToWindow(Vec2 s) {
    const SDL_Rect& f = D().frame;
    return {s.x + f.x, f.y + static_cast<float>(f.h) - s.y};
}

// Empties SDL's queue in one call. InputPhase runs this before the event system, so the input is
// handled in the same frame.
void Display::PumpEvents() {
    if (!D().active) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(0); break;
            case SDL_WINDOWEVENT:
                // The letter-box is updated at once, so mouse events later in this loop are
                // already converted with the new frame.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit(0);
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateLetterbox();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Every button other than left and right, side buttons included, is reported as 2.
                int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Vec2 p = WindowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                if (e.type == SDL_MOUSEBUTTONDOWN) Input::PushPointerDown(p, button);
                else Input::PushPointerUp(p, button);
                break;
            }
            case SDL_MOUSEMOTION:
                Input::PushPointerMove(WindowToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                break;
            case SDL_MOUSEWHEEL:
                // The wheel's position is taken from Input's pointer; the precise values keep the
                // fractions that touchpads send.
                Input::PushScroll(Input::mousePosition(), {e.wheel.preciseX, e.wheel.preciseY});
                break;
            case SDL_TEXTINPUT: Input::PushText(e.text.text); break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                    // Escape in the window ends the application and is not passed on as a key.
                    case SDLK_ESCAPE: Application::Quit(0); break;
                    case SDLK_BACKSPACE: Input::PushKey(KeyCode::Backspace); break;
                    case SDLK_DELETE: Input::PushKey(KeyCode::Delete); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: Input::PushKey(KeyCode::Return); break;
                    case SDLK_LEFT: Input::PushKey(KeyCode::Left); break;
                    case SDLK_RIGHT: Input::PushKey(KeyCode::Right); break;
                    case SDLK_HOME: Input::PushKey(KeyCode::Home); break;
                    case SDLK_END: Input::PushKey(KeyCode::End); break;
                    case SDLK_TAB: Input::PushKey(KeyCode::Tab); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

}  // namespace engine
