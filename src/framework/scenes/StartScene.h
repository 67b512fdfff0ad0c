#pragma once
// The start menu.
#include "framework/scenes/BaseScene.h"

class StartScene : public Vorelle::UniformScene {
};
