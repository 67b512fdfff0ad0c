#pragma once
// The puzzle board.
#include "framework/BaseScene.h"

class GameScene : public Vorelle::UniformScene {
};
