/*
 * Keeps a registry of enabled canvases and fits the root ones to the screen. UpdateCanvases asks
 * RootCanvases for the sorted roots, sizes each from its scale factor and then runs the layout
 * pass, which therefore works with the current root sizes. Nested canvases are registered too, but
 * are filtered out when the roots are collected.
 */
#include "platform/ui/render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/render/Screen.h"
#include "platform/ui/render/detail/Layout.h"

namespace engine {

namespace {
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> r;
    return r;
}
uint64_t g_enableCounter = 0;
}  // namespace

Canvas::~Canvas() { Unregister(); }

void Canvas::Unregister() {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; }), r.end());
}

void Canvas::Awake() { transform().SetIsRect(true); }

void Canvas::OnEnable() {
    // Removing first keeps one entry per canvas; the new number puts a re-enabled canvas after
    // others of equal sortOrder.
    Unregister();
    enableOrder_ = ++g_enableCounter;
    Registry().push_back(Ref<Canvas>(this));
    ApplyToTransform();
}

void Canvas::OnDisable() { Unregister(); }
void Canvas::OnDestroy() { Unregister(); }

// Only enabled canvases above count, so a nested canvas becomes a root once those above it are
// disabled.
bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

// Starts from this canvas, so the result is never null; RootCanvasOf starts from null and returns
// it when no enabled canvas is found.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return const_cast<Canvas*>(root);
}

Canvas* Canvas::RootCanvasOf(const GameObject* go) {
    Canvas* root = nullptr;
    for (const GameObject* p = go; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    Vec2 ref = root->referenceResolution;
    float match = root->matchWidthOrHeight;
    if (auto* s = root->GetComponent<CanvasScaler>()) {
        ref = s->referenceResolution;
        match = s->matchWidthOrHeight;
    }
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    if (ref.x <= 0 || ref.y <= 0) return 1;
    match = std::clamp(match, 0.0f, 1.0f);
    float logW = std::log2(sw / ref.x), logH = std::log2(sh / ref.y);
    // The blend is done on logarithms: a width ratio of 2, a height ratio of 1 and match 0.5 give
    // 2^0.5, about 1.41, where a linear blend would give 1.5.
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::ApplyToTransform() {
    if (!isRootCanvas()) return;
    Transform& t = transform();
    float s = scaleFactor();
    t.SetIsRect(true);
    t.SetAnchorMin({0.5f, 0.5f});
    t.SetAnchorMax({0.5f, 0.5f});
    t.SetPivot({0.5f, 0.5f});
    // Size times scale comes back to the screen: 540 x 1200 with a reference width of 1080 and
    // match 0 gives s = 0.5 and a rect of 1080 x 2400.
    t.SetSizeDelta({static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s});
    t.SetLocalRotationZ(0);
    // The parent (if any) is a plain object at the origin; the canvas owns the screen mapping.
    Vec3 ps = gameObject()->parent() ? gameObject()->parent()->transform().lossyScale() : Vec3{1, 1, 1};
    // Dividing by the parent's scale cancels it: s = 1.5 under a parent scale of 3 gives 0.5. A
    // parent scale of 0 is taken as 1 to avoid a division by zero.
    t.SetLocalScale({s / (ps.x == 0 ? 1 : ps.x), s / (ps.y == 0 ? 1 : ps.y), 1});
    t.SetPosition({static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f, 0});
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (auto& c : Registry())
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

void Canvas::UpdateCanvases() {
    for (Canvas* c : RootCanvases()) c->ApplyToTransform();
    detail::RunLayoutPass();
}

namespace detail {
namespace {
LayoutPass g_layoutPass = nullptr;
}  // namespace
void SetLayoutPass(LayoutPass pass) { g_layoutPass = pass; }
// Does nothing until a pass has been set.
void RunLayoutPass() {
    if (g_layoutPass) g_layoutPass();
}
}  // namespace detail

}  // namespace engine
