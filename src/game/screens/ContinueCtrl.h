#pragma once
// A yes/no panel whose answers change nothing.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class ContinueCtrl : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> yesBtn;
    engine::Ref<engine::Button> noBtn;
    engine::Ref<engine::GameObject> GameCtrlObj;

    void Awake() override;
};
