#pragma once
// A text label drawn with a TrueType font (SDL2_ttf).
//
// Layout (line breaks, preferred size) is measured at the font size in layout units and cached
// until the text, font, size, width or spacing changes; glyph runs are rendered once per pixel
// scale and colour of the run and cached as textures, so an unchanged text costs only its draw
// calls per frame. Colour and alpha changes (fades) never re-render.
//
// Rich text (supportRichText): <color=#RRGGBB>...</color> (also #RRGGBBAA) and <b>...</b>; tags
// nest; an unclosed tag runs to the end; any other tag is shown as written. Explicit "\n" breaks
// lines. Wrap breaks at spaces; a word longer than the width stays whole on its own line.
// Vertical truncation drops the lines that do not fit but always keeps the first one.
//
// Template entry: { "type": "Text", "text": "...", "font": "Fonts/DejaVuSans.ttf", "bold": false,
//   "fontSize": 40, "color": [r, g, b, a], "align": "upperLeft" | "upperCenter" | "upperRight" |
//   "middleLeft" | "center" | "middleRight" | "lowerLeft" | "lowerCenter" | "lowerRight",
//   "richText": true, "wrap": true, "verticalOverflow": "truncate" | "overflow",
//   "lineSpacing": 1, "raycastTarget": true }
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/render/Graphic.h"

struct SDL_Texture;

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
public:
    std::string text;
    std::string font = "Fonts/DejaVuSans.ttf";
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;

    ~Text() override;

    // Size the text needs in layout units: widest line without wrapping / height of all lines
    // wrapped at the current rect width.
    float preferredWidth();
    float preferredHeight();
    // Lines after wrapping at the current width (before truncation).
    int lineCount();
    // The text without rich-text tags.
    std::string plainText();
    // Local point just after the last character (where an input caret goes).
    Vec2 EndOfTextLocal();
    // Where the shown lines are drawn (local units, the union of their line boxes) and how many
    // of the laid-out lines are shown; empty for an empty text.
    struct Extent {
        Rect ink;
        int shownLines = 0, totalLines = 0;
    };
    Extent DrawnExtent();

    void Draw(detail::DrawContext& ctx) override;

    // Input-field use: a caret drawn after the last character.
    void SetCaret(bool visible, Color c) { caretVisible_ = visible; caretColor_ = c; }

    struct Run {
        std::string text;
        bool colored = false;  // colour from a tag, else the text colour
        Color color;
        bool bold = false;
        float x = 0, width = 0;  // layout units within the line
    };
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        float lineHeight = 0, ascent = 0;
        float maxWidth = 0;
    };
    // The layout for a wrap width (units; <= 0 means no wrapping).
    const Layout& GetLayout(float wrapWidth);

private:
    struct RunTexture {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    void FreeTextures();
    std::string layoutKey_;
    Layout layout_;
    std::string renderKey_;
    uint64_t renderDevice_ = 0;
    std::vector<std::vector<RunTexture>> textures_;
    bool caretVisible_ = false;
    Color caretColor_;
};

}  // namespace engine
