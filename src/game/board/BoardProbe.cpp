/*
 * Answers questions about the running board without changing it. Cell and state lookups go to the
 * controller and its model, screen positions come from the transforms of the live objects. Nothing
 * is cached, so a call made after a move sees the new state. A cell's home passes through the
 * board layer's transform, while canvas points and the scale use the parent of the controller's
 * object.
 */
#include "game/board/BoardProbe.h"

#include <iterator>

#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/input/ScriptedPointer.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

BoardProbe::BoardProbe(const GameCtrl& ctrl) : ctrl_(ctrl) {}

const BoardModel& BoardProbe::board() const { return ctrl_.model(); }

GameCtrl* BoardProbe::FindBoard() {
    GameObject* go = GameObject::FindWithTag("GameCtrl");
    return go ? go->GetComponent<GameCtrl>() : nullptr;
}

GirdItem* BoardProbe::Item(GirdCell cell) const { return ctrl_.InGrid(cell) ? ctrl_.Item(cell) : nullptr; }

std::vector<GirdItem*> BoardProbe::With(GirdStatus status) const {
    std::vector<GirdItem*> out;
    const BoardModel& b = board();
    // A cell whose piece is missing is skipped even when its state matches, so Count can be lower
    // than the number of cells in that state.
    for (int x = 0; x < b.columns(); ++x)
        for (int y = 0; y < b.rows(); ++y)
            if (GirdItem* item = Item({x, y}); item && b.status({x, y}) == status) out.push_back(item);
    return out;
}

int BoardProbe::Count(GirdStatus status) const { return static_cast<int>(With(status).size()); }

std::vector<GirdItem*> BoardProbe::TrayLeftToRight() const {
    std::vector<GirdItem*> out;
    const BoardTray& tray = ctrl_.tray();
    // Empty slots add nothing, so positions in the result are not slot numbers.
    for (int k = tray.SlotCount() - 1; k >= 0; --k)
        if (engine::Transform* slot = tray.Slot(k); slot->childCount() > 0)
            if (auto* item = slot->GetChild(0)->gameObject()->GetComponent<GirdItem>()) out.push_back(item);
    return out;
}

int BoardProbe::Links() const {
    int links = 0;
    // Groups of 3 and 2 pieces give 2 + 1 = 3. The cast to int comes before the subtraction, so an
    // empty group gives -1 and then 0 instead of wrapping round.
    for (const auto& g : board().groups()) links += std::max(0, static_cast<int>(g.size()) - 1);
    return links;
}

Vec2 BoardProbe::At(const GirdItem* item) { return engine::ScriptedPointer::ScreenPointOf(item->gameObject()); }

Vec2 BoardProbe::HomeOnScreen(GirdCell cell) const { return BoardToScreen(board().home(cell).xy()); }

Vec2 BoardProbe::BoardToScreen(Vec2 local) const {
    if (!ctrl_.boardLayer()) return {};
    return ctrl_.boardLayer()->transform().TransformPoint(Vec3(local)).xy();
}

Vec2 BoardProbe::CanvasToScreen(Vec2 canvas) const {
    const GameObject* parent = ctrl_.gameObject()->parent();
    return parent ? parent->transform().TransformPoint(Vec3(canvas)).xy() : canvas;
}

float BoardProbe::Scale() const {
    const GameObject* parent = ctrl_.gameObject()->parent();
    if (!parent) return 1;
    const engine::Transform& t = parent->transform();
    // Measuring the distance between two points cancels the canvas's own offset: 100 units that
    // cover 250 pixels give 2.5.
    return Vec3::Distance(t.TransformPoint({0, 100, 0}), t.TransformPoint({0, 0, 0})) / 100.0f;
}

engine::Rect BoardProbe::TrayView() const {
    const GameObject* content = ctrl_.ScrollTransform.get();
    const GameObject* view = content ? content->parent() : nullptr;
    return view ? engine::RectTransformUtility::ScreenBounds(view->transform()) : engine::Rect{};
}

std::optional<Vec2> BoardProbe::Grip(const GirdItem* item) {
    const Vec2 centre = At(item);
    const engine::Rect r = engine::RectTransformUtility::ScreenBounds(item->transform());
    // The centre is tried first, then 15% steps along each axis, then two diagonal points. With
    // bounds 200 wide centred on x = 500 the second try is x = 530.
    static constexpr float kFx[] = {0, 0.15f, -0.15f, 0, 0, 0.25f, -0.25f};
    static constexpr float kFy[] = {0, 0, 0, 0.15f, -0.15f, 0.25f, -0.25f};
    const auto width = static_cast<float>(engine::Screen::width());
    const auto height = static_cast<float>(engine::Screen::height());
    for (size_t i = 0; i < std::size(kFx); ++i) {
        const Vec2 p{centre.x + kFx[i] * r.width, centre.y + kFy[i] * r.height};
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
        // The hit may be a child of the piece, so the walk climbs the parents until it meets the
        // piece or runs out.
        for (GameObject* g = engine::EventSystem::current().Raycast(p); g; g = g->parent())
            if (g == item->gameObject()) return p;
    }
    return std::nullopt;
}
