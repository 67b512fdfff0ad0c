/*
 * Turns a label's string into styled, positioned runs and draws them from cached textures.
 * GetLayout cuts the string into spans with ParseRich, breaks them into lines and keeps the result
 * in a single cache slot. The size queries, the extent, the caret point and Draw go through that
 * slot, then use Place for the vertical position and LineX for the horizontal one. Draw builds its
 * texture key from layoutKey_, so GetLayout has to run before it. Local y grows upwards, so lines
 * step down from the block's top.
 */
#include "platform/ui/widgets/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/render/detail/Draw.h"
#include "platform/ui/render/detail/Fonts.h"
#include "platform/ui/resources/detail/ColorParse.h"
#include "platform/ui/resources/detail/RenderDevice.h"

namespace engine {

namespace {

struct Span {
    std::string text;
    bool colored = false;
    Color color;
    bool bold = false;
};

// One pass with a stack of colours and a bold depth, so closing a tag restores the enclosing
// style. "a<b>b</b>c" gives three spans, of which only "b" is bold unless boldBase is set. Empty
// spans are not emitted.
std::vector<Span> ParseRich(const std::string& s, bool rich, bool boldBase) {
    std::vector<Span> out;
    std::vector<Color> colors;
    int bold = 0;
    std::string cur;
    // Stamps the pending text with the style in force, so it must run before a tag changes the
    // stack or the depth. Otherwise the text before the tag would take the new style.
    auto flush = [&] {
        if (cur.empty()) return;
        Span sp;
        sp.text = std::move(cur);
        sp.colored = !colors.empty();
        if (sp.colored) sp.color = colors.back();
        sp.bold = boldBase || bold > 0;
        out.push_back(std::move(sp));
        cur.clear();
    };
    for (size_t i = 0; i < s.size();) {
        if (rich && s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                std::string tag = s.substr(i + 1, close - i - 1);
                Color c;
                bool known = true;
                // The prefix test and the colour parse must both succeed. A bad colour value, or a
                // closing tag with nothing open, falls through to the unknown case and stays in
                // the text.
                if (tag.rfind("color=", 0) == 0 && detail::ParseHexColor(tag.substr(6), c)) {
                    flush();
                    colors.push_back(c);
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b" && bold > 0) {
                    flush();
                    --bold;
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Takes a single character, even for the '<' of an unknown tag, so scanning resumes right
        // after it. In "<<b>" the first '<' is kept as text and "<b>" is still recognised.
        cur += s[i++];
    }
    flush();
    return out;
}

// Width in the font's own pixels; a null font, an empty string or a failed measurement counts as
// 0.
float Measure(TTF_Font* f, const std::string& s) {
    if (!f || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

// Clamps before scaling so the cast cannot overflow a byte; 0.5 becomes 127.5 and rounds to 128.
Uint8 B(float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Text::~Text() { FreeTextures(); }

void Text::FreeTextures() {
    // Textures are destroyed only while the device that made them is still the current one; after
    // a change the old handles are just dropped. Clearing renderKey_ makes the next Draw render
    // again.
    if (renderDevice_ == detail::RenderDevice::id() && renderDevice_ != 0)
        for (auto& line : textures_)
            for (auto& rt : line)
                if (rt.tex) SDL_DestroyTexture(rt.tex);
    textures_.clear();
    renderKey_.clear();
}

// Returns a reference to the one cached layout, which the next call with a different key
// overwrites. Do not hold it across calls such as preferredWidth(), which asks for wrap width 0.
const Text::Layout& Text::GetLayout(float wrapWidth) {
    bool boldBase = fontStyle == FontStyle::Bold;
    std::string key = text;
    // Each setting that affects measuring must be part of this key, or a change to it would leave
    // a stale layout. The separators keep neighbouring fields from running together.
    key += '\x1f' + font + '\x1f' + std::to_string(fontSize) + '\x1f' + std::to_string(wrapWidth) + '\x1f' +
           std::to_string(lineSpacing) + (supportRichText ? "R" : "P") + (boldBase ? "B" : "N");
    if (key == layoutKey_) return layout_;
    layoutKey_ = key;
    layout_ = Layout{};
    TTF_Font* regular = detail::GetFont(font, fontSize, boldBase);
    if (!regular) return layout_;
    layout_.lineHeight = static_cast<float>(TTF_FontLineSkip(regular)) * lineSpacing;
    layout_.ascent = static_cast<float>(TTF_FontAscent(regular));
    std::vector<Span> spans = ParseRich(text, supportRichText, boldBase);
    // There is one line from the start, so lines.back() is valid below and an empty text still has
    // the height of one line.
    layout_.lines.emplace_back();
    auto fontFor = [&](bool bold) { return bold ? detail::GetFont(font, fontSize, true) : regular; };
    // Appends a word or a block of spaces to the current line, wrapping first if a word does not
    // fit. With a wrap width of 100, a 60 wide word, a 10 wide space and a 50 wide word reach 120,
    // so the second word moves down and the first line shrinks back to 60. A word on an empty line
    // is not wrapped, however long it is.
    auto addPiece = [&](const Span& sp, const std::string& piece, bool isSpace) {
        Line& line = layout_.lines.back();
        TTF_Font* f = fontFor(sp.bold);
        float w = Measure(f, piece);
        if (!isSpace && wrapWidth > 0 && !line.runs.empty() && line.width + w > wrapWidth + 0.01f) {
            // Trailing spaces of the broken line do not count.
            while (!line.runs.empty()) {
                Run& last = line.runs.back();
                size_t keep = last.text.find_last_not_of(' ');
                if (keep == last.text.size() - 1) break;
                // A run of nothing but spaces is removed and the run before it is checked too,
                // since a style change can split the spaces over several runs.
                if (keep == std::string::npos) {
                    line.width -= last.width;
                    line.runs.pop_back();
                    continue;
                }
                last.text.resize(keep + 1);
                float nw = Measure(fontFor(last.bold), last.text);
                line.width -= last.width - nw;
                last.width = nw;
                break;
            }
            layout_.lines.emplace_back();
        }
        // Fetched again because emplace_back may reallocate the lines and leave the reference
        // `line` dangling.
        Line& cur = layout_.lines.back();
        if (isSpace && cur.runs.empty() && layout_.lines.size() > 1 && wrapWidth > 0) return;  // no leading space after a wrap
        if (!cur.runs.empty()) {
            Run& last = cur.runs.back();
            // Pieces of equal style join into one run, which later becomes one texture. The joined
            // text is measured as a whole because kerning can make it differ from the sum of its
            // parts.
            if (last.colored == sp.colored && last.bold == sp.bold && (!sp.colored || last.color == sp.color)) {
                last.text += piece;
                float nw = Measure(f, last.text);
                cur.width += nw - last.width;
                last.width = nw;
                return;
            }
        }
        Run r;
        r.text = piece;
        r.colored = sp.colored;
        r.color = sp.color;
        r.bold = sp.bold;
        r.x = cur.width;
        r.width = w;
        cur.runs.push_back(std::move(r));
        cur.width += w;
    };
    // Cuts each span into words, blocks of spaces and breaks. Carriage returns are skipped, so
    // "\r\n" makes a single break.
    for (const Span& sp : spans) {
        size_t i = 0;
        while (i < sp.text.size()) {
            char ch = sp.text[i];
            if (ch == '\n') {
                layout_.lines.emplace_back();
                ++i;
            } else if (ch == '\r') {
                ++i;
            } else if (ch == ' ') {
                size_t j = sp.text.find_first_not_of(' ', i);
                if (j == std::string::npos) j = sp.text.size();
                addPiece(sp, sp.text.substr(i, j - i), true);
                i = j;
            } else {
                size_t j = sp.text.find_first_of(" \n\r", i);
                if (j == std::string::npos) j = sp.text.size();
                addPiece(sp, sp.text.substr(i, j - i), false);
                i = j;
            }
        }
    }
    for (auto& line : layout_.lines) {
        // Re-place runs (merging changed widths) and measure without trailing spaces.
        float x = 0;
        for (auto& r : line.runs) {
            r.x = x;
            x += r.width;
        }
        float trailing = 0;
        if (!line.runs.empty()) {
            const Run& last = line.runs.back();
            size_t keep = last.text.find_last_not_of(' ');
            std::string trimmed = keep == std::string::npos ? std::string() : last.text.substr(0, keep + 1);
            // The last run keeps its spaces and only line.width leaves them out, so centred and
            // right-aligned lines are placed by their visible text. If the runs add up to 120 and
            // the last shrinks from 40 to 30 when trimmed, the line width is 110.
            trailing = last.width - Measure(fontFor(last.bold), trimmed);
        }
        line.width = x - trailing;
        layout_.maxWidth = std::max(layout_.maxWidth, line.width);
    }
    return layout_;
}

// Wrap width 0 turns wrapping off, but explicit newlines still split the text, so this is the
// widest of those lines.
float Text::preferredWidth() { return GetLayout(0).maxWidth; }

// Depends on the current rect width when wrapping, so set the width before asking for the height.
float Text::preferredHeight() {
    float w = horizontalOverflow == HorizontalWrapMode::Wrap ? transform().rect().width : 0;
    const Layout& l = GetLayout(w);
    return l.lineHeight * static_cast<float>(l.lines.size());
}

int Text::lineCount() {
    float w = horizontalOverflow == HorizontalWrapMode::Wrap ? transform().rect().width : 0;
    return static_cast<int>(GetLayout(w).lines.size());
}

std::string Text::plainText() {
    std::string out;
    for (auto& sp : ParseRich(text, supportRichText, false)) out += sp.text;
    return out;
}

namespace {
struct Placement {
    float top;  // top of the first line, local units
    int lines;  // lines shown
};
}  // namespace

// Finds how many lines to show and where the block starts. With height 100, line height 30 and
// five lines, truncation shows three; the block is 90 high, and middle alignment puts its top at
// r.y + 50 + 45.
static Placement Place(const Text& t, const Text::Layout& l, Rect r) {
    int n = static_cast<int>(l.lines.size());
    // A layout without a font has no lines and a line height of 0; this test keeps it from the
    // division and from a clamp whose upper bound would be below 1.
    if (t.verticalOverflow == VerticalWrapMode::Truncate && l.lineHeight > 0) {
        // The small tolerance keeps a line that fits exactly when rounding makes the quotient fall
        // just short of a whole number.
        int fit = static_cast<int>(std::floor(r.height / l.lineHeight + 1e-3f));
        n = std::clamp(fit, 1, n);
    }
    float blockH = l.lineHeight * static_cast<float>(n);
    // Relies on the declaration order of TextAnchor, three columns per row: LowerCenter is 7, so
    // its row is 2 and its column in LineX is 1.
    int row = static_cast<int>(t.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height / 2 + blockH / 2 : r.y + blockH;
    return {top, n};
}

static float LineX(const Text& t, const Text::Line& line, Rect r) {
    int col = static_cast<int>(t.alignment) % 3;
    return col == 0 ? r.x : col == 1 ? r.x + (r.width - line.width) / 2 : r.x + r.width - line.width;
}

// Uses the last shown line, not the last laid-out one, so the point stays on visible text under
// truncation. Its y is the middle of that line.
Vec2 Text::EndOfTextLocal() {
    Rect r = transform().rect();
    const Layout& l = GetLayout(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0);
    Placement p = Place(*this, l, r);
    if (l.lines.empty()) return {r.x, r.y};
    const Line& last = l.lines[static_cast<size_t>(p.lines - 1)];
    return {LineX(*this, last, r) + last.width, p.top - l.lineHeight * static_cast<float>(p.lines - 1) - l.lineHeight / 2};
}

Text::Extent Text::DrawnExtent() {
    Extent e;
    Rect r = transform().rect();
    const Layout& l = GetLayout(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0);
    if (l.lines.empty() || l.lineHeight <= 0) return e;
    Placement p = Place(*this, l, r);
    e.totalLines = static_cast<int>(l.lines.size());
    float x0 = 0, x1 = 0;
    for (int i = 0; i < p.lines; ++i) {
        const Line& line = l.lines[static_cast<size_t>(i)];
        if (line.width <= 0) continue;
        float lx = LineX(*this, line, r);
        // Until the loop ends, shownLines counts only lines with visible width, and 0 marks the
        // first one, which initialises x0 and x1.
        if (e.shownLines == 0 || lx < x0) x0 = lx;
        if (e.shownLines == 0 || lx + line.width > x1) x1 = lx + line.width;
        ++e.shownLines;
    }
    if (e.shownLines == 0) return e;
    // Blank lines inside the shown block count from here on, matching the box height, which covers
    // p.lines lines.
    e.shownLines = p.lines;
    float bottom = p.top - l.lineHeight * static_cast<float>(p.lines);
    e.ink = Rect{x0, bottom, x1 - x0, p.top - bottom};
    return e;
}

void Text::Draw(detail::DrawContext& ctx) {
    Rect r = transform().rect();
    const Layout& l = GetLayout(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0);
    if (l.lines.empty() || l.lineHeight <= 0) return;
    Placement p = Place(*this, l, r);
    const Affine2 m = transform().localToWorld();
    Color base = drawColor();
    float scale = pixelScale();
    // Glyphs are rendered at the on-screen size to stay sharp: font size 40 at scale 1.5 gives 60.
    // The layout itself stays in unscaled units.
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    std::string rkey = layoutKey_ + '\x1e' + std::to_string(px);
    if (rkey != renderKey_ || renderDevice_ != detail::RenderDevice::id()) {
        FreeTextures();
        renderKey_ = rkey;
        renderDevice_ = detail::RenderDevice::id();
        textures_.resize(l.lines.size());
        // Renders the truncated lines as well, so a change of height or alignment needs no new
        // textures.
        for (size_t i = 0; i < l.lines.size(); ++i) {
            for (const Run& run : l.lines[i].runs) {
                RunTexture rt;
                TTF_Font* f = detail::GetFont(font, px, run.bold || fontStyle == FontStyle::Bold);
                // Uncoloured runs render white and take the text colour as a modulation, so
                // colour changes and fades never re-render.
                SDL_Color c = run.colored ? SDL_Color{B(run.color.r), B(run.color.g), B(run.color.b), 255}
                                          : SDL_Color{255, 255, 255, 255};
                SDL_Surface* s = f && !run.text.empty() ? TTF_RenderUTF8_Blended(f, run.text.c_str(), c) : nullptr;
                if (s) {
                    rt.tex = SDL_CreateTextureFromSurface(ctx.renderer(), s);
                    rt.w = s->w;
                    rt.h = s->h;
                    if (rt.tex) SDL_SetTextureBlendMode(rt.tex, SDL_BLENDMODE_BLEND);
                    SDL_FreeSurface(s);
                }
                // Pushed even when rendering failed, so that index k means the same run in
                // textures_ and in the layout.
                textures_[i].push_back(rt);
            }
        }
    }
    for (int i = 0; i < p.lines; ++i) {
        const Line& line = l.lines[static_cast<size_t>(i)];
        float lineTop = p.top - l.lineHeight * static_cast<float>(i);
        float x0 = LineX(*this, line, r);
        for (size_t k = 0; k < line.runs.size() && k < textures_[static_cast<size_t>(i)].size(); ++k) {
            const RunTexture& rt = textures_[static_cast<size_t>(i)][k];
            if (!rt.tex) continue;
            const Run& run = line.runs[k];
            // A tagged run has its colour baked into the texture, so it is modulated with white
            // and only the two alphas multiply. Text colour changes therefore leave its hue alone,
            // while fades still apply.
            Color c = run.colored ? Color{1, 1, 1, base.a * run.color.a} : base;
            // Runs keep their measured layout width so spans line up at every pixel scale.
            float w = run.width > 0 ? run.width : static_cast<float>(rt.w) / scale, h = static_cast<float>(rt.h) / scale;
            ctx.Quad(rt.tex, nullptr, Rect{x0 + run.x, lineTop - h, w, h}, m, c);
        }
    }
    // The caret follows the last shown line with a gap of 2 units. It covers the middle 80% of the
    // line height, is at least 2 units wide (2.5 at font size 40) and fades with the tint's alpha.
    if (caretVisible_) {
        const Line& last = l.lines[static_cast<size_t>(p.lines - 1)];
        float lineTop = p.top - l.lineHeight * static_cast<float>(p.lines - 1);
        float x = LineX(*this, last, r) + last.width + 2;
        Color cc = caretColor_;
        cc.a *= tint().a;
        ctx.Fill(Rect{x, lineTop - l.lineHeight * 0.9f, std::max(2.0f, static_cast<float>(fontSize) / 16.0f), l.lineHeight * 0.8f}, m, cc);
    }
}

}  // namespace engine
