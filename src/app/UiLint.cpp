/*
 * Loads UI templates and scenes one at a time, lets each run for a set number of frames and
 * measures the live object tree for layout and legibility problems. Run picks the targets and
 * gives each a data folder of its own; a Measure object then walks the root canvases twice, first
 * to list what is drawn in drawing order, then to test each object against what was drawn after
 * it. Overlap and contrast come last because they work on the texts that the second walk kept. The
 * findings of all targets collect in one vector, which Run holds against the allow-list to print
 * the report and choose the exit code.
 */
#include "app/UiLint.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "framework/panels/UIMonoBehaviour.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/input/EventHandlers.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/render/Mask.h"
#include "platform/ui/render/RectMask2D.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/widgets/Selectable.h"
#include "platform/ui/widgets/Text.h"
#include "platform/vendor/HouseAds.h"
#include "services/ShowTemplate.h"
#include "services/UIManager.h"

namespace uilint {
namespace {

namespace fs = std::filesystem;
using engine::Rect;
using engine::Vec2;

// Sizes in units of the 1080-wide reference frame.
constexpr float kMinTarget = 120;
// Held against the font size after the transform's scale, so a font of 40 under an extra scale of
// 0.5 counts as 20 and is reported.
constexpr float kMinText = 32;
constexpr float kLargeText = 48;
// Texts of kLargeText units and up need only the second ratio: at 3.2:1 a 48-unit text passes and
// a 47-unit one does not.
constexpr double kContrast = 4.5, kContrastLarge = 3.0;
// Slack for rounding in the layout before two boxes count as overlapping or a text as clipped.
constexpr float kSlack = 2;

// `numbers` is for the reader of the report; the other three fields identify the problem.
struct Finding {
    std::string target, kind, path, numbers;
    // The allow-list is searched with exactly this text. The measured numbers stay out of it, so a
    // text that shrinks from 30 to 28 units keeps its key and stays allowed.
    std::string Key() const { return target + " " + kind + " " + path; }
};

// A text that passed the visibility tests, kept for the overlap and contrast passes. `text` is not
// owned; it is used only until Measure::Run returns, before the engine steps on or shuts down.
struct TextInfo {
    engine::Text* text = nullptr;
    std::string path;
    Rect ink;        // screen pixels
    Rect box;        // screen pixels
    float size = 0;  // units
};

// For the report only. The checks compare the unrounded floats.
std::string Fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", static_cast<double>(v));
    return b;
}

// Sends all four corners through the transform and boxes them, because the min and max corners of
// a rotated rect do not span it. A 10 x 10 square turned by 45 degrees gives a box of about 14 x
// 14.
Rect Bounds(const engine::Transform& t, Rect local) {
    const engine::Affine2 m = t.localToWorld();
    const Vec2 c[4] = {m.Apply(local.min()), m.Apply({local.x, local.y + local.height}), m.Apply(local.max()),
                       m.Apply({local.x + local.width, local.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Boxes that do not meet give a zero width or height instead of a negative one, so callers can
// compare sizes directly: spans 0 to 10 and 15 to 25 give 10 - 15, clamped to 0.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Union(Rect a, Rect b) {
    // A first box without any size means nothing has been collected yet. HitArea starts from such
    // a rect, whose position would otherwise be pulled into the union.
    if (a.width <= 0 && a.height <= 0) return b;
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Builds the path from the leaf upwards, as in "Canvas/Panel/Title". Siblings of the same name get
// the same path, so their findings share one allow-list key.
std::string PathOf(const engine::GameObject* go) {
    std::string p = go->name();
    for (const engine::GameObject* up = go->parent(); up; up = up->parent()) p = up->name() + "/" + p;
    return p;
}

// What of `r` (screen pixels) the masks above `go` and the frame let through.
Rect Shown(const engine::GameObject* go, Rect r, Rect screen) {
    // Starts at the parent, so a mask on `go` itself does not cut it. Nested masks each narrow the
    // rect further, and a result without width or height means that nothing shows.
    for (const engine::GameObject* up = go->parent(); up; up = up->parent())
        if (up->GetComponent<engine::Mask>() || up->GetComponent<engine::RectMask2D>())
            r = Intersect(r, Bounds(up->transform(), up->transform().rect()));
    return Intersect(r, screen);
}

// A scroll view's viewport cuts its rows at the edge on purpose.
bool IsScrollViewport(const engine::GameObject* go) {
    return go->GetComponent<engine::ScrollRect>() || (go->parent() && go->parent()->GetComponent<engine::ScrollRect>());
}

// An alpha of 5 % or less counts as not drawn, which keeps invisible touch catchers out of the
// drawn list.
bool Visible(const engine::Graphic& g) { return g.isActiveAndEnabled() && g.drawColor().a > 0.05f; }

std::string Trimmed(std::string s) {
    // In a blank string the search gives npos, so this erases everything. The next line then also
    // gets npos, and npos + 1 wraps to 0, a valid position in the empty string.
    s.erase(0, s.find_first_not_of(" \t\n\r"));
    s.erase(s.find_last_not_of(" \t\n\r") + 1);
    return s;
}

// WCAG relative luminance of an sRGB colour.
double Luminance(double r, double g, double b) {
    // Channels run from 0 to 1 and are made linear before they are weighted: 0.5 becomes about
    // 0.21, so a mid grey has about a fifth of white's luminance.
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// The order of the arguments does not matter. White and black give 1.05 / 0.05 = 21, equal
// luminances give 1, and the 0.05 keeps black from causing a division by zero.
double Ratio(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// Depth first, a parent before its children and siblings in list order, which Measure takes as the
// drawing order. An inactive object ends its whole branch.
void Walk(engine::GameObject* go, const std::function<void(engine::GameObject*)>& fn) {
    if (!go->activeInHierarchy()) return;
    fn(go);
    for (const auto& c : go->children()) Walk(c.get(), fn);
}

// Measures what is on screen when Run is called and appends to the caller's vector. An instance
// serves one target once, because its lists and counters are filled along the way and not reset.
class Measure {
public:
    Measure(std::string target, std::vector<Finding>& out) : target_(std::move(target)), out_(out) {
        // Pixels per reference unit, taken from the width alone. A frame 540 pixels wide gives
        // 0.5, so a button of 60 pixels measures 120 units.
        scale_ = static_cast<float>(engine::Screen::width()) / 1080.0f;
        screen_ = {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    }

    void Run() {
        engine::Canvas::UpdateCanvases();
        // Comes before the walks because Visit tests graphics against the banner's rect.
        FindBanner();
        std::vector<engine::GameObject*> roots;
        // The banner's own canvas is left out, or its graphics would be reported as lying under
        // the banner.
        for (engine::Canvas* c : engine::Canvas::RootCanvases())
            if (c->gameObject()->name() != "HouseAdsBanner") roots.push_back(c->gameObject());
        // First what is drawn, in drawing order, then each object measured against what lies on it.
        for (engine::GameObject* r : roots) Walk(r, [this](engine::GameObject* go) { Layer(go); });
        // Needs the complete drawn_ list: an object can be covered by something from a canvas
        // later in the list.
        for (engine::GameObject* r : roots) Walk(r, [this](engine::GameObject* go) { Visit(go); });
        Overlaps();
        Contrast();
    }

private:
    void Add(const std::string& kind, const std::string& path, const std::string& numbers) {
        out_.push_back({target_, kind, path, numbers});
    }
    // Screen pixels to reference units, the measure of kMinTarget and kSlack. Tests against a bare
    // 1 elsewhere in the class are in pixels.
    float U(float px) const { return px / scale_; }
    std::string RectU(Rect r) const {
        return Fmt(U(r.width)) + "x" + Fmt(U(r.height)) + " at " + Fmt(U(r.x)) + "," + Fmt(U(r.y));
    }

    // Leaves banner_ empty when the strip is missing or inactive, which turns the banner test off
    // for this target.
    void FindBanner() {
        engine::GameObject* root = engine::GameObject::Find("HouseAdsBanner");
        engine::GameObject* strip = root ? root->FindChild("Strip") : nullptr;
        if (strip && strip->activeInHierarchy()) banner_ = Bounds(strip->transform(), strip->transform().rect());
    }

    // One visible graphic. `rect` is already cut by the masks and the frame, so a cover hides no
    // more than what shows of it.
    struct Drawn {
        Rect rect;
        engine::GameObject* go = nullptr;
        bool cover = false;
    };
    // Adds one entry for each visible graphic, so an object can have several. Visit has to count
    // the same way for its indexes into this list to fit.
    void Layer(engine::GameObject* go) {
        for (const auto& comp : go->components()) {
            auto* g = dynamic_cast<engine::Graphic*>(comp.get());
            if (!g || !Visible(*g)) continue;
            const Rect r = Shown(go, Bounds(go->transform(), go->transform().rect()), screen_);
            const float a = g->drawColor().a;
            // A shade of alpha 0.5 becomes a cover when it fills the frame but not when it is the
            // size of a card. The one-pixel allowance admits a rect that rounding left just short.
            const bool fullFrame = r.width >= screen_.width - 1 && r.height >= screen_.height - 1;
            // What hides and blocks what lies under it: an opaque panel, or a modal shade.
            const bool cover = g->raycastTarget && (a >= 0.9f || (fullFrame && a >= 0.3f));
            drawn_.push_back({r, go, cover});
        }
    }
    // Counts `root` as inside itself. Covered relies on this so that neither a button's own face
    // nor its label passes for something hiding the button.
    static bool Inside(const engine::GameObject* go, const engine::GameObject* root) {
        for (; go; go = go->parent())
            if (go == root) return true;
        return false;
    }
    // Allows one pixel on each side, so a panel exactly as large as what it hides still covers it
    // after rounding.
    static bool Contains(Rect outer, Rect r) {
        return r.x >= outer.x - 1 && r.y >= outer.y - 1 && r.x + r.width <= outer.x + outer.width + 1 &&
               r.y + r.height <= outer.y + outer.height + 1;
    }
    // Something drawn after `go` (and not part of it) hides all of `r`: a text behind a panel or
    // under a modal shade is not what the player looks at.
    bool Covered(const engine::GameObject* go, size_t from, Rect r) const {
        // A single cover has to contain the whole of `r`; two panels that each hide one half do
        // not count. Entries before `from` were drawn earlier and lie underneath.
        for (size_t i = from; i < drawn_.size(); ++i)
            if (drawn_[i].cover && !Inside(drawn_[i].go, go) && Contains(drawn_[i].rect, r)) return true;
        return false;
    }

    void Visit(engine::GameObject* go) {
        // Becomes the index in drawn_ of this object's first visible graphic. If 7 graphics came
        // before it and it has 2, seqHere_ is 7 and seq_ moves on to 9. This holds only while
        // Layer and Visit share the same walk and the same visibility test.
        seqHere_ = seq_;
        for (const auto& comp : go->components())
            if (auto* g = dynamic_cast<engine::Graphic*>(comp.get()); g && Visible(*g)) ++seq_;
        for (const auto& comp : go->components()) {
            if (auto* t = dynamic_cast<engine::Text*>(comp.get())) VisitText(*t);
            // A Text is a Graphic as well, so it goes through both tests and can have a finding
            // from each.
            if (auto* g = dynamic_cast<engine::Graphic*>(comp.get()); g && banner_ && Visible(*g)) InBanner(*g);
        }
        VisitTappable(go);
    }

    void VisitText(engine::Text& t) {
        if (!Visible(t) || Trimmed(t.plainText()).empty()) return;
        const engine::Text::Extent e = t.DrawnExtent();
        if (e.shownLines == 0) return;
        TextInfo info;
        info.text = &t;
        info.path = PathOf(t.gameObject());
        info.ink = Bounds(t.transform(), e.ink);
        info.box = Bounds(t.transform(), t.transform().rect());
        // The length of a transformed unit vector is the number of pixels per local unit. With
        // font size 40, a length of 0.5 and scale_ 0.5, the size comes out as 40 units.
        const Vec2 up = t.transform().localToWorld().ApplyVector({0, 1});
        info.size = static_cast<float>(t.fontSize) * up.magnitude() / scale_;
        if (info.ink.width <= 0 || info.ink.height <= 0) return;
        // Scrolled out of its view or off the frame: not seen, nothing to measure.
        const Rect seen = Shown(t.gameObject(), info.ink, screen_);
        if (seen.width < 1 || seen.height < 1 || Covered(t.gameObject(), seqHere_, seen)) return;
        // Kept for Overlaps and Contrast whether or not the checks below find anything.
        texts_.push_back(info);

        // Half a unit of tolerance: 31.6 passes, 31.4 is reported.
        if (info.size < kMinText - 0.5f) Add("small-text", info.path, "size " + Fmt(info.size) + " < " + Fmt(kMinText));
        if (e.shownLines < e.totalLines)
            Add("clip-box", info.path, std::to_string(e.shownLines) + " of " + std::to_string(e.totalLines) +
                                           " lines fit the box " + RectU(info.box));
        // How far the ink sticks out on the worse side, negative when it lies inside. A box from
        // 100 to 300 with ink from 90 to 305 gives max(10, 5) = 10.
        const float outW = std::max(info.box.x - info.ink.x, info.ink.x + info.ink.width - info.box.x - info.box.width);
        const float outH = std::max(info.box.y - info.ink.y, info.ink.y + info.ink.height - info.box.y - info.box.height);
        if (U(outW) > kSlack || U(outH) > kSlack)
            Add("clip-box", info.path, "text " + RectU(info.ink) + " runs " + Fmt(U(std::max(0.0f, outW))) + " wide, " +
                                           Fmt(U(std::max(0.0f, outH))) + " high out of its box " + RectU(info.box));
        // Clipped where it is cut: a mask above it, or the frame's edge.
        for (engine::GameObject* up2 = t.gameObject()->parent(); up2; up2 = up2->parent()) {
            // The loop passes over plain parents and ends at the nearest mask, so masks further up
            // are not judged here. If that mask is a scroll view's viewport, the cut is expected
            // and goes unreported.
            if (!up2->GetComponent<engine::Mask>() && !up2->GetComponent<engine::RectMask2D>()) continue;
            const Rect clip = Bounds(up2->transform(), up2->transform().rect());
            const Rect in = Intersect(info.ink, clip);
            if (IsScrollViewport(up2)) break;
            if (U(info.ink.width - in.width) > kSlack || U(info.ink.height - in.height) > kSlack)
                Add("clip-parent", info.path, "text " + RectU(info.ink) + " cut by the mask " + up2->name() + " " + RectU(clip));
            break;
        }
        // A mask, the frame and the parent's graphic all report as clip-parent, so one text can
        // add several findings under one key, and one allow-list entry covers them together.
        const Rect on = Intersect(info.ink, screen_);
        if (U(info.ink.width - on.width) > kSlack || U(info.ink.height - on.height) > kSlack)
            Add("clip-parent", info.path, "text " + RectU(info.ink) + " runs off the frame");
        // Out of the box drawn behind it: a label spilling over its button or card.
        if (engine::GameObject* parent = t.gameObject()->parent()) {
            // Only the direct parent is taken as the background. Without a visible graphic it has
            // no edge that a player could see the text cross.
            const auto* bg = parent->GetComponent<engine::Graphic>();
            if (bg && Visible(*bg) && parent->transform().isRect()) {
                const Rect pr = Bounds(parent->transform(), parent->transform().rect());
                const Rect in = Intersect(info.ink, pr);
                if (pr.width > 0 && pr.height > 0 &&
                    (U(info.ink.width - in.width) > kSlack || U(info.ink.height - in.height) > kSlack))
                    Add("clip-parent", info.path, "text " + RectU(info.ink) + " runs out of " + parent->name() + " " + RectU(pr));
            }
        }
    }

    // A click target's hit area: its own and its children's raycast graphics, up to the next target.
    static bool IsTappable(engine::GameObject* go) {
        for (const auto& comp : go->components()) {
            if (!comp->isActiveAndEnabled()) continue;
            // A Selectable that is not interactable does not reach the click-handler test, so a
            // greyed-out button is no target unless another component on the object takes clicks.
            if (auto* s = dynamic_cast<engine::Selectable*>(comp.get())) {
                if (s->interactable) return true;
            } else if (dynamic_cast<engine::IPointerClickHandler*>(comp.get())) {
                return true;
            }
        }
        return false;
    }
    static void HitArea(engine::GameObject* go, bool self, Rect& area) {
        // A nested target is measured by itself, so its branch is left out. `self` lets the
        // starting object past that test; being tappable too, it would otherwise end the search at
        // once.
        if (!go->activeInHierarchy() || (!self && IsTappable(go))) return;
        // Alpha plays no part here, unlike in Layer: a fully transparent raycast target still
        // enlarges the touch area.
        for (const auto& comp : go->components())
            if (auto* g = dynamic_cast<engine::Graphic*>(comp.get()); g && g->isActiveAndEnabled() && g->raycastTarget)
                area = Union(area, Bounds(go->transform(), go->transform().rect()));
        for (const auto& c : go->children()) HitArea(c.get(), false, area);
    }
    void VisitTappable(engine::GameObject* go) {
        if (!IsTappable(go)) return;
        Rect area;
        HitArea(go, true, area);
        if (area.width <= 0 || area.height <= 0) return;  // nothing to hit: not a target
        const Rect seen = Shown(go, area, screen_);
        if (seen.width < 1 || seen.height < 1 || Covered(go, seqHere_, seen)) return;
        // Measures the whole hit area, not the part the masks let through, so a row half scrolled
        // away is not called small. One short side is enough: 300 x 80 is reported.
        if (U(area.width) < kMinTarget - 0.5f || U(area.height) < kMinTarget - 0.5f)
            Add("small-target", PathOf(go), "hit area " + Fmt(U(area.width)) + "x" + Fmt(U(area.height)) + " < " +
                                                Fmt(kMinTarget) + "x" + Fmt(kMinTarget));
    }

    void InBanner(const engine::Graphic& g) {
        const Rect r = Bounds(g.transform(), g.transform().rect());
        // Backgrounds and shades that fill the frame lie under everything, the banner included.
        if (r.x <= screen_.x + 1 && r.y <= screen_.y + 1 && r.x + r.width >= screen_.width - 1 &&
            r.y + r.height >= screen_.height - 1)
            return;
        const Rect seen = Shown(g.gameObject(), r, screen_);
        if (Covered(g.gameObject(), seqHere_, seen)) return;
        // Works on the part that shows, so list rows cut off by a mask above the banner are not
        // reported.
        const Rect in = Intersect(seen, *banner_);
        if (U(in.width) > kSlack && U(in.height) > kSlack)
            Add("under-banner", PathOf(g.gameObject()), RectU(in) + " inside the banner " + RectU(*banner_));
    }

    // Takes each pair once and compares ink, not layout boxes, so two boxes that share only empty
    // margins pass.
    void Overlaps() {
        for (size_t i = 0; i < texts_.size(); ++i)
            for (size_t j = i + 1; j < texts_.size(); ++j) {
                const Rect in = Intersect(texts_[i].ink, texts_[j].ink);
                if (U(in.width) <= kSlack || U(in.height) <= kSlack) continue;
                std::string a = texts_[i].path, b = texts_[j].path;
                // Alphabetical order makes the key independent of which of the two texts is drawn
                // first.
                if (b < a) std::swap(a, b);
                Add("overlap", a + " & " + b, "overlap " + Fmt(U(in.width)) + "x" + Fmt(U(in.height)));
            }
    }

    // Text colour against the frame drawn without any text, under each text's own line boxes; the
    // ratio reported is the one 90 % of those pixels reach.
    void Contrast() {
        if (texts_.empty()) return;
        // All kept texts turn transparent together, so a single capture serves as the backdrop for
        // each of them.
        std::vector<std::pair<engine::Graphic*, engine::Color>> tints;
        for (const TextInfo& t : texts_) {
            tints.emplace_back(t.text, t.text->tint());
            engine::Color c = t.text->tint();
            c.a = 0;
            t.text->SetTint(c);
        }
        engine::FrameImage frame;
        const bool ok = engine::Display::Capture(frame);
        // Restored before `ok` is looked at, so a failed capture leaves no text invisible. The
        // played run goes on with the same screen, and the loop below reads the texts' colours
        // again.
        for (auto& [g, c] : tints) g->SetTint(c);
        if (!ok) {
            Add("contrast", "(frame)", "no frame could be drawn");
            return;
        }
        for (const TextInfo& t : texts_) {
            const Rect r = Intersect(t.ink, screen_);
            if (r.width < 1 || r.height < 1) continue;
            const engine::Color fg = t.text->drawColor();
            std::vector<double> ratios;
            // Takes about 24 samples along the shorter side. Ink of 480 x 96 pixels is read at
            // every 4th pixel, 120 x 24 = 2880 samples; below 48 pixels each one is read.
            const int step = std::max(1, static_cast<int>(std::min(r.width, r.height) / 24));
            double bgR = 0, bgG = 0, bgB = 0;
            for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); y += step)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); x += step) {
                    const engine::Color bg = frame.At(x, y);
                    // What a glyph's pixel shows: the text colour blended over what lies there.
                    const double a = static_cast<double>(std::clamp(fg.a, 0.0f, 1.0f));
                    // Half-transparent white on black is therefore judged as a mid grey, at about
                    // 5.3:1 instead of 21:1.
                    const double r2 = a * fg.r + (1 - a) * bg.r, g2 = a * fg.g + (1 - a) * bg.g, b2 = a * fg.b + (1 - a) * bg.b;
                    ratios.push_back(Ratio(Luminance(r2, g2, b2), Luminance(bg.r, bg.g, bg.b)));
                    bgR += bg.r;
                    bgG += bg.g;
                    bgB += bg.b;
                }
            if (ratios.empty()) continue;
            std::sort(ratios.begin(), ratios.end());
            // In ascending order, index 20 of 200 samples: the 20 lowest are passed over, so a few
            // bad pixels do not decide. With fewer than ten samples the lowest one counts.
            const double ratio = ratios[ratios.size() / 10];
            const double need = t.size >= kLargeText ? kContrastLarge : kContrast;
            // The tiny addend keeps rounding from failing a ratio that sits exactly on its limit.
            if (ratio + 1e-9 >= need) continue;
            // The background printed is the mean of the samples; over a picture or gradient it can
            // be a colour that occurs nowhere in it.
            const double n = static_cast<double>(ratios.size());
            char b[160];
            std::snprintf(b, sizeof b, "contrast %.2f:1 < %.1f:1 (text #%02X%02X%02X on about #%02X%02X%02X, size %.0f)", ratio,
                          need, Byte(fg.r), Byte(fg.g), Byte(fg.b), Byte(bgR / n), Byte(bgG / n), Byte(bgB / n),
                          static_cast<double>(t.size));
            Add("contrast", t.path, b);
        }
    }
    // Clamping first keeps the hex at two digits: 1.2 gives FF instead of 132.
    static unsigned Byte(double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

    std::string target_;
    // Refers to the caller's vector, which has to outlive this object.
    std::vector<Finding>& out_;
    float scale_ = 1;
    Rect screen_;
    std::optional<Rect> banner_;
    std::vector<Drawn> drawn_;
    size_t seq_ = 0, seqHere_ = 0;
    std::vector<TextInfo> texts_;
};

// Templates open with their root's name; sprite, atlas and material files beside them do not.
bool IsTemplateFile(const fs::path& file) {
    // Reads no more than eight non-space characters, enough for the seven compared, so large atlas
    // files cost little. Skipping spaces lets an indented file match; an empty or unreadable one
    // counts as no template.
    std::ifstream in(file);
    std::string head;
    for (char ch; head.size() < 8 && in.get(ch);)
        if (!std::isspace(static_cast<unsigned char>(ch))) head += ch;
    return head.rfind("{\"name\"", 0) == 0;
}

// Every template (resource path) and scene under the asset roots, first root first.
void Discover(std::vector<std::string>& templates, std::vector<std::string>& scenes) {
    // Serves both lists: the prefixes T and S keep a template and a scene of the same name apart.
    // A name found under two roots is listed once.
    std::set<std::string> seen;
    for (const std::string& root : engine::Application::assetRoots()) {
        std::error_code ec;
        const fs::path res = fs::path(root) / "Resources";
        if (fs::is_directory(res, ec))
            for (auto it = fs::recursive_directory_iterator(res, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                if (!it->is_regular_file() || it->path().extension() != ".json" || !IsTemplateFile(it->path())) continue;
                // Resources/Prefabs/WinPanel.json becomes Prefabs/WinPanel, the form in which
                // templates are named on the command line and shown.
                std::string rel = fs::relative(it->path(), res, ec).replace_extension().generic_string();
                if (seen.insert("T" + rel).second) templates.push_back(rel);
            }
        const fs::path sc = fs::path(root) / "Scenes";
        if (fs::is_directory(sc, ec))
            for (const auto& e : fs::directory_iterator(sc, ec)) {
                if (!e.is_regular_file() || e.path().extension() != ".json") continue;
                std::string name = e.path().stem().string();
                if (seen.insert("S" + name).second) scenes.push_back(name);
            }
    }
    // Directory iteration has no fixed order; sorting keeps reports comparable between runs.
    std::sort(templates.begin(), templates.end());
    std::sort(scenes.begin(), scenes.end());
}

// "target kind path -- reason" per line; '#' starts a comment line.
bool ReadAllowList(const std::string& file, std::map<std::string, std::string>& allowed) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "ui-lint: cannot read the allow-list " << file << "\n";
        return false;
    }
    std::string line;
    int n = 0;
    // Reading goes on after a bad line, so one run names all entries that lack a reason. The
    // result is still false, and Run then stops with 2.
    bool ok = true;
    while (std::getline(in, line)) {
        ++n;
        if (Trimmed(line).empty() || Trimmed(line)[0] == '#') continue;
        const size_t sep = line.find(" -- ");
        // The 4 is the length of " -- ". A line without the separator is treated like one with an
        // empty reason.
        const std::string reason = sep == std::string::npos ? "" : Trimmed(line.substr(sep + 4));
        if (reason.empty()) {
            std::cerr << file << ":" << n << ": an exception needs its reason after \" -- \"\n";
            ok = false;
            continue;
        }
        // The trimmed left part has to equal Finding::Key() character for character. If a key is
        // repeated, the last reason stands.
        allowed[Trimmed(line.substr(0, sep))] = reason;
    }
    return ok;
}

// The screen a player sees: the scene, the panels open on it, a full-screen ad.
std::string ScreenPrint() {
    // Gives a name such as Scene[PanelA,PanelB]. The played run uses it to tell whether the screen
    // has changed and as part of a finding's target.
    std::string s = engine::SceneManager::ActiveSceneName();
    std::string panels;
    for (const auto& p : UIManager::Instance().GetAllPanel()) {
        if (!p || !p->gameObject()->activeInHierarchy()) continue;
        std::string name = p->gameObject()->name();
        // Instances carry this suffix; cutting it off gives the panel's plain name.
        if (size_t c = name.find("(Clone)"); c != std::string::npos) name.erase(c);
        panels += (panels.empty() ? "" : ",") + name;
    }
    if (engine::GameObject* ad = engine::GameObject::Find("HouseAdsFullScreen"); ad && ad->activeInHierarchy())
        panels += (panels.empty() ? "" : ",") + std::string("HouseAdsFullScreen");
    if (!panels.empty()) s += "[" + panels + "]";
    // Spaces separate the parts of a finding's key, so the target must not contain them.
    for (char& ch : s)
        if (ch == ' ') ch = '_';
    return s;
}

// Steps by fixed amounts, whatever the machine's speed: 150 frames are 2.5 s of game time. A quit
// request ends it early.
void Settle(int frames) {
    for (int i = 0; i < frames && !engine::Application::quitRequested(); ++i) engine::Engine::Step(1.0 / 60.0);
}

}  // namespace

int Run(const Options& o) {
    std::vector<std::string> templates, scenes;
    if (o.only.empty()) {
        Discover(templates, scenes);
    } else {
        // A name that is no known scene is tried as a template, and if it cannot be shown it ends
        // up as a "load" finding. "played" is handled further down.
        for (const std::string& name : o.only)
            if (name != "played") (engine::SceneManager::SceneExists(name) ? scenes : templates).push_back(name);
    }
    std::string allowFile = o.allowFile.empty() ? engine::Application::FindAsset("ui-lint-allow.txt") : o.allowFile;
    std::map<std::string, std::string> allowed;
    // Without a list path `allowed` stays empty, and each finding counts as not allowed.
    if (!allowFile.empty() && !ReadAllowList(allowFile, allowed)) return 2;

    std::vector<Finding> findings;
    std::error_code tmpEc;
    std::string base = (fs::temp_directory_path(tmpEc) / "puzzle-ui-lint-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in place, so it needs the string's own
    // buffer.
    if (!mkdtemp(base.data())) {
        std::cerr << "ui-lint: cannot make a folder for the throwaway player data\n";
        return 2;
    }
    int index = 0;
    // Opens the settings in a new folder before any content loads and shuts the engine down at the
    // end, so that one target's saved progress does not carry over into the next.
    auto runOne = [&](const std::string& target, bool scene) {
        // Each target plays as a new player, on data of its own.
        const std::string dir = base + "/" + std::to_string(index++);
        std::error_code ec;
        fs::create_directories(dir, ec);
        engine::Application::SetPersistentDataPath(dir);
        engine::Settings::Open(dir);
        bool shown = true;
        if (scene) {
            engine::SceneManager::LoadScene(target);
        } else {
            shown = ShowTemplateStandalone(target, std::nullopt) != nullptr;
        }
        // After the loading screen the game keeps the bottom banner up on every screen.
        if (target != "PPLoading") {
            engine::vendor::HouseAds::CreateBanner("ui-lint-banner", engine::vendor::HouseBannerPosition::BottomCenter);
            engine::vendor::HouseAds::ShowBanner("ui-lint-banner");
        }
        if (!shown) {
            findings.push_back({target, "load", "(template)", "the template could not be shown"});
        } else {
            Settle(o.settleFrames);
            Measure(target, findings).Run();
        }
        engine::vendor::HouseAds::HideBanner("ui-lint-banner");
        engine::Engine::Shutdown();
    };
    for (const std::string& t : templates) runOne(t, false);
    for (const std::string& s : scenes) runOne(s, true);

    // The self-player's run through one picture: each screen it reaches, once it has stood still
    // for a moment, is measured as "played:<scene>[<panels>]".
    int playedScreens = 0;
    if (o.only.empty() || std::find(o.only.begin(), o.only.end(), "played") != o.only.end()) {
        const std::string dir = base + "/played";
        std::error_code ec;
        fs::create_directories(dir, ec);
        engine::Application::SetPersistentDataPath(dir);
        engine::Settings::Open(dir);
        autoplay::Enable();
        autoplay::SetLevels(1);
        engine::SceneManager::LoadScene("PPLoading");
        std::set<std::string> done;
        std::string last;
        int still = 0;
        for (int64_t f = 0; f < o.playFrames && !engine::Application::quitRequested(); ++f) {
            engine::Engine::Step(1.0 / 60.0);
            const std::string print = ScreenPrint();
            // The first frame of a new screen gives 0, so with playSettleFrames at 20 the measure
            // falls on its 21st unchanged frame. `done` keeps a screen that comes back from being
            // measured again.
            still = print == last ? still + 1 : 0;
            last = print;
            if (still == o.playSettleFrames && done.insert(print).second) {
                ++playedScreens;
                std::cout << "measured played:" << print << "\n";
                Measure("played:" + print, findings).Run();
            }
        }
        // Success means that the game itself quit with code 0. Running into the frame cap or
        // quitting with another code becomes a finding.
        const bool finished = engine::Application::quitRequested() && engine::Application::exitCode() == 0;
        if (!finished)
            findings.push_back({"played", "run", "(self-player)",
                                engine::Application::quitRequested()
                                    ? "stopped with exit code " + std::to_string(engine::Application::exitCode())
                                    : "did not finish a picture in " + std::to_string(o.playFrames) + " frames"});
        engine::Engine::Shutdown();
    }
    fs::remove_all(base, tmpEc);

    std::map<std::string, int> byKind, newByKind;
    std::set<std::string> used;
    // Allowed findings are printed and counted by kind as well, but this counter alone decides
    // between exit codes 0 and 1.
    int fresh = 0;
    for (const Finding& f : findings) {
        auto it = allowed.find(f.Key());
        const bool ok = it != allowed.end();
        ++byKind[f.kind];
        if (ok) used.insert(f.Key());
        else ++fresh, ++newByKind[f.kind];
        std::cout << (ok ? "allowed " : "FINDING ") << f.Key() << ": " << f.numbers << "\n";
    }
    // Entries that matched nothing are listed as a hint and do not change the exit code.
    for (const auto& [key, reason] : allowed)
        if (!used.count(key)) std::cout << "not found (remove from the allow-list): " << key << "\n";
    std::cout << "ui-lint: " << templates.size() << " templates, " << scenes.size() << " scenes, " << playedScreens
              << " screens played, " << findings.size()
              << " findings (";
    bool first = true;
    for (const auto& [kind, n] : byKind) {
        std::cout << (first ? "" : ", ") << kind << " " << n;
        first = false;
    }
    std::cout << "), " << fresh << " not allowed\n";
    return fresh > 0 ? 1 : 0;
}

}  // namespace uilint
