/*
 * Keeps a text component in step with a cash balance through the current scene's events. Awake
 * binds a handler to the scene it finds, Start paints the first value, and each refresh event
 * reads the balance afresh from the facade instead of taking it from the event. OnDestroy removes
 * the handler from that same scene.
 */
#include "cash_screens/wallet/UpdateCoin.h"

#include <exception>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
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

std::string UpdateCoin::TextFor(engine::Cents value) const {
    if (templateText.empty()) return engine::MoneyDisplay(value);
    // The template comes from bound data, so a malformed one is caught here and the label still
    // shows an amount.
    try {
        // The empty second argument leaves the currency sign to the template: "${0}" supplies its
        // own.
        return Vorelle::Utility::String::Format(templateText, engine::MoneyDisplay(value, ""));
    } catch (const std::exception& e) {
        engine::Log::Warning("UpdateCoin: the label text \"" + templateText + "\" does not read (" + e.what() +
                             "); showing the plain amount");
        return engine::MoneyDisplay(value);
    }
}

void UpdateCoin::NeedUpdate() {
    auto* label = GetComponent<engine::Text>();
    if (!label) return;
    const std::shared_ptr<PPSDK::IKovPPAds>& facade = PPSDK::PPSDKHub::Instance().PPAds;
    // Without a facade the label shows a default Cents value.
    const engine::Cents value = facade ? facade->GetCashCents(CurrencyOf(type)) : engine::Cents();
    label->text = TextFor(value);
}

REGISTER_COMPONENT(UpdateCoin, FIELD(type), ::engine::MakeField("template", &Self::templateText))
