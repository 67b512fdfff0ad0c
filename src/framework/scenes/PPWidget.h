#pragma once
// A scene for cash widgets; nothing loads it by name.
#include "framework/scenes/BaseScene.h"

class PPWidget : public Vorelle::UniformScene {
public:
    void Init() override { UniformScene::Init(); }
};
