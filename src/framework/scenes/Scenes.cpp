// The class-name registry of the program's scenes: the engine scene and its class share the name.
#include "framework/boot/FrameworkLayer.h"
#include "framework/scenes/GameScene.h"
#include "framework/scenes/PPLoading.h"
#include "framework/scenes/PPWidget.h"
#include "framework/scenes/PlayScene.h"
#include "framework/scenes/SceneType.h"
#include "framework/scenes/StartScene.h"

namespace Vorelle {

void RegisterSceneClasses() {
    SceneType::Register(SceneType::Of<PPLoading>());
    SceneType::Register(SceneType::Of<StartScene>());
    SceneType::Register(SceneType::Of<PlayScene>());
    SceneType::Register(SceneType::Of<GameScene>());
    SceneType::Register(SceneType::Of<PPWidget>());
}

}  // namespace Vorelle
