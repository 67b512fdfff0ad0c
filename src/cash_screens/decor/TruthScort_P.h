#pragma once
// The start scene's phone-prize tile: watched reward videos against the prize's first condition,
// refreshed after every rewarded video.
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"

namespace PPSDK {
class ADEventBase;
}

class TruthScort_P : public engine::Component {
public:
    static constexpr const char* kConditionFormat =
        "Receive <color=#FF8A01>{0}</color> video rewards to redeem iphone 12 pro";

    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> conditionText;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Button> itemBtn;

    void Awake() override;
    void OnDestroy() override;
    void HideObj(PPSDK::ADEventBase& event);
    void Refresh();
    void ClickItem();

private:
    cash_screens::SceneListener adEvent_;
};
