/*
 * Sizes and places the children of row and column groups in one pass over the objects under the
 * root canvases. Constructing the first group or fitter installs RunLayout as that pass. It visits
 * children before parents, lets an enabled ContentSizeFitter resize its object, then hands an
 * enabled group to LayoutPassFor, which calls SetLayout only when the group's Signature differs
 * from the stored one. Measuring runs through LayoutPreferredSize and preferredSize, which call
 * each other for nested groups.
 */
#include "platform/ui/widgets/LayoutGroup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/detail/Layout.h"

namespace engine {

namespace {
// Only an enabled LayoutElement can take a child out of the layout; a disabled one is treated as
// absent.
bool LaysOut(GameObject* ch) {
    if (!ch->activeSelf() || ch->destroyed() || ch->destroyPending()) return false;
    auto* le = ch->GetComponent<LayoutElement>();
    return !(le && le->enabled() && le->ignoreLayout);
}

std::vector<GameObject*> LayoutChildren(GameObject* go) {
    std::vector<GameObject*> out;
    for (auto& ch : go->children())
        if (LaysOut(ch.get())) out.push_back(ch.get());
    return out;
}

HorizontalOrVerticalLayoutGroup* GroupOf(GameObject* go) {
    auto* g = go->GetComponent<HorizontalOrVerticalLayoutGroup>();
    return g && g->enabled() ? g : nullptr;
}

}  // namespace

// Later sources override earlier ones: the current rect, then an enabled group's total or else an
// enabled text's size, then an enabled LayoutElement. The element overrides each axis separately
// and 0 counts as set, so a 120 x 30 text with preferredWidth 200 and preferredHeight -1 yields
// 200 x 30.
Vec2 LayoutPreferredSize(GameObject* go) {
    Vec2 size = go->transform().rect().size();
    if (auto* g = GroupOf(go)) size = g->preferredSize();
    else if (auto* t = go->GetComponent<Text>(); t && t->enabled()) size = {t->preferredWidth(), t->preferredHeight()};
    if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled()) {
        if (le->preferredWidth >= 0) size.x = le->preferredWidth;
        if (le->preferredHeight >= 0) size.y = le->preferredHeight;
    }
    return size;
}

// Sums sizes along the main axis and takes the largest across it. A column of children 40 and 60
// high with spacing 10 and padding 5 above and below is 40 + 60 + 10 + 10 = 120 high.
Vec2 HorizontalOrVerticalLayoutGroup::preferredSize() {
    auto kids = LayoutChildren(gameObject());
    float main = 0, cross = 0;
    for (GameObject* ch : kids) {
        Vec2 s = (vertical_ ? childControlHeight : childControlWidth) || (vertical_ ? childControlWidth : childControlHeight)
                     ? LayoutPreferredSize(ch)
                     : ch->transform().rect().size();
        Vec2 sc{ch->transform().localScale().x, ch->transform().localScale().y};
        float m = vertical_ ? s.y * sc.y : s.x * sc.x, c = vertical_ ? s.x * sc.x : s.y * sc.y;
        main += m;
        cross = std::max(cross, c);
    }
    // Spacing lies only between children; the size check also keeps the unsigned size() - 1 from
    // wrapping when there are none.
    if (kids.size() > 1) main += spacing * static_cast<float>(kids.size() - 1);
    float padMain = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
    float padCross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
    return vertical_ ? Vec2{cross + padCross, main + padMain} : Vec2{main + padMain, cross + padCross};
}

