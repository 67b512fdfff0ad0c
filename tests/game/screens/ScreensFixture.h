#pragma once
// The game's own screens through the real scene files and templates: a fresh store, a fake UTC
// clock, deterministic randomness, frames of 1/60 s, and taps through the event system.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "framework/boot/GI.h"
#include "game/data/DataManager.h"
#include "platform/core/UtcDateTime.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Privacy.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "framework/ports/IUIManager.h"
#include "framework/panels/UIMonoBehaviour.h"
#include "support/PanelTaps.h"
#include "support/FakeCashPort.h"
#include "support/TestEngine.h"

namespace screenstest {

class ScreensTest : public ::testing::Test {
protected:
    // 2026-03-14T12:00:00Z
    static UtcDateTime Noon() { return *UtcDateTime::FromParts(2026, 3, 14, 12, 0, 0); }

    void SetUp() override {
        testsupport::TestEngine::Options o;
        o.clockStart = Noon().ToTimePoint();
        eng = std::make_unique<testsupport::TestEngine>(o);
        cash.Install();
        ResetGameData();
        // A player who answered the privacy question; the first-start tests forget the answer.
        engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
    }

    void TearDown() override { eng.reset(); }

    void ResetGameData() {
        DataManager::ResetInstance(
            {.random = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); }});
    }

    // Loads `scene` at the next frame and runs two frames (load, then the first Starts).
    void Boot(const std::string& scene) {
        engine::SceneManager::LoadScene(scene);
        Step(2);
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), scene) << eng->log().dump();
    }
    void Step(int frames = 1) { eng->Step(frames); }
    template <class P>
    bool StepUntil(P predicate, int maxFrames = 240) { return eng->StepUntil(predicate, maxFrames); }

    // The process ends and starts again on the same store: every object and service goes.
    void Restart() {
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        DataManager::ResetInstance();
    }

    // A tap at the centre of `go`, through the pointer input and the event system.
    void Tap(const engine::GameObject* go) { testsupport::TapOn(*eng, go); }
    void Tap(const std::string& path) { Tap(Find(path)); }

    static engine::GameObject* Find(const std::string& path) { return engine::GameObject::Find(path); }
    template <class T>
    static T* Get(const std::string& path) {
        engine::GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The topmost open panel of class T, or null.
    template <class T>
    static T* OpenPanel() {
        return testsupport::TopPanel<T>();
    }

    static DataManager& Data() { return DataManager::Instance(); }

    std::unique_ptr<testsupport::TestEngine> eng;
    testsupport::FakeCashPort cash;
    std::mt19937 gen{20260314};
};

}  // namespace screenstest
