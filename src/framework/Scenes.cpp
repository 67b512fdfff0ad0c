// The class-name registry of the program's scenes: the engine scene and its class share the name.
#include "framework/GameScene.h"
#include "framework/PPLoading.h"
#include "framework/PPWidget.h"
#include "framework/PlayScene.h"
#include "framework/SceneType.h"
#include "framework/StartScene.h"

REGISTER_SCENE(PPLoading)
REGISTER_SCENE(StartScene)
REGISTER_SCENE(PlayScene)
REGISTER_SCENE(GameScene)
REGISTER_SCENE(PPWidget)
