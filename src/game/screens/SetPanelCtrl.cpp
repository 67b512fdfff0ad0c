#include "game/screens/SetPanelCtrl.h"

#include "game/ports/CashPort.h"
#include "game/screens/SoundSwitches.h"
#include "platform/core/Registry.h"

void SetPanelCtrl::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { ClickClose(); });
    if (MusicBtn) MusicBtn->onClick.AddListener(this, [this] { ClickMusic(); });
    if (EffBtn) EffBtn->onClick.AddListener(this, [this] { ClickEffect(); });
    if (ShakeBtn) ShakeBtn->onClick.AddListener(this, [this] { ClickShake(); });
    if (UidText) UidText->text = "User:" + CashPort::Get().UserId();
    ShowSwitch(MusicBtn.get(), SoundSwitches::Music());
    ShowSwitch(EffBtn.get(), SoundSwitches::Effects());
    ShowSwitch(ShakeBtn.get(), SoundSwitches::Vibration());
}

void SetPanelCtrl::ShowSwitch(engine::Button* button, bool on) {
    if (!button) return;
    engine::Transform& t = button->transform();
    if (t.childCount() > 0) t.GetChild(0)->gameObject()->SetActive(!on);
    if (t.childCount() > 1) t.GetChild(1)->gameObject()->SetActive(on);
}

void SetPanelCtrl::ClickClose() { Close(); }

void SetPanelCtrl::ClickMusic() { ShowSwitch(MusicBtn.get(), SoundSwitches::ToggleMusic()); }

void SetPanelCtrl::ClickEffect() { ShowSwitch(EffBtn.get(), SoundSwitches::ToggleEffects()); }

void SetPanelCtrl::ClickShake() { ShowSwitch(ShakeBtn.get(), SoundSwitches::ToggleVibration()); }

REGISTER_COMPONENT(SetPanelCtrl, FIELD(CloseBtn), FIELD(MusicBtn), FIELD(EffBtn), FIELD(ShakeBtn), FIELD(UidText))
