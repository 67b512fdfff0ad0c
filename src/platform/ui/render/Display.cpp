#include "platform/ui/render/Display.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/render/detail/DisplayBackend.h"
#include "platform/ui/render/detail/Draw.h"
#include "platform/ui/resources/detail/RenderDevice.h"

namespace engine {

namespace {
struct DisplayState {
    bool active = false;
    DisplayOptions opt;
    std::unique_ptr<detail::DisplayBackend> backend;
    int drawHook = 0;
    int shots = 0;
    int drawn = 0;
};
engine::GlobalSlot<std::function<Vec2()>> frameOffsetSlot("display: frame offset");
DisplayState& TheDisplay() {
    static DisplayState d;
    return d;
}

// The frame in output pixels; before Init, the default window's letter-box.
SDL_Rect Frame() {
    auto& d = TheDisplay();
    return d.backend ? d.backend->frame() : SDL_Rect{0, 0, 540, 960};
}

// Clamps first and then rounds to nearest, so 0.5 becomes 127.5 and then 128, and values outside
// 0..1 cannot wrap around.
Uint8 B(float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

void Render() {
    auto& d = TheDisplay();
    if (!d.backend) return;
    Canvas::UpdateCanvases();
    SDL_Renderer* r = d.backend->renderer();
    const SDL_Rect frame = d.backend->frame();
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderSetViewport(r, &frame);
    const Color& c = d.opt.clearColor;
    SDL_SetRenderDrawColor(r, B(c.r), B(c.g), B(c.b), 255);
    SDL_RenderFillRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    if (const auto* frameOffset = frameOffsetSlot.get()) {
        Vec2 off = (*frameOffset)();
        SDL_Rect shifted = frame;
        shifted.x += static_cast<int>(std::lround(off.x));
        shifted.y -= static_cast<int>(std::lround(off.y));
        SDL_RenderSetViewport(r, &shifted);
    }
    {
        detail::DrawContext ctx(r, frame.w, frame.h, d.backend->target());
        detail::DrawCanvases(ctx);
    }
    SDL_RenderFlush(r);
    ++d.drawn;
}

void DrawHook() {
    auto& d = TheDisplay();
    if (!d.active) return;
    int64_t frame = Time::frameCount();
    // The test for a positive interval comes before the modulo and so rules out a division by
    // zero. An interval of 30 takes frames 0, 30, 60 and so on.
    bool shot = !d.opt.screenshotDir.empty() && d.opt.screenshotEvery > 0 && frame % d.opt.screenshotEvery == 0;
    // A backend that draws only captured frames leaves here on the others, so they cost no canvas
    // update and no present.
    if (!d.backend->drawsEveryFrame() && !shot) return;
    Render();
    if (shot) {
        char name[32];
        // Six digits are a minimum: frame 42 becomes frame_000042.png, and even the longest 64-bit
        // number fits the 32 bytes.
        std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(frame));
        FrameImage img;
        // Pixels are read before Present because SDL leaves the back buffer undefined after
        // presenting. The count rises only when both reading and writing succeed.
        if (d.backend->Read(img) && img.SavePNG(d.opt.screenshotDir + "/" + name)) ++d.shots;
    }
    d.backend->Present();
}
}  // namespace

void Display::RegisterFrameOffsetProvider(std::function<Vec2()> provider) {
    frameOffsetSlot.SetFallback(std::move(provider));
}
void Display::SetFrameOffsetProvider(std::function<Vec2()> provider) { frameOffsetSlot.Install(std::move(provider)); }

Color FrameImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    // Rows are stored from the top while y counts from the bottom. In a 3 x 4 image, (1, 0) lies
    // in row 3, at byte (3 * 3 + 1) * 4 = 40.
    const size_t at = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    const uint8_t* p = &rgba[at];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {
void AppendBytes(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

// Encodes into memory first, so an empty image or a failed encoding never reaches WriteFile. The
// caller must supply rgba with width * height * 4 bytes, since the encoder reads that many.
bool FrameImage::SavePNG(const std::string& path) const {
    std::string png;
    if (width > 0 && height > 0) stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba.data(), width * 4);
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (png.empty() || !WriteFile(path, png)) {
        Log::Error("Display: cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

bool Display::Init(const DisplayOptions& options) {
    auto& d = TheDisplay();
    if (d.active) {
        Log::Warning("Display::Init: already running; restarting it");
        Shutdown();
    }
    d.opt = options;
    float scale = std::clamp(options.windowScale, 0.05f, 4.0f);
    int fw = std::max(9, static_cast<int>(std::lround(1080 * scale)));
    int fh = std::max(16, static_cast<int>(std::lround(1920 * scale)));
    std::unique_ptr<detail::DisplayBackend> backend =
        options.headless ? detail::MakeOffscreenBackend() : detail::MakeWindowBackend();
    backend->BeforeVideoInit();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Display: SDL video does not start: ") + SDL_GetError());
        return false;
    }
    if (!backend->Create(options, fw, fh)) {
        Log::Error(std::string("Display: no renderer: ") + SDL_GetError());
        backend.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    d.backend = std::move(backend);
    detail::RenderDevice::Set(d.backend->renderer());
    d.active = true;
    SDL_StopTextInput();  // input fields start it while focused
    Application::SetHeadless(options.headless);
    if (!options.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        if (ec) Log::Error("Display: cannot create the screenshot folder \"" + options.screenshotDir + "\": " + ec.message());
    }
    d.drawHook = Engine::AddHook(Owner::Process(), Engine::Phase::Draw, DrawHook, true);
    d.shots = 0;
    d.drawn = 0;
    const SDL_Rect frame = d.backend->frame();
    Log::Info(std::string("Display: ") + (options.headless ? "headless " : "window ") + std::to_string(frame.w) +
              " x " + std::to_string(frame.h));
    return true;
}

void Display::Shutdown() {
    auto& d = TheDisplay();
    if (!d.active) return;
    // SaveScreenshot needs an active display because it renders a fresh frame, so this must come
    // before any teardown.
    if (!d.opt.screenshotDir.empty()) SaveScreenshot(d.opt.screenshotDir + "/last.png");
    Engine::RemoveHook(d.drawHook);
    d.drawHook = 0;
    SDL_StopTextInput();
    // Native textures die with the renderer; clearing the device marks every cached copy stale.
    detail::RenderDevice::Set(nullptr);
    d.backend.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    d.active = false;
    Screen::Reset();
}

bool Display::active() { return TheDisplay().active; }
bool Display::headless() { return TheDisplay().active && TheDisplay().opt.headless; }
const DisplayOptions& Display::options() { return TheDisplay().opt; }
int Display::screenshotsWritten() { return TheDisplay().shots; }
int Display::framesDrawn() { return TheDisplay().drawn; }

bool Display::DrawNow() {
    if (!TheDisplay().active) return false;
    Render();
    return true;
}

// Renders afresh instead of reading the last presented frame, so framesDrawn grows with each
// successful start of a capture.
bool Display::Capture(FrameImage& out) {
    auto& d = TheDisplay();
    if (!d.active) {
        Log::Error("Display::Capture: no display");
        return false;
    }
    Render();
    return d.backend->Read(out);
}

bool Display::SaveScreenshot(const std::string& path) {
    FrameImage img;
    if (!Capture(img) || !img.SavePNG(path)) return false;
    ++TheDisplay().shots;
    return true;
}

// With the frame at (100, 20) and 540 x 960 in size, window point (110, 30) becomes (10, 950): 10
// right of the frame's left edge and 10 below its top. ScreenToWindow is the exact inverse and
// must change along with it.
Vec2 Display::WindowToScreen(Vec2 w) {
    const SDL_Rect f = Frame();
    return {w.x - static_cast<float>(f.x), static_cast<float>(f.h) - (w.y - static_cast<float>(f.y))};
}

Vec2 Display::ScreenToWindow(Vec2 s) {
    const SDL_Rect f = Frame();
    return {s.x + static_cast<float>(f.x), static_cast<float>(f.y) + static_cast<float>(f.h) - s.y};
}

void Display::OutputResized() {
    auto& d = TheDisplay();
    if (d.active) d.backend->OutputResized();
}

bool Display::ResizeWindow(int w, int h) {
    auto& d = TheDisplay();
    if (!d.active || w <= 0 || h <= 0) return false;
    return d.backend->ResizeWindow(w, h);
}

Rect Display::FrameInOutput() {
    auto& d = TheDisplay();
    if (!d.active) return {};
    const SDL_Rect f = d.backend->frame();
    return {static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.w), static_cast<float>(f.h)};
}

bool Display::SetFullscreen(bool on) {
    auto& d = TheDisplay();
    if (!d.active) return false;
    return d.backend->SetFullscreen(on);
}

bool Display::fullscreen() {
    auto& d = TheDisplay();
    return d.active && d.backend->fullscreen();
}

}  // namespace engine
