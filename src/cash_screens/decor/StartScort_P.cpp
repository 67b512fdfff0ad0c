#include "cash_screens/decor/StartScort_P.h"

#include <string>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

using PPSDK::PPWidgetConfig;

void StartScort_P::Awake() {
    if (itemBtn) itemBtn->onClick.AddListener(this, [this] { ClickItem(); });
    if (cash_screens::TargetReached() || cash_screens::RequestPending()) HideTime();
}

void StartScort_P::Start() {
    if (const auto item = cash_screens::Item(PPSDK::PPCurrencyCofig::coin, itemIndex)) {
        if (tipText) tipText->text = Vorelle::Utility::String::Format(kTipFormat, engine::MoneyDisplay(item->price, "", engine::MoneyStyle::Short));
    } else {
        engine::Log::Warning("not find item index:" + std::to_string(itemIndex));
    }
}

void StartScort_P::Update() {
    if (timeOver || !timeText) return;
    if (GetCutDownTime::Running()) ShowTimeLine(true);
    const int left = GetCutDownTime::LeftSeconds();
    timeText->text = left <= 0 ? "Collect to all" : cash_screens::CountdownText(left, kTimeFormat);
}

void StartScort_P::ClickItem() {
    if (!cash_screens::TargetReached() && !cash_screens::RequestPending()) {
        cash_screens::OpenPanel(GetCutDownTime::LeftSeconds() <= 0 ? PPWidgetConfig::PPWalletPanel
                                                                   : PPWidgetConfig::PPTipCash);
        return;
    }
    cash_screens::OpenPanel(PPWidgetConfig::PPWalletPanel);
    HideTime();
}

void StartScort_P::HideTime() {
    timeOver = true;
    ShowTimeLine(false);
}

void StartScort_P::ShowTimeLine(bool on) {
    if (!timeText) return;
    engine::Transform* parent = timeText->transform().parent();
    engine::GameObject* line = parent ? parent->gameObject() : timeText->gameObject();
    if (line->activeSelf() != on) line->SetActive(on);
}

REGISTER_COMPONENT(StartScort_P, FIELD(timeText), FIELD(descText), FIELD(tipText), FIELD(itemBtn), FIELD(itemIndex))
