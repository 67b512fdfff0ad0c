// Board costs: cutting the 42 piece images of one board, for the first board of a run (shape
// masks made) and for the later ones (masks kept), beside a memcpy of the same output bytes; and
// one frame of board update (without drawing, and drawn offscreen at 1080 x 1920) while a piece is
// dragged over the board with 22 pieces in the tray.
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/boot/FrameworkSeams.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/board/PieceCutter.h"
#include "game/data/DataManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/render/Display.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/resources/Resources.h"
#include "services/GameUtility.h"

namespace {

struct Board {
    std::shared_ptr<engine::Texture> picture;
    std::vector<std::shared_ptr<engine::Texture>> shapes;
    std::vector<engine::Vec2> centres;
    size_t bytes = 0;
};

size_t RgbaBytes(const engine::Texture& t) {
    return static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
}

// False (the benchmark skipped) when the generated content is missing.
bool Ready(const Board& b, benchmark::State& state) {
    if (b.shapes.size() == 42) return true;
    state.SkipWithError("no generated pieces or picture");
    return false;
}

Board LoadBoard() {
    engine::Log::SetQuiet(true);
    Board b;
    b.picture = engine::Resources::LoadTexture("Tu/0");
    engine::GameObject* layer = engine::Instantiate("Prefabs/Jigsaw");
    if (!b.picture || !layer) return b;
    for (int i = 0; i < layer->transform().childCount(); ++i) {
        engine::GameObject* piece = layer->transform().GetChild(i)->gameObject();
        auto* image = piece->GetComponent<engine::Image>();
        if (!image || !image->sprite) continue;
        b.shapes.push_back(image->sprite->texture());
        b.centres.push_back(piece->transform().localPosition().xy());
        b.bytes += RgbaBytes(*image->sprite->texture());
    }
    return b;
}

// Everything GiveObjImage does per board but the texture allocation, for the first board of a
// run: no mask kept yet, so each shape's mask is made on the way.
void BM_CutBoardCold(benchmark::State& state) {
    Board b = LoadBoard();
    if (!Ready(b, state)) return;
    std::vector<std::vector<uint8_t>> out;
    for (auto& s : b.shapes) out.emplace_back(RgbaBytes(*s));
    for (auto _ : state) {
        PieceCutter::ForgetMasks();
        for (size_t i = 0; i < b.shapes.size(); ++i)
            PieceCutter::CutInto(*b.picture, *PieceCutter::CachedMask(b.shapes[i]), b.centres[i], {1042, 893},
                                 out[i].data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(b.bytes) * state.iterations());
    PieceCutter::ForgetMasks();
    engine::Engine::Shutdown();
}
BENCHMARK(BM_CutBoardCold)->Unit(benchmark::kMillisecond);

// The same for every later board: the masks of the same shape textures are kept.
void BM_CutBoardWarm(benchmark::State& state) {
    Board b = LoadBoard();
    if (!Ready(b, state)) return;
    std::vector<std::vector<uint8_t>> out;
    PieceCutter::ForgetMasks();
    for (auto& s : b.shapes) {
        out.emplace_back(RgbaBytes(*s));
        PieceCutter::CachedMask(s);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < b.shapes.size(); ++i)
            PieceCutter::CutInto(*b.picture, *PieceCutter::CachedMask(b.shapes[i]), b.centres[i], {1042, 893},
                                 out[i].data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(b.bytes) * state.iterations());
    PieceCutter::ForgetMasks();
    engine::Engine::Shutdown();
}
BENCHMARK(BM_CutBoardWarm)->Unit(benchmark::kMillisecond);

// The masks alone (the part of the cold cut the later boards skip).
void BM_MakeBoardMasks(benchmark::State& state) {
    Board b = LoadBoard();
    if (!Ready(b, state)) return;
    for (auto _ : state) {
        for (auto& s : b.shapes) benchmark::DoNotOptimize(PieceCutter::MakeMask(*s));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(b.bytes) * state.iterations());
    engine::Engine::Shutdown();
}
BENCHMARK(BM_MakeBoardMasks)->Unit(benchmark::kMillisecond);

// The same output bytes copied from a source of the same size.
void BM_MemcpyBoardBytes(benchmark::State& state) {
    Board b = LoadBoard();
    if (!Ready(b, state)) return;
    std::vector<std::vector<uint8_t>> src, dst;
    for (auto& s : b.shapes) {
        const size_t n = RgbaBytes(*s);
        src.emplace_back(n, uint8_t(7));
        dst.emplace_back(n);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < src.size(); ++i) std::memcpy(dst[i].data(), src[i].data(), src[i].size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(b.bytes) * state.iterations());
    engine::Engine::Shutdown();
}
BENCHMARK(BM_MemcpyBoardBytes)->Unit(benchmark::kMillisecond);

// One frame while a lifted piece follows the pointer over the board; 22 pieces wait in the tray.
// With `draw`, the offscreen backend also draws each frame at the full 1080 x 1920.
void DragFrame(benchmark::State& state, bool draw) {
    engine::Log::SetQuiet(true);
    engine::Engine::Shutdown();
    if (draw) {
        engine::DisplayOptions o;
        o.headless = true;
        o.windowScale = 1.0f;
        if (!engine::Display::Init(o)) {
            state.SkipWithError("no offscreen display");
            return;
        }
    }
    char tmpl[] = "/tmp/board-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    engine::Application::SetPersistentDataPath(dir);
    engine::Settings::Open(dir);
    std::mt19937 gen(1);
    GameUtility::SetRandomSource([&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); });
    DataManager::ResetInstance({.random = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); }});
    DataManager& data = DataManager::Instance();
    data.curImageIndex = 0;
    data.GenNewData(0);
    // One pre-placed piece less: 23 wait in the tray, 22 stay there while one is dragged.
    std::string progress = data.imagesProgress[0];
    progress[progress.find('1')] = '0';
    data.imagesProgress[0] = progress;
    engine::Settings::SetString(DataManager::ImageKey(0), progress);
    data.HadHelp();
    data.HadSecondHelp();
    engine::SceneManager::LoadScene("GameScene");
    engine::Engine::Step(1.0 / 60);
    engine::GameObject* go = engine::GameObject::FindWithTag("GameCtrl");
    GameCtrl* ctrl = go ? go->GetComponent<GameCtrl>() : nullptr;
    for (int i = 0; ctrl && i < 600 && !(ctrl->distributed() && data.gameStatu == GameStaus::GS_Play); ++i)
        engine::Engine::Step(1.0 / 60);
    for (int i = 0; i < 60; ++i) engine::Engine::Step(1.0 / 60);
    if (!ctrl || ctrl->SlotCount() != 23) {
        state.SkipWithError("the board did not build");
        engine::Engine::Shutdown();
        if (draw) engine::Display::Shutdown();
        return;
    }
    // Press the leftmost tray piece and lift it onto the board.
    engine::Transform& tray = ctrl->ScrollTransform->transform();
    engine::GameObject* piece = tray.GetChild(tray.childCount() - 1)->GetChild(0)->gameObject();
    engine::Vec2 p = piece->transform().position().xy();
    engine::Input::PushPointerDown(p);
    engine::Engine::Step(1.0 / 60);
    for (int i = 0; i < 8; ++i) {
        p.y += 20;
        engine::Input::PushPointerMove(p);
        engine::Engine::Step(1.0 / 60);
    }
    for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 60);
    if (draw) engine::Display::DrawNow();  // first uploads happen once
    float t = 0;
    for (auto _ : state) {
        t += 0.05f;
        engine::Input::PushPointerMove({540 + 300 * std::sin(t), 1300 + 150 * std::cos(t)});
        engine::Engine::Step(1.0 / 60);
        if (draw) engine::Display::DrawNow();
    }
    state.counters["tray"] = static_cast<double>(ctrl->SlotCount());
    engine::Input::PushPointerUp(p);
    engine::Engine::Step(1.0 / 60);
    engine::Engine::Shutdown();
    if (draw) engine::Display::Shutdown();
    DataManager::ResetInstance();
    GameUtility::SetRandomSource({});
}

void BM_DragFrame(benchmark::State& state) { DragFrame(state, false); }
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_DragFrameDrawn1080x1920(benchmark::State& state) { DragFrame(state, true); }
BENCHMARK(BM_DragFrameDrawn1080x1920)->Unit(benchmark::kMillisecond);

}  // namespace

PUZZLE_BENCHMARK_MAIN()
