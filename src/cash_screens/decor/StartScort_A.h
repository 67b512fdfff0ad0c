#pragma once
// The start scene's gift-card tile: the first card's price and the wallet countdown.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class StartScort_A : public engine::Component {
public:
    static constexpr const char* kConditionFormat = "Collect ${0} to redeem ${1} Amazon Card";
    static constexpr const char* kTimeFormat = "Redeem in:{0:D2}h {1:D2}m {2:D2}s";

    engine::Ref<engine::Text> conditionText;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Button> itemBtn;

    void Awake() override;
    void Update() override;
    void ClickItem();
};
