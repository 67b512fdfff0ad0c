// The class-name registry of the program's scenes: the engine scene and its class share the name.
#include "framework/FrameworkLayer.h"
#include "framework/GameScene.h"
#include "framework/PPLoading.h"
#include "framework/PPWidget.h"
#include "framework/PlayScene.h"
#include "framework/SceneType.h"
#include "framework/StartScene.h"

namespace Vorelle {

void RegisterSceneClasses() {
    SceneType::Register(SceneType::Of<PPLoading>());
    SceneType::Register(SceneType::Of<StartScene>());
    SceneType::Register(SceneType::Of<PlayScene>());
    SceneType::Register(SceneType::Of<GameScene>());
    SceneType::Register(SceneType::Of<PPWidget>());
}

}  // namespace Vorelle
