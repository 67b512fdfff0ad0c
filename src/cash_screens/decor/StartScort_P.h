#pragma once
// The start scene's PayPal tile: the cash-out target and the wallet countdown. Once the target is
// reached or a request is on its way the countdown line is hidden for good.
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class StartScort_P : public engine::Component {
public:
    static constexpr const char* kTipFormat = "when you collect {0} it can be redeem immediately";
    static constexpr const char* kTimeFormat = "Time left:{0:D2}h {1:D2}m {2:D2}s";

    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> descText;
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Button> itemBtn;
    int itemIndex = 0;
    bool timeOver = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void ClickItem();

    // The tile's tip for `item` with that many conditions still unmet.
    static std::string TipFor(const PPSDK::KovItem& item, int unmetConditions);

private:
    void RefreshTip();
    void HideTime();
    void ShowTimeLine(bool on);
};
