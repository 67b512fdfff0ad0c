#pragma once
// The energy panel: a rewarded video refills the energy; without a video the panel stays open.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class AddPowAD : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/AddPowPanel";

    engine::Ref<engine::GameObject> ppkT;  // carries the ad controller
    engine::Ref<engine::Button> GetVideoBtn;
    engine::Ref<engine::Button> colseBtn;

    void Awake() override;
    void VideoBtClick();
};
