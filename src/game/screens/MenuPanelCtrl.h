#pragma once
// The board's menu: home, continue, and the music, effects and vibration switches. A switch shows
// its state by its button's colour (white on, grey off) and, where the button has a child named
// "Off", by that mark too. Opening or closing the menu leaves the board's game state as it is.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class MenuPanelCtrl : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/MenuPanel";
    static constexpr engine::Color kOnColor{1, 1, 1, 1};
    static constexpr engine::Color kOffColor{0.46666667f, 0.46666667f, 0.46666667f, 1};

    engine::Ref<engine::Button> ReturnBtn;
    engine::Ref<engine::Button> MusicBtn;
    engine::Ref<engine::Button> EffectBtn;
    engine::Ref<engine::Button> ShakeBtn;
    engine::Ref<engine::Button> ContinueBtn;

    void Awake() override;

    void ReturnBtnClick();
    void ClickMusic();
    void ClickEffect();
    void ClickShake();
    void CloseClick();
    // Back is "continue": the menu closes over the board it paused.
    bool OnBack() override;

    static void ShowSwitch(engine::Button* button, bool on);
};
