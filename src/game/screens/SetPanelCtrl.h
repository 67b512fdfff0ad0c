#pragma once
// The settings panel of the start and picture-list scenes: the music, effects and vibration
// switches (each button's child 0 is its "off" look, child 1 its "on" look; exactly one shows) and
// the player's id.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class SetPanelCtrl : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/SetPanel";

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> MusicBtn;
    engine::Ref<engine::Button> EffBtn;
    engine::Ref<engine::Button> ShakeBtn;
    engine::Ref<engine::Text> UidText;

    void Awake() override;

    void ClickClose();
    void ClickMusic();
    void ClickEffect();
    void ClickShake();

    static void ShowSwitch(engine::Button* button, bool on);
};
