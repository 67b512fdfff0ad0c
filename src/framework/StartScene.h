#pragma once
// The start menu.
#include "framework/BaseScene.h"

class StartScene : public Vorelle::UniformScene {
};
