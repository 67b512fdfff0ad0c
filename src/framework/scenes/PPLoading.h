#pragma once
// The loading screen, the first scene of the build: waits for the cash and ads layer, then loads StartScene.
#include "framework/scenes/BaseScene.h"

class PPLoading : public Vorelle::UniformScene {
public:
    void Init() override { UniformScene::Init(); }
};
