#pragma once
// The one-time hint offer after the very first drop ("Prefabs/GetSecondTip", Block): its only
// way out is the button, which presses the board's hint button.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class GetSecondTip : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/GetSecondTip";

    engine::Ref<engine::Button> tipBtn;
    engine::Ref<engine::GameObject> ctrl;  // the board, tagged "GameCtrl"

    void Awake() override;
    void GetTip();
};