// Flattens the inputs of the layout into numbers that can be compared with ==. Child positions are
// left out on purpose: a tween that moves a child must not trigger a new layout. Any new setting
// that SetLayout reads belongs here too, or changing it will go unnoticed.
std::vector<double> HorizontalOrVerticalLayoutGroup::Signature() {
    std::vector<double> s;
    Rect r = transform().rect();
    s.insert(s.end(), {r.width, r.height, padding.left, padding.right, padding.top, padding.bottom, spacing,
                       double(static_cast<int>(childAlignment)), double(childControlWidth), double(childControlHeight),
                       double(childForceExpandWidth), double(childForceExpandHeight), double(reverseArrangement)});
    for (auto& ch : gameObject()->children()) {
        GameObject* g = ch.get();
        bool in = LaysOut(g);
        // The sign records whether the child takes part, so id 7 becomes -7 when it is hidden or
        // ignored. Ids are pushed in child order, so reordering siblings changes the signature as
        // well.
        s.push_back(static_cast<double>(g->instanceId()) * (in ? 1 : -1));
        if (!in) continue;
        Vec2 p = LayoutPreferredSize(g);
        Vec2 sd = g->transform().rect().size();
        s.insert(s.end(), {p.x, p.y, sd.x, sd.y});
    }
    return s;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    Rect r = transform().rect();
    auto kids = LayoutChildren(gameObject());
    // Reverses the local list only; the hierarchy order stays as it is.
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    const bool ctrlMain = vertical_ ? childControlHeight : childControlWidth;
    const bool ctrlCross = vertical_ ? childControlWidth : childControlHeight;
    const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    float innerW = r.width - padding.left - padding.right, innerH = r.height - padding.top - padding.bottom;
    float innerMain = vertical_ ? innerH : innerW, innerCross = vertical_ ? innerW : innerH;

    struct Item {
        GameObject* go;
        float main, cross;
    };
    std::vector<Item> items;
    float total = 0;
    for (GameObject* ch : kids) {
        Vec2 pref = (ctrlMain || ctrlCross) ? LayoutPreferredSize(ch) : Vec2{};
        Vec2 cur = ch->transform().rect().size();
        float m = ctrlMain ? (vertical_ ? pref.y : pref.x) : (vertical_ ? cur.y : cur.x);
        // Stretching across the axis needs control of that axis; without it the child keeps its
        // current size.
        float c = ctrlCross ? (expandCross ? innerCross : (vertical_ ? pref.x : pref.y)) : (vertical_ ? cur.x : cur.y);
        items.push_back({ch, m, c});
        total += m;
    }
    if (items.size() > 1) total += spacing * static_cast<float>(items.size() - 1);
    float extra = innerMain - total;
    float grow = 0;
    // Shares leftover space equally. With 300 inside, three children of 60 and spacing 15, total
    // is 210 and each share is 30: controlled children grow to 90, others keep 60 within a slot of
    // 90.
    if (expandMain && extra > 0 && !items.empty()) {
        if (ctrlMain) {
            for (auto& it : items) it.main += extra / static_cast<float>(items.size());
        } else {
            grow = extra / static_cast<float>(items.size());
        }
        // The space has been handed out, so it must not shift the start of the block again below.
        extra = 0;
    }
    // Reads the alignment as row * 3 + column: value 5 gives row 1, column 2, hence factors 0.5
    // vertically and 1 horizontally. Reordering TextAnchor would break this.
    int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    const float rowF = static_cast<float>(row), colF = static_cast<float>(col);
    float alignMain = vertical_ ? rowF * 0.5f : colF * 0.5f;
    float alignCross = vertical_ ? colF * 0.5f : rowF * 0.5f;
    // When the children overflow, extra is negative and the block starts at the leading edge
    // instead of being pushed out before it.
    float pos = std::max(0.0f, extra) * alignMain;
    for (auto& it : items) {
        Transform& t = it.go->transform();
        // Anchors come first because the size and position calls below work relative to them.
        t.SetAnchorMin({0, 1});
        t.SetAnchorMax({0, 1});
        if (ctrlMain) t.SetSizeWithCurrentAnchors(!vertical_, it.main);
        if (ctrlCross) t.SetSizeWithCurrentAnchors(vertical_, it.cross);
        Vec3 sc = t.localScale();
        float mSize = it.main * (vertical_ ? sc.y : sc.x), cSize = it.cross * (vertical_ ? sc.x : sc.y);
        float slot = mSize + grow;
        float mainOff = pos + (slot - mSize) * alignMain;
        float crossOff = (innerCross - cSize) * alignCross;
        Vec2 pv = t.pivot();
        // Offsets from the padded top-left corner; anchored positions are measured from the
        // parent's top-left (the anchors) to the child's pivot.
        float x, y;
        if (vertical_) {
            x = padding.left + crossOff + pv.x * cSize;
            // y grows upwards, so distances down from the top are negated. With top padding 10, no
            // offset, height 40 and pivot 0.5, y is -(10 + 20) = -30.
            y = -(padding.top + mainOff + (1 - pv.y) * mSize);
        } else {
            x = padding.left + mainOff + pv.x * mSize;
            y = -(padding.top + crossOff + (1 - pv.y) * cSize);
        }
        t.SetAnchoredPosition({x, y});
        pos += slot + spacing;
    }
}

void ContentSizeFitter::Fit() {
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
    Vec2 pref;
    if (auto* g = GroupOf(gameObject())) pref = g->preferredSize();
    else if (auto* t = GetComponent<Text>()) {
        if (horizontalFit == FitMode::PreferredSize) pref.x = t->preferredWidth();
        if (verticalFit == FitMode::PreferredSize) {
            // The width is applied before preferredHeight is read, so the text measures its height
            // against the new width.
            if (horizontalFit == FitMode::PreferredSize) transform().SetSizeWithCurrentAnchors(true, pref.x);
            pref.y = t->preferredHeight();
        }
    } else return;
    if (horizontalFit == FitMode::PreferredSize && transform().rect().width != pref.x) transform().SetSizeWithCurrentAnchors(true, pref.x);
    if (verticalFit == FitMode::PreferredSize && transform().rect().height != pref.y) transform().SetSizeWithCurrentAnchors(false, pref.y);
}

// The signature is taken again after SetLayout because the layout may resize children, and the
// earlier one would then mismatch on the next pass. A cleared signature forces a layout, since
// Signature always returns at least its 13 group values.
void LayoutPassFor(HorizontalOrVerticalLayoutGroup& g) {
    std::vector<double> sig = g.Signature();
    if (sig == g.signature_) return;
    g.SetLayout();
    g.signature_ = g.Signature();
}

namespace {
// An inactive object prunes its whole subtree from the pass.
void Visit(GameObject* go, std::vector<GameObject*>& order) {
    if (!go->activeSelf() || go->destroyed()) return;
    for (auto& ch : go->children()) Visit(ch.get(), order);
    order.push_back(go);  // children first
}
void RunLayout() {
    // Only trees under canvases are laid out; post-order puts inner groups before outer ones.
    std::vector<GameObject*> order;
    for (Canvas* c : Canvas::RootCanvases()) Visit(c->gameObject(), order);
    for (GameObject* go : order) {
        bool fitter = false;
        if (auto* f = go->GetComponent<ContentSizeFitter>(); f && f->enabled()) {
            // The fitter runs before the group on the same object, so the group lays out inside
            // the fitted rect.
            f->Fit();
            fitter = true;
        }
        if (auto* g = GroupOf(go)) LayoutPassFor(*g);
        (void)fitter;
    }
}

void EnsureLayoutPass() {
    // A function-local static is initialised once, so later constructors do not install the pass
    // again.
    static const bool installed = [] {
        detail::SetLayoutPass(RunLayout);
        return true;
    }();
    (void)installed;
}
}  // namespace

HorizontalOrVerticalLayoutGroup::HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {
    EnsureLayoutPass();
}

ContentSizeFitter::ContentSizeFitter() { EnsureLayoutPass(); }

}  // namespace engine
