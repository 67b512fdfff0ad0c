// Engine core costs: a durable settings write and one frame with many updating components.
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"

namespace {

std::string MakeTempDir() {
    char buf[] = "/tmp/puzzle-bench-XXXXXX";
    if (!mkdtemp(buf)) return "/tmp";
    return buf;
}

// One autocommitted upsert per call (WAL, synchronous=NORMAL): what every game-state write costs.
void BM_SettingsSetIntDurable(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    std::string dir = MakeTempDir();
    engine::Settings::Open(dir);
    int32_t i = 0;
    for (auto _ : state) engine::Settings::SetInt("curLevel", ++i);
    engine::Settings::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SettingsSetIntDurable)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

class Spinner : public engine::Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

// A whole frame (every phase) with N active objects of one trivially updating component each.
void BM_EngineStepComponents(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    engine::Engine::Shutdown();
    for (int64_t i = 0; i < state.range(0); ++i)
        engine::GameObject::Create("o" + std::to_string(i))->AddComponent<Spinner>();
    engine::Engine::Step(1.0 / 60);  // Starts
    for (auto _ : state) engine::Engine::Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Engine::Shutdown();
}
BENCHMARK(BM_EngineStepComponents)->Arg(1000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

PUZZLE_BENCHMARK_MAIN()
