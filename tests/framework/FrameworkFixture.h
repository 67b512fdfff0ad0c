#pragma once
// Shared pieces of the framework tests: a probe scene object, a bare scene class, and a fixture
// that runs the five scenes on a fixed frame step. The scene files are skeletons of the game's
// (loader first, then "Canvas") so the framework is tested without the game's content.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/scenes/BaseScene.h"
#include "framework/boot/FrameworkSeams.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneObject.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

namespace fwtest {

// Counts its call-ins and runs optional actions in them.
struct Probe : Vorelle::SceneObject {
    std::function<void(Probe&)> onStart, onUpdate, onDestroy;
    int starts = 0, updates = 0, destroys = 0;
    std::vector<int64_t> updateFrames;
    void Start() override {
        ++starts;
        if (onStart) onStart(*this);
    }
    void Update() override;
    void OnDestroy() override {
        ++destroys;
        if (onDestroy) onDestroy(*this);
    }
};

// A scene class that is not one of the program's (attached directly, no engine scene needed).
class BareScene : public Vorelle::BaseScene {};

inline Vorelle::BaseScene* AttachBare() {
    Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<BareScene>());
    return dynamic_cast<Vorelle::BaseScene*>(Vorelle::SceneController::Instance().CurScene());
}

inline Vorelle::BaseScene* Cur() {
    return dynamic_cast<Vorelle::BaseScene*>(Vorelle::SceneController::Instance().CurScene());
}

// Registers the stand-in "AudioManager" the program's scenes name (the real one is a service).
void RegisterFakeAudioManager();

// Runs the program's scenes. Frames are `dt` long (the engine's first frame advances no time).
class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(std::vector<std::string> extraRoots = {}) : m_extraRoots(std::move(extraRoots)) {}

    void SetUp() override {
        RegisterFakeAudioManager();
        testsupport::TestEngine::Options o;
        o.assetRoots = m_extraRoots;
        o.assetRoots.push_back(testsupport::SourceDir() + "/tests/framework/data");
        eng = std::make_unique<testsupport::TestEngine>(o);
        FrameworkSeams::InstallCanvasHooks([this] { ++initCanvas; }, [this] { ++releaseCanvas; });
    }
    void TearDown() override {
        eng.reset();
        FrameworkSeams::InstallCanvasHooks({}, {});
    }

    // Loads `scene` as the first scene (one frame).
    void Boot(const std::string& scene = "PPLoading") {
        engine::SceneManager::LoadScene(scene);
        eng->Step(1, dt);
    }
    template <class T>
    void Load() {
        GI::SceneCtrl().LoadScene<T>();
        eng->Step(1, dt);
    }
    void Step(int frames = 1) { eng->Step(frames, dt); }

    std::unique_ptr<testsupport::TestEngine> eng;
    double dt = 1.0 / 60.0;
    int initCanvas = 0, releaseCanvas = 0;

private:
    std::vector<std::string> m_extraRoots;
};

}  // namespace fwtest
