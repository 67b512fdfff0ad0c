#pragma once
// Row / column layout of the active children (those without LayoutElement.ignoreLayout) inside
// the padded rect: children are placed one after another with `spacing`, top to bottom
// (vertical) or left to right (horizontal), and the block is aligned by childAlignment. With
// childControlWidth/Height the group sets the children's sizes to their preferred size
// (LayoutElement, a text's preferred size, a nested group's total), and childForceExpand
// stretches them to fill the cross axis. Children get top-left anchors.
//
// A group re-lays its children only when something it depends on changed (child set, active
// flags, sizes, its own rect, its settings), so a tween may still move a laid-out child.
//
// Template entry: { "type": "VerticalLayoutGroup" | "HorizontalLayoutGroup", "spacing": 0,
//   "padding": [left, right, top, bottom] | n, "childAlignment": "upperLeft" | ... (as Text align),
//   "childControlWidth": false, "childControlHeight": false, "childForceExpandWidth": false,
//   "childForceExpandHeight": false, "reverseArrangement": false }
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Text.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalOrVerticalLayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;
    bool reverseArrangement = false;

    bool isVertical() const { return vertical_; }
    // Total preferred size of the laid-out children plus padding and spacing.
    Vec2 preferredSize();
    // Lays the children out now (also done by every canvas update when something changed).
    void SetLayout();
    // Re-lays at the next canvas update even if nothing seems changed.
    void MarkDirty() { signature_.clear(); }  // an empty signature never matches
    void OnEnable() override { MarkDirty(); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical);

private:
    friend void LayoutPassFor(HorizontalOrVerticalLayoutGroup& g);
    std::vector<double> Signature();
    bool vertical_;
    std::vector<double> signature_;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Per-child layout values: ignore it, or give it a preferred size (< 0 = unset).
//
// Template entry: { "type": "LayoutElement", "ignoreLayout": false, "preferredWidth": -1,
//   "preferredHeight": -1 }
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1, preferredHeight = -1;
};

// Sizes its own rect to the preferred size of its layout group (or of its text).
//
// Template entry: { "type": "ContentSizeFitter", "horizontalFit": "unconstrained" |
//   "preferredSize", "verticalFit": "unconstrained" | "preferredSize" }
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained, verticalFit = FitMode::Unconstrained;
    ContentSizeFitter();
    void Fit();
};

// Preferred size of a layout child in its parent's units.
Vec2 LayoutPreferredSize(GameObject* go);

}  // namespace engine
