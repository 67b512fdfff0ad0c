#pragma once
// The puzzle board.
#include "framework/scenes/BaseScene.h"

class GameScene : public Vorelle::UniformScene {
};
