#pragma once
// More hints for a video ("Prefabs/AddTipPanel"): a rewarded video through the ad controller
// (tagged "PPK") sets the hint stock to the video amount. Without a video the toast "No ads!"
// shows and the panel stays open.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class AddTipPanelCtrl : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/AddTipPanel";
    static constexpr const char* kAdTag = "PPK";

    engine::Ref<engine::GameObject> ppkT;
    engine::Ref<engine::Button> GetVideoBtn;
    engine::Ref<engine::Button> colseBtn;
    engine::Ref<engine::GameObject> gameObj;  // the board, tagged "GameCtrl"
    engine::Ref<engine::Text> addCountText;

    void Awake() override;
    void VideoBtClick();
};
