// One frame of the framework's main loop: GameManager -> current scene Update over 1,000 started
// scene objects (start pass empty, update pass in slot order, empty event pass).
// Reported as the median of repeated runs.
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/scenes/BaseScene.h"
#include "framework/boot/GameManager.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneObject.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace {

class BenchScene : public Vorelle::BaseScene {};

struct Ticker : Vorelle::SceneObject {
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};

void BM_GameManagerFrame1000Objects(benchmark::State& state) {
    engine::Engine::Shutdown();
    Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<BenchScene>());
    engine::GameObject* go = engine::GameObject::Create("GameManager");
    GameManager* gm = go->AddComponent<GameManager>();

    std::vector<Vorelle::SceneRef<Ticker>> objects;
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) objects.push_back(Vorelle::Create<Ticker>());
    gm->Update();  // starts them all

    for (auto _ : state) gm->Update();

    uint64_t total = 0;
    for (auto& o : objects) total += o->ticks;
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    objects.clear();
    engine::Engine::Shutdown();
}

BENCHMARK(BM_GameManagerFrame1000Objects)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

PUZZLE_BENCHMARK_MAIN()
