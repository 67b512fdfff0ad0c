#include "cash_screens/decor/StartScort_A.h"

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/wallet/GetCutDownTime.h"
#include "framework/util/Utility.h"
#include "platform/core/Registry.h"

void StartScort_A::Awake() {
    if (const auto item = cash_screens::Item(PPSDK::PPCurrencyCofig::amazon, 0); item && conditionText) {
        const std::string value = engine::MoneyDisplay(item->price, "", engine::MoneyStyle::Short);
        conditionText->text = Vorelle::Utility::String::Format(kConditionFormat, value, value);
    }
    if (itemBtn) itemBtn->onClick.AddListener(this, [this] { ClickItem(); });
}

void StartScort_A::Update() {
    if (!timeText || !GetCutDownTime::Running()) return;
    const int left = GetCutDownTime::LeftSeconds();
    timeText->text = left <= 0 ? "Collect to all" : cash_screens::CountdownText(left, kTimeFormat);
}

void StartScort_A::ClickItem() { cash_screens::OpenPanel(PPSDK::PPWidgetConfig::PPAmazonPanel); }

REGISTER_COMPONENT(StartScort_A, FIELD(conditionText), FIELD(timeText), FIELD(itemBtn))
