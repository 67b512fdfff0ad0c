#pragma once
// The picture choice.
#include "framework/scenes/BaseScene.h"

class PlayScene : public Vorelle::UniformScene {
};
