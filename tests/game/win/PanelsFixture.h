#pragma once
// The win and help panels on a scene of their own: a canvas, the task host, a stand-in board on
// the object tagged "GameCtrl", a fresh store, a fake UTC clock, frames of 1/60 s and taps through
// the pointer input and the event system. Panels come from the real templates.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <random>
#include <string>

#include "framework/scenes/BaseScene.h"
#include "framework/boot/GI.h"
#include "framework/boot/GameLoader.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "game/data/DataManager.h"
#include "game/win/PanelBoard.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/resources/Texture.h"
#include "services/GameUtility.h"
#include "framework/ports/IUIManager.h"
#include "services/UIManager.h"
#include "support/PanelTaps.h"
#include "support/FakeCashPort.h"
#include "support/TestEngine.h"

namespace wintest {

class WinTestScene : public Vorelle::UniformScene {};

// Counts what the panels ask of the board.
class FakeBoard : public engine::Component, public IPanelBoard {
public:
    int nextLevels = 0;
    int tips = 0;
    int tipClicks = 0;
    int videoRewards = 0;
    engine::Ref<engine::GameObject> pictureButton;
    void ToNextLevel() override { ++nextLevels; }
    void GenTip() override { ++tips; }
    void GetTipBtnClick() override { ++tipClicks; }
    void VideoAddTipCount() override { ++videoRewards; }
    engine::GameObject* ShowPictureButton() override { return pictureButton.get(); }
    std::optional<PictureTotals> totals;
    std::optional<PictureTotals> Totals() override { return totals; }
};

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override { Begin({}); }

    // Separate from SetUp so a test can add asset roots (test templates) first, or replace them.
    void Begin(std::vector<std::string> extraRoots, std::vector<std::string> onlyRoots = {}) {
        eng.reset();
        testsupport::TestEngine::Options o;
        o.extraAssetRoots = std::move(extraRoots);
        o.assetRoots = std::move(onlyRoots);
        eng = std::make_unique<testsupport::TestEngine>(o);
        cash.Install();
        DataManager::ResetInstance(
            {.random = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); }});

        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        auto& scenes = Vorelle::SceneController::Instance();
        scenes.AttachScene(Vorelle::SceneType::Of<WinTestScene>());
        GameLoader::CreateSceneCoroutineObject();
        scenes.CurScene()->Init();

        boardObject = engine::GameObject::Create("Board");
        boardObject->SetTag(PanelBoard::kTag);
        board = boardObject->AddComponent<FakeBoard>();
        engine::Canvas::UpdateCanvases();
    }

    void TearDown() override { eng.reset(); }

    // A small picture made in code (what the board hands over is a sprite of its picture).
    static engine::SpritePtr Picture() {
        auto texture = std::make_shared<engine::Texture>(104, 89, engine::Color{0.2f, 0.6f, 0.9f, 1});
        return engine::Sprite::Create(texture);
    }

    UIMonoBehaviour* Open(const std::string& path, std::any param = {}, PanelMaskMode mode = PanelMaskMode::Block,
                          UIMonoBehaviour::ClosedCallback callback = nullptr) {
        PanelTemplate t = GameUtility::LoadPrefab(path);
        EXPECT_TRUE(t) << path << "\n" << eng->log().dump();
        if (!t) return nullptr;
        // The test's callback: the test outlives every panel it opens.
        UIMonoBehaviour* panel = UIManager::Instance().Create(engine::Owner::Process(), t, param, mode, std::move(callback));
        engine::Canvas::UpdateCanvases();
        return panel;
    }
    template <class T>
    T* OpenAs(const std::string& path, std::any param = {}, PanelMaskMode mode = PanelMaskMode::Block) {
        T* panel = dynamic_cast<T*>(Open(path, std::move(param), mode));
        EXPECT_NE(panel, nullptr) << path << " does not carry the expected class";
        return panel;
    }

    void Step(int frames = 1) { eng->Step(frames); }
    void Seconds(double s) { eng->Step(static_cast<int>(s * 60 + 0.5)); }
    template <class P>
    bool StepUntil(P predicate, int maxFrames = 900) { return eng->StepUntil(predicate, maxFrames); }

    // A tap at the centre of `go` through the pointer input and the event system.
    void Tap(const engine::GameObject* go) { testsupport::TapOn(*eng, go); }
    void Tap(const engine::Component* c) {
        ASSERT_NE(c, nullptr);
        Tap(c->gameObject());
    }
    void TapAt(engine::Vec2 screen) { testsupport::TapAt(*eng, screen); }

    // The topmost open panel of class T, or null.
    template <class T>
    static T* TopPanel() {
        return testsupport::TopPanel<T>();
    }
    static int OpenCount() { return UIManager::Instance().GetPanelCount(); }

    static DataManager& Data() { return DataManager::Instance(); }
    // Spends every energy point the way play does.
    static void DrainEnergy() {
        while (Data().UsePow()) {
        }
        ASSERT_EQ(Data().CurPow, 0);
    }
    static bool Visible(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

    std::unique_ptr<testsupport::TestEngine> eng;
    // The cash layer as each test sets it (closed, no videos unless a test says otherwise).
    testsupport::FakeCashPort cash;
    std::mt19937 gen{20260314};
    engine::GameObject* canvas = nullptr;
    engine::GameObject* boardObject = nullptr;
    FakeBoard* board = nullptr;
};

}  // namespace wintest
