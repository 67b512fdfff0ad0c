#pragma once
// A scene with a canvas for panel tests, and small panel classes.
#include <any>
#include <memory>
#include <string>

#include "framework/scenes/BaseScene.h"
#include "framework/boot/GameLoader.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "services/UIManager.h"
#include "support/TestEngine.h"

DECLARE_COMPONENT_REGISTRATION(ProbePanel);

namespace svctest {

class PanelScene : public Vorelle::UniformScene {};

// Records its input; closes itself in Init when given "close now".
class ProbePanel : public UIMonoBehaviour {
public:
    std::any initParam;
    int inits = 0;
    void Init(const std::any& param) override {
        UIMonoBehaviour::Init(param);
        initParam = param;
        ++inits;
        if (auto* s = std::any_cast<std::string>(&param); s && *s == "close now") Close();
    }
};

// The current scene "PanelScene" with its task host and a full-screen button ("Behind") on its
// canvas, as a game scene has after its Init.
class PanelFixture {
public:
    PanelFixture() {
        ::RegisterComponent_ProbePanel();
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        behind = engine::GameObject::Create("Behind", canvas);
        auto& t = behind->transform();
        t.SetAnchorMin({0, 0});
        t.SetAnchorMax({1, 1});
        t.SetSizeDelta({0, 0});
        behind->AddComponent<engine::Image>();
        behind->AddComponent<engine::Button>()->onClick.AddListener(engine::Owner::Process(), [this] { ++behindClicks; });
        auto& scenes = Vorelle::SceneController::Instance();
        scenes.AttachScene(Vorelle::SceneType::Of<PanelScene>());
        GameLoader::CreateSceneCoroutineObject();
        scenes.CurScene()->Init();
        engine::Canvas::UpdateCanvases();
    }
    UIManager& ui() { return UIManager::Instance(); }

    // A 600 x 400 panel in the middle of the screen; `cls` is its panel class ("" for none).
    static PanelTemplate Panel(const std::string& cls = "ProbePanel") {
        std::string comps = R"({ "type": "Image", "color": [1, 1, 1, 1] })";
        if (!cls.empty()) comps = R"({ "type": ")" + cls + R"(" }, )" + comps;
        return engine::Template::Parse(
            R"({ "name": "Panel", "rect": { "sizeDelta": [600, 400] }, "components": [ )" + comps + " ] }",
            "test/Panel" + cls);
    }
    // Taps a screen point and runs the frames the tap takes.
    void Tap(testsupport::TestEngine& eng, engine::Vec2 p) {
        engine::ScriptedPointer pointer;
        pointer.Tap(p);
        eng.StepUntil([&] { return pointer.done(); }, 10);
        eng.Step(1);
    }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* behind = nullptr;
    int behindClicks = 0;
    // Outside the centred panel, inside the canvas.
    static constexpr engine::Vec2 kOutside{100, 100};
    static constexpr engine::Vec2 kCentre{540, 960};
};

}  // namespace svctest
