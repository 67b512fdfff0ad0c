#include "cash_screens/wallet/UpdateCoin.h"

#include <exception>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/wallet/CashText.h"
#include "framework/boot/GI.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/ui/widgets/Text.h"

void UpdateCoin::Awake() {
    scene_ = GI::EventCtrl();
    if (!scene_) {
        engine::Log::Warning("UpdateCoin: no current scene; the label shows its balance only once");
        return;
    }
    // Every currency's booking refreshes the label, whatever wallet it shows.
    handler_ = Vorelle::EventHandler::Bind(this, "NeedUpdate", [this](Vorelle::BaseEvent&) { NeedUpdate(); });
    scene_->AddEvent<PPSDK::PPDLREvent::RefreshCashProgress>(handler_);
}

void UpdateCoin::Start() { NeedUpdate(); }

void UpdateCoin::OnDestroy() {
    // A scene that is no longer current went with its handlers.
    if (scene_ && GI::Initialized() && GI::EventCtrl() == scene_)
        scene_->RemoveEvent<PPSDK::PPDLREvent::RefreshCashProgress>(handler_);
    scene_ = nullptr;
}

std::string UpdateCoin::TextFor(float value) const {
    if (templateText.empty()) return CashText::Dollars(value);
    try {
        return Vorelle::Utility::String::Format(templateText, CashText::TwoDecimals(value));
    } catch (const std::exception& e) {
        engine::Log::Warning("UpdateCoin: the label text \"" + templateText + "\" does not read (" + e.what() +
                             "); showing the plain amount");
        return CashText::Dollars(value);
    }
}

void UpdateCoin::NeedUpdate() {
    auto* label = GetComponent<engine::Text>();
    if (!label) return;
    const std::shared_ptr<PPSDK::IKovPPAds>& facade = PPSDK::PPSDKHub::Instance().PPAds;
    const float value = facade ? facade->GetCash(CurrencyOf(type)) : 0.0f;
    label->text = TextFor(value);
}

REGISTER_COMPONENT(UpdateCoin, FIELD(type), ::engine::MakeField("template", &Self::templateText))
