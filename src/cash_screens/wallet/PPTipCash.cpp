/*
 * Shows the time left on the wallet lock and leads the player to the mail panel. Update asks an
 * installed countdown source each frame, or GetCutDownTime when there is none. Two settings steer
 * the account button: a stored PayPal account makes its tap do nothing, and a stored mail address
 * picks which of its two labels is shown.
 */
#include "cash_screens/wallet/PPTipCash.h"

#include "cash_screens/wallet/GetCutDownTime.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "framework/boot/GI.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "framework/ports/IUIManager.h"

namespace {
// One slot for the whole class: an installed source serves whichever tip panel is open.
engine::GlobalSlot<PPTipCash::Countdown> countdownSource("cash screens: tip countdown");
}  // namespace

void PPTipCash::InstallCountdown(Countdown countdown) { countdownSource.Install(std::move(countdown)); }

void PPTipCash::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { ClickClose(); });
    if (accountBtn) accountBtn->onClick.AddListener(this, [this] { ClickAccount(); });
    // Read once, when the panel wakes. It follows the PayPal account, while the label in
    // UpdateBtnText follows the mail address, so the two can differ.
    binded = !engine::Settings::GetString(PPSDK::PPWidgetConfig::PaypalAccountKey, "").empty();
}

void PPTipCash::Start() { UpdateBtnText(); }

void PPTipCash::Update() {
    if (!cutTimeText) return;
    // The wallet countdown, unless another source was installed.
    const Countdown* source = countdownSource.get();
    const std::optional<int64_t> left =
        source ? (*source)()
               : (GetCutDownTime::Running() ? std::optional<int64_t>(GetCutDownTime::LeftSeconds()) : std::nullopt);
    // Without a value, or with a negative one, the label keeps its last text; 0 is still written.
    if (left && *left >= 0) cutTimeText->text = PPSDK::PPUtility::GetCutDownTimeStr(*left, kTimeFormat);
}

void PPTipCash::UpdateBtnText() {
    if (!accountBtn || accountBtn->transform().childCount() == 0) return;
    engine::Transform* labels = accountBtn->transform().GetChild(0);
    // Expects the button's child 0 to hold both labels: its child 0 for a stored mail address, its
    // child 1 for none. A template of another shape is left untouched.
    if (labels->childCount() < 2) return;
    const bool noMail = engine::Settings::GetString(PPSDK::PPWidgetConfig::mailAccountKey, "").empty();
    labels->GetChild(0)->gameObject()->SetActive(!noMail);
    labels->GetChild(1)->gameObject()->SetActive(noMail);
}

void PPTipCash::ClickAccount() {
    if (binded) return;
    if (!PPSDK::PPUtility::HasPrefab(PPSDK::PPWidgetConfig::PPBindMail)) {
        engine::Log::Warning(std::string("PPTipCash: no mail panel \"") + PPSDK::PPWidgetConfig::PPBindMail +
                             "\"; the account button does nothing");
        return;
    }
    IUIManager* ui = GI::UIMgr();
    auto prefab = PPSDK::PPUtility::LoadPrefab(PPSDK::PPWidgetConfig::PPBindMail);
    if (!ui || !prefab) return;
    // The callback reads the stored address again, so the label can change after a mail address
    // was bound in that panel.
    ui->Create(this, prefab, {}, PanelMaskMode::Block, [this](const std::any&) { UpdateBtnText(); });
}

void PPTipCash::ClickClose() {
    if (coroutine) engine::Coroutines::Stop(coroutine);
    Close();
}

REGISTER_COMPONENT(PPTipCash, FIELD(cutTimeText), FIELD(accountBtn), FIELD(closeBtn))
