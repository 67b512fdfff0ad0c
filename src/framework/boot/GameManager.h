#pragma once
// The persistent component that drives the current scene: each frame it calls CurScene->Update()
// (start new scene objects, update started ones, deliver posted events).
#include "platform/core/Object.h"

namespace Vorelle {
class ISceneController;
}

class GameManager : public engine::Component {
public:
    // The persistent instance; tests false before boot and after teardown.
    static GameManager* Instance() { return m_ins.get(); }

    void Awake() override;
    void Update() override;

private:
    static engine::Ref<GameManager> m_ins;
    Vorelle::ISceneController* m_sceneController = nullptr;
};
