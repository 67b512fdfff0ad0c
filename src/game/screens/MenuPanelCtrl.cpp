/*
 * Connects the menu's buttons to the scene loader, the sound switches and the panel's own closing.
 * Awake adds the listeners and paints each switch from its stored state; later clicks toggle the
 * setting and repaint from the value the toggle returns. The panel keeps no copy of the settings,
 * so SoundSwitches stays the one source.
 */
#include "game/screens/MenuPanelCtrl.h"

#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/StartScene.h"
#include "game/screens/SoundSwitches.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"

void MenuPanelCtrl::Awake() {
    if (ReturnBtn) ReturnBtn->onClick.AddListener(this, [this] { ReturnBtnClick(); });
    if (MusicBtn) MusicBtn->onClick.AddListener(this, [this] { ClickMusic(); });
    if (ShakeBtn) ShakeBtn->onClick.AddListener(this, [this] { ClickShake(); });
    if (ContinueBtn) ContinueBtn->onClick.AddListener(this, [this] { CloseClick(); });
    if (EffectBtn) EffectBtn->onClick.AddListener(this, [this] { ClickEffect(); });
    ShowSwitch(EffectBtn.get(), SoundSwitches::Effects());
    ShowSwitch(MusicBtn.get(), SoundSwitches::Music());
    ShowSwitch(ShakeBtn.get(), SoundSwitches::Vibration());
}

// Accepts null, so a prefab may leave out a switch. For a switch that is off, the image turns grey
// and the "Off" child is activated; either part may be missing.
void MenuPanelCtrl::ShowSwitch(engine::Button* button, bool on) {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->color = on ? kOnColor : kOffColor;
    if (engine::GameObject* off = button->gameObject()->FindChild("Off")) off->SetActive(!on);
}

void MenuPanelCtrl::ReturnBtnClick() { GI::SceneCtrl().LoadScene<StartScene>(); }

void MenuPanelCtrl::ClickMusic() { ShowSwitch(MusicBtn.get(), SoundSwitches::ToggleMusic()); }

void MenuPanelCtrl::ClickEffect() { ShowSwitch(EffectBtn.get(), SoundSwitches::ToggleEffects()); }

void MenuPanelCtrl::ClickShake() { ShowSwitch(ShakeBtn.get(), SoundSwitches::ToggleVibration()); }

void MenuPanelCtrl::CloseClick() { Close(); }

// Presses the button instead of calling Close, so Back takes the same route as a click. When the
// button is missing or not interactable, the base panel decides.
bool MenuPanelCtrl::OnBack() {
    if (ContinueBtn && ContinueBtn->IsInteractable()) {
        ContinueBtn->Press();
        return true;
    }
    return UIMonoBehaviour::OnBack();
}

REGISTER_COMPONENT(MenuPanelCtrl, FIELD(ReturnBtn), FIELD(MusicBtn), FIELD(EffectBtn), FIELD(ShakeBtn),
                   FIELD(ContinueBtn))
