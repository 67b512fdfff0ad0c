/*
 * Wires each button that the prefab supplies to its handler and fills in the id, version and
 * switch looks once in Awake. The switch states live in SoundSwitches: a click toggles there and
 * ShowSwitch draws the returned state, so the panel keeps no copy. The one piece of state here is
 * copiedLeft_, which ClickCopy starts and Update counts down to restore the label.
 */
#include "game/screens/SetPanelCtrl.h"

#include <string>

#include "game/ports/CashPort.h"
#include "game/screens/LegalPanelCtrl.h"
#include "game/screens/PrivacyPanelCtrl.h"
#include "game/screens/SoundSwitches.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/input/Clipboard.h"
#include "framework/boot/GI.h"
#include "framework/ports/IUIManager.h"
#include "services/GameUtility.h"

void SetPanelCtrl::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { ClickClose(); });
    if (MusicBtn) MusicBtn->onClick.AddListener(this, [this] { ClickMusic(); });
    if (EffBtn) EffBtn->onClick.AddListener(this, [this] { ClickEffect(); });
    if (ShakeBtn) ShakeBtn->onClick.AddListener(this, [this] { ClickShake(); });
    if (PrivacyBtn) PrivacyBtn->onClick.AddListener(this, [this] { OpenText("privacy"); });
    if (TermsBtn) TermsBtn->onClick.AddListener(this, [this] { OpenText("terms"); });
    if (SupportBtn) SupportBtn->onClick.AddListener(this, [this] { OpenText("support"); });
    if (ChoicesBtn) ChoicesBtn->onClick.AddListener(this, [] { PrivacyPanelCtrl::Open(); });
    if (CopyBtn) CopyBtn->onClick.AddListener(this, [this] { ClickCopy(); });
    if (UidText) UidText->text = "Player ID: " + CashPort::Get().UserId();
    if (VersionText) VersionText->text = "Version " + engine::Application::version();
    ShowSwitch(MusicBtn.get(), SoundSwitches::Music());
    ShowSwitch(EffBtn.get(), SoundSwitches::Effects());
    ShowSwitch(ShakeBtn.get(), SoundSwitches::Vibration());
}

void SetPanelCtrl::Update() {
    if (copiedLeft_ <= 0) return;
    // Unscaled time keeps the countdown going when the game's time scale is 0; from 2.0, frames of
    // 0.5 s bring the label back on the fourth.
    copiedLeft_ -= engine::Time::unscaledDeltaTime();
    if (copiedLeft_ <= 0 && CopyLabel) CopyLabel->text = "Copy";
}

void SetPanelCtrl::ShowSwitch(engine::Button* button, bool on) {
    if (!button) return;
    engine::Transform& t = button->transform();
    // A button with a single child has only an off look, so switching it on leaves neither shown.
    if (t.childCount() > 0) t.GetChild(0)->gameObject()->SetActive(!on);
    if (t.childCount() > 1) t.GetChild(1)->gameObject()->SetActive(on);
}

void SetPanelCtrl::ClickClose() { Close(); }

void SetPanelCtrl::ClickMusic() { ShowSwitch(MusicBtn.get(), SoundSwitches::ToggleMusic()); }

void SetPanelCtrl::ClickEffect() { ShowSwitch(EffBtn.get(), SoundSwitches::ToggleEffects()); }

void SetPanelCtrl::ClickShake() { ShowSwitch(ShakeBtn.get(), SoundSwitches::ToggleVibration()); }

void SetPanelCtrl::ClickCopy() {
    // Asked for again rather than taken from UidText, which holds the prefix and the value from
    // Awake.
    const std::string id = CashPort::Get().UserId();
    if (id.empty()) {
        engine::Log::Warning("settings: no player id to copy yet");
        return;
    }
    // A failed copy leaves the label alone, so "Copied" appears only after success.
    if (!engine::Clipboard::SetText(id)) return;
    if (CopyLabel) CopyLabel->text = "Copied";
    copiedLeft_ = kCopiedSeconds;
}

void SetPanelCtrl::OpenText(const char* name) {
    IUIManager* ui = GI::UIMgr();
    if (!ui) return;
    // The name travels as a std::string, since any_cast needs the exact type stored; a const char*
    // would not match.
    if (PanelTemplate t = GameUtility::LoadPrefab(LegalPanelCtrl::kPath))
        ui->Create(t, std::any(std::string(name)), PanelMaskMode::Block);
}

REGISTER_COMPONENT(SetPanelCtrl, FIELD(CloseBtn), FIELD(MusicBtn), FIELD(EffBtn), FIELD(ShakeBtn), FIELD(UidText),
                   FIELD(PrivacyBtn), FIELD(TermsBtn), FIELD(SupportBtn), FIELD(ChoicesBtn), FIELD(CopyBtn), FIELD(CopyLabel),
                   FIELD(VersionText))
