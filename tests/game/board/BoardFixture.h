#pragma once
// The puzzle board through the real GameScene file and the generated pieces and pictures: a fresh
// store, a fake UTC clock, seeded randomness, frames of 1/60 s, and the player's pointer through
// the event system. Screen pixels equal canvas units (no display: 1080 x 1920 at scale 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/boot/FrameworkSeams.h"
#include "game/board/BoardProbe.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/Gestures.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "services/AudioManager.h"
#include "services/GameUtility.h"
#include "framework/ports/IAudioManager.h"
#include "support/RecordingAudio.h"
#include "support/FakeCashPort.h"
#include "support/TestEngine.h"

namespace boardtest {

// Picture 30 has no pre-placed pieces: all 42 wait in the tray.
inline constexpr int kOpenPicture = 30;

// Records the effect sounds the board asks for.
using SoundLog = testsupport::RecordingAudio;

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { StartEngine(); }
    void TearDown() override { StopEngine(); }

    void StartEngine() {
        eng = std::make_unique<testsupport::TestEngine>();
        ResetServices();
    }
    void StopEngine() {
        eng.reset();
        DataManager::ResetInstance();
        GameUtility::SetRandomSource({});
        FrameworkSeams::InstallAudioManager([] { return AudioManager::Instance(); });
    }
    void ResetServices() {
        GameUtility::SetRandomSource([this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); });
        DataManager::ResetInstance(
            {.random = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); }});
        FrameworkSeams::InstallAudioManager([this]() -> IAudioManager* { return &sounds; });
        cash.Install();
    }
    // The process ends and starts again on the same store.
    void Restart() {
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        ResetServices();
    }

    DataManager& Data() { return DataManager::Instance(); }

    // Opens picture `index` as the picture list would (help already seen), loads the board and
    // runs until it takes input.
    void OpenBoard(int index = 0, const std::string& progress = "") {
        Data().HadHelp();
        Data().HadSecondHelp();
        LoadBoard(index, progress);
        ASSERT_TRUE(ctrl);
        ASSERT_TRUE(StepUntil([&] { return ctrl->distributed() && Playing(); }, 600)) << eng->log().dump();
        Settle();
    }
    // Stores `progress` (when given) for picture `index`, opens it and loads the board scene,
    // one frame in: the board is still being built.
    void LoadBoard(int index, const std::string& progress = "") {
        Data().curImageIndex = index;
        if (!progress.empty()) {
            Data().imagesProgress[static_cast<size_t>(index)] = progress;
            engine::Settings::SetString(DataManager::ImageKey(index), progress);
        }
        Data().GenNewData(index);
        engine::SceneManager::LoadScene("GameScene");
        eng->Step(1);
        ctrl = BoardProbe::FindBoard();
        ASSERT_NE(ctrl, nullptr) << eng->log().dump();
    }
    bool Playing() { return Data().gameStatu == GameStaus::GS_Play; }
    void Step(int frames = 1) { eng->Step(frames); }
    template <class P>
    bool StepUntil(P p, int maxFrames = 600) { return eng->StepUntil(p, maxFrames); }
    // Lets tweens and the tray's spring come to rest.
    void Settle() {
        Step(60);
        engine::Canvas::UpdateCanvases();
    }

    GirdItem* Item(int x, int y) { return ctrl->Item(GirdCell{x, y}); }
    engine::GameObject* Piece(int x, int y) { return ctrl->Piece(GirdCell{x, y}); }
    static engine::Vec2 Screen(const engine::GameObject* go) { return go->transform().position().xy(); }
    // The live board as read now.
    BoardProbe Probe() { return BoardProbe(*ctrl); }
    // Where the home of a cell lies on screen.
    engine::Vec2 HomeOnScreen(GirdCell cell) { return Probe().HomeOnScreen(cell); }
    engine::Vec2 BoardPointOnScreen(engine::Vec2 local) { return Probe().BoardToScreen(local); }
    // Tray pieces from left to right.
    std::vector<GirdItem*> TrayLeftToRight() { return Probe().TrayLeftToRight(); }
    std::vector<GirdItem*> WithStatus(GirdStatus s) { return Probe().With(s); }

    // Scrolls the tray (as a swipe would) so that the slot of `item` sits 300 units from its left end.
    void BringIntoView(GirdItem* item) {
        engine::Transform& content = ctrl->ScrollTransform->transform();
        const float slotX = item->gameObject()->parent()->transform().localPosition().x;
        const float view = ctrl->ScrollTransform->parent()->transform().rect().width;
        const float x = std::clamp(300 - slotX, std::min(0.0f, view - content.rect().width), 0.0f);
        content.SetAnchoredPosition({x, content.anchoredPosition().y});
        Step(2);
        engine::Canvas::UpdateCanvases();
    }
    GirdItem* InTray(GirdCell cell) {
        GirdItem* item = Item(cell.x, cell.y);
        EXPECT_EQ(item->status(), GirdStatus::GS_Scroll);
        BringIntoView(item);
        return item;
    }
    // Canvas units (origin at the screen centre) <-> screen pixels.
    engine::Vec2 CanvasToScreen(engine::Vec2 c) { return Probe().CanvasToScreen(c); }
    engine::Vec2 CanvasPos(GirdItem* item) { return ctrl->drag().GetCanvasPos(item->gameObject()); }
    engine::Vec2 Local(GirdItem* item) { return item->transform().localPosition().xy(); }
    engine::Vec2 Home(GirdItem* item) { return item->home().xy(); }
    // A board-layer point (the picture area's coordinates) on screen.
    engine::Vec2 Board(engine::Vec2 local) { return BoardPointOnScreen(local); }
    int GroupOf(GirdItem* item) { return Probe().board().GroupIndex(item->curPos); }

    // A drag as the player does it: press, pass the drag threshold, then follow `path` (one move
    // per frame each over `frames`), release, and run until the board takes input again.
    void Drag(engine::Vec2 from, const std::vector<engine::Vec2>& path, int frames = 4, bool waitPlay = true) {
        engine::ScriptedPointer p;
        engine::gestures::Drag(p, from, path, {.framesPerSegment = frames});
        ASSERT_TRUE(StepUntil([&] { return p.done(); }, 400));
        if (waitPlay) {
            ASSERT_TRUE(StepUntil([&] { return Playing(); }, 400)) << eng->log().dump();
            Settle();
        }
    }
    // Lifts a tray piece straight up and drops it with its centre at `target` (screen).
    void LiftTo(GirdItem* item, engine::Vec2 target, bool waitPlay = true) {
        const engine::Vec2 from = Screen(item->gameObject());
        Drag(from, {from + engine::Vec2{0, 80}, target}, 4, waitPlay);
    }
    // Moves a board piece (or the group it leads) so that its centre ends at `target`.
    void MoveTo(GirdItem* item, engine::Vec2 target) {
        const engine::Vec2 from = Screen(item->gameObject());
        // The drag starts counting after the threshold: aim the path so that the centre lands on target.
        Drag(from, {target + engine::Vec2{0, 12}}, 6);
    }

    std::unique_ptr<testsupport::TestEngine> eng;
    GameCtrl* ctrl = nullptr;
    SoundLog sounds;
    // Open or closed as each test sets it; reinstalled on every engine start.
    testsupport::FakeCashPort cash;
    std::mt19937 gen{4242};
};

}  // namespace boardtest
