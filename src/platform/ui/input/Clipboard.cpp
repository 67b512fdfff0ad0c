#include "platform/ui/input/Clipboard.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/ui/render/Display.h"

namespace engine {
namespace {

std::string& Kept() {
    static std::string text;
    return text;
}

bool HasWindowClipboard() { return Display::active() && !Display::headless() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool Clipboard::SetText(const std::string& text) {
    if (!HasWindowClipboard()) {
        Kept() = text;
        Log::Info("clipboard (headless): " + text);
        return true;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning(std::string("clipboard: could not copy: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::GetText() {
    if (!HasWindowClipboard()) return Kept();
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
}

}  // namespace engine
