#pragma once
// The picture list scene's own buttons.
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

class PlaySceneCtrl : public engine::Component {
public:
    engine::Ref<engine::Button> SetBtn;

    void Awake() override;
    void OpenSet();
};
