/*
 * Holds the player's choices in ads_ and analytics_ as a draft and hands them to engine::Privacy
 * only on Save; Accept and Reject send their own answer and ignore the draft. Toggles change a
 * flag and redraw both switches through ShowSwitches, so colour and label follow the flags. Open
 * builds the panel from its prefab, and OpenIfUnanswered puts a check for need and for duplicates
 * in front of it.
 */
#include "game/screens/PrivacyPanelCtrl.h"

#include <string>

#include "framework/boot/GI.h"
#include "framework/ports/IUIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Privacy.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "services/GameUtility.h"

void PrivacyPanelCtrl::Awake() {
    if (AcceptBtn) AcceptBtn->onClick.AddListener(this, [this] { ClickAccept(); });
    if (RejectBtn) RejectBtn->onClick.AddListener(this, [this] { ClickReject(); });
    if (ChooseBtn) ChooseBtn->onClick.AddListener(this, [this] { ClickChoose(); });
    if (AdsBtn) AdsBtn->onClick.AddListener(this, [this] { ToggleAds(); });
    if (AnalyticsBtn) AnalyticsBtn->onClick.AddListener(this, [this] { ToggleAnalytics(); });
    if (SaveBtn) SaveBtn->onClick.AddListener(this, [this] { ClickSave(); });
    if (CloseBtn) {
        CloseBtn->onClick.AddListener(this, [this] { Close(); });
        // Evaluated once here: while an answer is owed there is no close button, matching the
        // check in OnBack.
        CloseBtn->gameObject()->SetActive(!engine::Privacy::NeedsAnswer());
    }
    // Reopened from settings, the switches start from what the player chose before.
    const engine::PrivacyChoice now = engine::Privacy::Current();
    ads_ = now.personalisedAds;
    analytics_ = now.analytics;
    if (Choices) Choices->SetActive(false);
    // Runs after both flags are loaded, or the switches would show the false defaults.
    ShowSwitches();
}

bool PrivacyPanelCtrl::OnBack() {
    // Returns without closing, so the question stays until it is answered.
    if (engine::Privacy::NeedsAnswer()) return false;
    Close();
    return true;
}

void PrivacyPanelCtrl::ShowSwitches() {
    // An "on" switch is tinted like the answer buttons, so its state shows at a glance.
    auto tint = [](engine::Button* button, bool on) {
        if (!button) return;
        if (auto* image = button->gameObject()->GetComponent<engine::Image>())
            image->color = on ? engine::Color{0.78f, 0.93f, 0.82f, 1.0f} : engine::Color{0.9f, 0.92f, 0.97f, 1.0f};
    };
    tint(AdsBtn.get(), ads_);
    tint(AnalyticsBtn.get(), analytics_);
    if (AdsLabel) AdsLabel->text = std::string("Personalised ads: ") + (ads_ ? "On" : "Off");
    if (AnalyticsLabel) AnalyticsLabel->text = std::string("Analytics: ") + (analytics_ ? "On" : "Off");
}

void PrivacyPanelCtrl::ClickAccept() {
    engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
    Close();
}

void PrivacyPanelCtrl::ClickReject() {
    engine::Privacy::Answer(engine::PrivacyAnswer::Reject);
    Close();
}

void PrivacyPanelCtrl::ClickChoose() {
    // Only reveals the switches; nothing is stored until ClickSave.
    if (Choices) Choices->SetActive(true);
}

void PrivacyPanelCtrl::ToggleAds() {
    ads_ = !ads_;
    ShowSwitches();
}

void PrivacyPanelCtrl::ToggleAnalytics() {
    analytics_ = !analytics_;
    ShowSwitches();
}

void PrivacyPanelCtrl::ClickSave() {
    // Both flags go together, so a switch left untouched is stored with the value loaded in Awake.
    engine::Privacy::Answer(engine::PrivacyAnswer::Choose, ads_, analytics_);
    Close();
}

PrivacyPanelCtrl* PrivacyPanelCtrl::Open() {
    IUIManager* ui = GI::UIMgr();
    if (!ui) return nullptr;
    PanelTemplate t = GameUtility::LoadPrefab(kPath);
    if (!t) return nullptr;
    // The cast gives null when the created panel is not of this class, so callers must test the
    // result.
    return dynamic_cast<PrivacyPanelCtrl*>(ui->Create(t, std::any(), PanelMaskMode::Block));
}

// Null means no question was needed or it could not be shown; otherwise the result may be a panel
// that was already open.
PrivacyPanelCtrl* PrivacyPanelCtrl::OpenIfUnanswered() {
    if (!engine::Privacy::NeedsAnswer()) return nullptr;
    // Never two questions at once (the start scene is entered again after every picture).
    if (IUIManager* ui = GI::UIMgr())
        for (const auto& panel : ui->GetAllPanel())
            if (auto* open = dynamic_cast<PrivacyPanelCtrl*>(panel.get())) return open;
    engine::Log::Info("privacy: asking the player");
    return Open();
}

REGISTER_COMPONENT(PrivacyPanelCtrl, FIELD(BodyText), FIELD(AcceptBtn), FIELD(RejectBtn), FIELD(ChooseBtn),
                   FIELD(Choices), FIELD(AdsBtn), FIELD(AdsLabel), FIELD(AnalyticsBtn), FIELD(AnalyticsLabel),
                   FIELD(SaveBtn), FIELD(CloseBtn))
