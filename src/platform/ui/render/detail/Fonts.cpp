/*
 * Turns a font path, pixel size and bold flag into an open SDL_ttf font and keeps it for later
 * requests. GetFont starts the library if needed, looks in the shared store, then asks ResolveFile
 * for a file and opens it. The store owns the fonts, so callers must not close them, and pointers
 * handed out are dead after CloseAllFonts. The next GetFont then starts afresh.
 */
#include "platform/ui/render/detail/Fonts.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/ui/resources/Resources.h"

namespace engine::detail {

namespace {
struct FontState {
    ~FontState();  // closes what is still open at process exit
    // Keyed by path, clamped size and bold; a null value marks a failure that is not retried until
    // CloseAllFonts.
    std::map<std::tuple<std::string, int, bool>, TTF_Font*> open;
    std::map<std::pair<std::string, bool>, std::string> files;  // resolved file, "" = none
    std::set<std::string> reported;
    bool initialised = false;
};
FontState& FontStore() {
    static FontState s;
    return s;
}

std::string ResolveFile(const std::string& path, bool bold, bool& synthetic) {
    synthetic = false;
    auto key = std::make_pair(path, bold);
    auto it = FontStore().files.find(key);
    std::string file;
    if (it != FontStore().files.end()) {
        file = it->second;
    } else {
        if (bold) {
            std::string b = path;
            if (b.find("-Bold") == std::string::npos) {
                // "Fonts/A.ttf" becomes "Fonts/A-Bold.ttf"; a path without ".ttf" just gets the
                // suffix.
                auto dot = b.rfind(".ttf");
                b = dot == std::string::npos ? b + "-Bold" : b.substr(0, dot) + "-Bold.ttf";
            }
            file = Resources::FindFont(b);
        }
        if (file.empty()) file = Resources::FindFont(path);
        FontStore().files[key] = file;
    }
    // Ending up with the regular file means no bold one was found, so the style is synthesised,
    // unless the path itself already names a bold face.
    if (bold && !file.empty() && file == Resources::FindFont(path) && path.find("-Bold") == std::string::npos)
        synthetic = true;
    return file;
}
}  // namespace

FontState::~FontState() {
    for (auto& [k, f] : open)
        if (f) TTF_CloseFont(f);
    if (initialised) TTF_Quit();
}

TTF_Font* GetFont(const std::string& path, int size, bool bold) {
    auto& s = FontStore();
    if (!s.initialised) {
        if (TTF_Init() != 0) {  // reference-counted by SDL_ttf
            Log::Error(std::string("Text: TTF_Init failed: ") + TTF_GetError());
            return nullptr;
        }
        s.initialised = true;
    }
    // Clamped before the key is built, so sizes 0 and 1 share one open font.
    size = size < 1 ? 1 : (size > 1000 ? 1000 : size);
    auto key = std::make_tuple(path, size, bold);
    if (auto it = s.open.find(key); it != s.open.end()) return it->second;
    bool synthetic = false;
    std::string file = ResolveFile(path, bold, synthetic);
    TTF_Font* f = nullptr;
    if (file.empty()) {
        if (s.reported.insert(path).second) Log::Error("Text: no font file for \"" + path + "\"");
        // Fall back to the default face so text stays readable.
        if (path != "Fonts/DejaVuSans.ttf") return GetFont("Fonts/DejaVuSans.ttf", size, bold);
    } else {
        f = TTF_OpenFont(file.c_str(), size);
        if (!f) {
            if (s.reported.insert(file).second) Log::Error("Text: cannot open font \"" + file + "\": " + TTF_GetError());
        } else if (synthetic) {
            TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        }
    }
    s.open[key] = f;
    return f;
}

void CloseAllFonts() {
    auto& s = FontStore();
    // Fonts have to be closed while SDL_ttf is still running.
    for (auto& [k, f] : s.open)
        if (f) TTF_CloseFont(f);
    s.open.clear();
    s.files.clear();
    s.reported.clear();
    if (s.initialised) TTF_Quit();
    s.initialised = false;
}

}  // namespace engine::detail
