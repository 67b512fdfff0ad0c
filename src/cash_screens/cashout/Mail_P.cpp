#include "cash_screens/cashout/Mail_P.h"

#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"

void Mail_P::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
    if (okBtn) okBtn->onClick.AddListener(this, [this] { OnOk(); });
}

void Mail_P::Start() {
    const std::string mail = cashout::StoredMail();
    if (mail.empty()) return;
    if (mailInput) mailInput->SetTextWithoutNotify(mail);
    if (confirmInput) confirmInput->SetTextWithoutNotify(mail);
}

void Mail_P::OnOk() {
    const std::string mail = mailInput ? mailInput->text() : std::string();
    const std::string confirm = confirmInput ? confirmInput->text() : std::string();
    PPSDK::IKovPPAds* facade = cashout::Facade();
    if (!facade || !facade->CheckEmail(mail)) {
        cashout::Toast(kCheckMail);
        return;
    }
    if (mail != confirm) {
        cashout::Toast(kMismatch);
        return;
    }
    engine::Settings::SetString(PPSDK::PPWidgetConfig::mailAccountKey, confirm);
    engine::Log::Info("mail bound: " + cashout::MaskMail(confirm));
    Close();
}

REGISTER_COMPONENT(Mail_P, FIELD(closeBtn), FIELD(okBtn), FIELD(mailInput), FIELD(confirmInput))
