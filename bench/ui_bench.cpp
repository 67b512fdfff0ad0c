// UI costs per frame: drawing 200 images and 50 texts headless, and one frame of layout and
// event dispatch without drawing.
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/widgets/LayoutGroup.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/widgets/Text.h"

using namespace engine;

namespace {

// Both benchmarks take the same path: Setup starts a headless display, Build makes the object
// tree, at least one Engine::Step runs untimed, and Teardown ends engine and display. The first
// then times Display::DrawNow alone on an unchanged scene; the second times Engine::Step with one
// pointer move queued per iteration. Scene only carries plain pointers out of Build and frees
// nothing, so they are for use before Teardown.
struct Scene {
    GameObject* canvas = nullptr;
    ScrollRect* scroll = nullptr;
};

// 200 images (plain, sliced and sprite) and 50 texts on one canvas; the images sit in a
// horizontal scroll view of 8 rows laid out by layout groups.
Scene Build() {
    Scene s;
    s.canvas = GameObject::Create("Canvas");
    s.canvas->AddComponent<Canvas>();
    auto* view = GameObject::Create("View", s.canvas);
    view->transform().SetSizeDelta({1080, 1600});
    view->AddComponent<Image>()->color = {0.9f, 0.92f, 0.95f, 1};
    auto* content = GameObject::Create("Content", view);
    content->transform().SetAnchorMin({0, 0});
    content->transform().SetAnchorMax({0, 1});
    content->transform().SetPivot({0, 0.5f});
    content->transform().SetSizeDelta({3000, 0});
    auto* rows = content->AddComponent<VerticalLayoutGroup>();
    // Eight rows of 180 with seven gaps of 16 add up to 1552, within the view's height of 1600.
    rows->spacing = 16;
    s.scroll = view->AddComponent<ScrollRect>();
    s.scroll->content = content;
    s.scroll->vertical = false;
    s.scroll->inertia = false;
    auto rounded = Resources::LoadSprite("Builtin/RoundedRect");
    auto circle = Resources::LoadSprite("Builtin/Circle");
    // Starts at 1 because the view's own background is an Image too. Seven full rows of 25 bring
    // the count to 176, and the eighth stops after 24 cells, at 200.
    int images = 1;
    for (int r = 0; r < 8 && images < 200; ++r) {
        auto* row = GameObject::Create("Row", content);
        row->transform().SetSizeDelta({3000, 180});
        row->AddComponent<HorizontalLayoutGroup>()->spacing = 12;
        for (int i = 0; i < 25 && images < 200; ++i, ++images) {
            auto* cell = GameObject::Create("Cell", row);
            cell->transform().SetSizeDelta({110, 170});
            auto* img = cell->AddComponent<Image>();
            img->color = {0.2f + 0.03f * static_cast<float>(i), 0.6f, 0.8f, 1};
            // Cells with i % 3 == 0 keep no sprite, so a full row has 9 plain, 8 sliced and 8
            // circle images.
            if (i % 3 == 1) { img->sprite = rounded; img->type = ImageType::Sliced; }
            if (i % 3 == 2) img->sprite = circle;
        }
    }
    for (int i = 0; i < 50; ++i) {
        auto* go = GameObject::Create("Label", s.canvas);
        // Six columns, with i / 6 as an integer row number: label 49 is column 1, row 8, at (-240,
        // -460).
        go->transform().SetAnchoredPosition({-400.0f + 160.0f * static_cast<float>(i % 6), -700.0f + 30.0f * static_cast<float>(i / 6)});
        go->transform().SetSizeDelta({300, 60});
        auto* t = go->AddComponent<Text>();
        t->fontSize = 30;
        t->color = {0.1f, 0.15f, 0.2f, 1};
        t->text = "Label " + std::to_string(i) + " <color=#FF8A01>$1.25</color>";
    }
    return s;
}

void Setup() {
    Log::SetQuiet(true);
    DisplayOptions o;
    o.headless = true;
    o.windowScale = 0.5f;
    Display::Init(o);
}

void Teardown() {
    Engine::Shutdown();
    Display::Shutdown();
}

void BM_DrawFrame200Images50Texts(benchmark::State& state) {
    Setup();
    Build();
    Engine::Step(1.0 / 60);
    Display::DrawNow();  // glyph runs and uploads happen once
    for (auto _ : state) Display::DrawNow();
    Teardown();
}
BENCHMARK(BM_DrawFrame200Images50Texts)->Unit(benchmark::kMillisecond);

void BM_LayoutAndEventsFrameWithoutDrawing(benchmark::State& state) {
    Setup();
    Scene s = Build();
    Engine::Step(1.0 / 60);
    // The press is handled before timing starts and is never released, so each timed move
    // continues one held drag.
    Input::PushPointerDown({270, 480});
    Engine::Step(1.0 / 60);
    float x = 270;
    float dir = -1;
    for (auto _ : state) {
        // A drag across the scroll view: raycast, drag dispatch, scroll, layout check.
        x += 6.0f * dir;
        // From 270 the pointer moves left and turns at 54, the first value below 60. The next step
        // gives exactly 60, which passes the test, so the direction does not flip twice.
        if (x < 60 || x > 480) dir = -dir;
        Input::PushPointerMove({x, 480});
        Engine::Step(1.0 / 60);
    }
    benchmark::DoNotOptimize(s.scroll->normalizedPosition());
    Teardown();
}
BENCHMARK(BM_LayoutAndEventsFrameWithoutDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

PUZZLE_BENCHMARK_MAIN()
