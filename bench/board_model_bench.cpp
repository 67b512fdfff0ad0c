// One drop of a loose piece decided on the plain board model (snap to the nearest home, the join
// check, the home check) beside the same drop through the live board: the controller on its
// pieces, the snap tween and the frames until the board takes input again. And the cost of
// reading the live board into a snapshot, which the autoplay does every frame.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "game/board/BoardModel.h"
#include "game/board/BoardProbe.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "services/GameUtility.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Two spots off the piece's own home, each nearest another cell's home and away from any loose
// neighbour: the drop snaps, joins nothing and fixes nothing, so every drop costs the same.
constexpr GirdCell kPiece{3, 2};
constexpr Vec2 kSpots[] = {{2 * 149.0f + 10, 4 * 149.0f - 12}, {5 * 149.0f - 9, 1 * 149.0f + 14}};

void BM_ModelDrop(benchmark::State& state) {
    BoardModel base = BoardModel::Grid(7, 6, {1042.0f / 7, 893.0f / 6});
    base.ReadProgress(std::string(42, '0'));
    // A few loose pieces and a group elsewhere on the board, as in play.
    for (GirdCell c : {GirdCell{0, 0}, GirdCell{1, 0}, GirdCell{6, 5}, kPiece}) {
        base.SetStatus(c, GirdStatus::GS_Move);
        base.SetPosition(c, base.home(c) + Vec3{0, 300, 0});
    }
    base.SetGroups({{{0, 0}, {1, 0}}});
    size_t i = 0;
    for (auto _ : state) {
        BoardModel m = base;
        m.SetPosition(kPiece, Vec3(kSpots[i++ & 1]));
        const auto delta = m.SnapDelta(kPiece);
        if (delta) m.SetPosition(kPiece, m.position(kPiece) - Vec3(*delta));
        const BoardModel::Cells group = m.GroupOrSelf(kPiece);
        benchmark::DoNotOptimize(m.JoinOne(group));
        const BoardModel::Cells after = m.GroupOrSelf(kPiece);
        if (m.AnyAtHome(after)) benchmark::DoNotOptimize(m.FixAtHome(after));
        benchmark::DoNotOptimize(m.Won());
    }
}
BENCHMARK(BM_ModelDrop)->Unit(benchmark::kMicrosecond);

// The live board of picture 30 (all 42 pieces in the tray), one piece lifted onto the board.
struct LiveBoard {
    GameCtrl* ctrl = nullptr;

    bool Open() {
        engine::Log::SetQuiet(true);
        engine::Engine::Shutdown();
        char tmpl[] = "/tmp/board-model-bench-XXXXXX";
        const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        engine::Application::SetPersistentDataPath(dir);
        engine::Settings::Open(dir);
        GameUtility::SetRandomSource([this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); });
        DataManager::ResetInstance(
            {.random = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); }});
        DataManager& data = DataManager::Instance();
        data.curImageIndex = 30;
        data.GenNewData(30);
        data.HadHelp();
        data.HadSecondHelp();
        engine::SceneManager::LoadScene("GameScene");
        engine::Engine::Step(1.0 / 60);
        ctrl = BoardProbe::FindBoard();
        for (int i = 0; ctrl && i < 600 && !(ctrl->distributed() && Playing()); ++i) engine::Engine::Step(1.0 / 60);
        for (int i = 0; i < 60; ++i) engine::Engine::Step(1.0 / 60);
        if (!ctrl || !Playing()) return false;
        ctrl->drag().ChildToUp(kPiece);
        for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 60);
        return ctrl->Item(kPiece)->status() == GirdStatus::GS_Move;
    }
    static bool Playing() { return DataManager::Instance().gameStatu == GameStaus::GS_Play; }
    ~LiveBoard() {
        engine::Engine::Shutdown();
        DataManager::ResetInstance();
        GameUtility::SetRandomSource({});
    }
    std::mt19937 gen{1};
};

void BM_SceneDrop(benchmark::State& state) {
    LiveBoard board;
    if (!board.Open()) {
        state.SkipWithError("the board did not build");
        return;
    }
    GameCtrl& ctrl = *board.ctrl;
    engine::GameObject* piece = ctrl.Piece(kPiece);
    size_t i = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        piece->transform().SetLocalPosition(Vec3(kSpots[i++ & 1]));
        ctrl.drag().GirdBeginDrag(kPiece);
        ctrl.TakePositions({piece});  // as the piece's drag end does
        ctrl.drag().GirdOnEndDrag(kPiece);
        while (!LiveBoard::Playing()) {
            engine::Engine::Step(1.0 / 60);
            ++frames;
        }
    }
    state.counters["frames/drop"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    if (piece->GetComponent<GirdItem>()->status() != GirdStatus::GS_Move) state.SkipWithError("the piece was fixed");
}
BENCHMARK(BM_SceneDrop)->Unit(benchmark::kMicrosecond);

void BM_ProbeRead(benchmark::State& state) {
    LiveBoard board;
    if (!board.Open()) {
        state.SkipWithError("the board did not build");
        return;
    }
    for (auto _ : state) {
        BoardProbe probe(*board.ctrl);
        benchmark::DoNotOptimize(probe.Links());
    }
}
BENCHMARK(BM_ProbeRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
