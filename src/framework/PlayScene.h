#pragma once
// The picture choice.
#include "framework/BaseScene.h"

class PlayScene : public Vorelle::UniformScene {
};
