#pragma once
// Open TrueType fonts by file and pixel size (SDL2_ttf, initialised on first use).
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine::detail {

// The font for a resource font path ("Fonts/DejaVuSans.ttf") at `size` pixels; `bold` picks the
// "-Bold" file beside it, or the synthetic bold style when there is none. Null (logged once per
// path) when no font file can be found.
TTF_Font* GetFont(const std::string& path, int size, bool bold);
void CloseAllFonts();

}  // namespace engine::detail
