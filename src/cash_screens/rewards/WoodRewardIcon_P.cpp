/*
 * Connects the Button on the same object to opening the PPTruthRewardList panel; without a Button
 * there, nothing is connected.
 */
#include "cash_screens/rewards/WoodRewardIcon_P.h"

#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"

void WoodRewardIcon_P::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener(this, [this] { ClickIcon(); });
}

void WoodRewardIcon_P::ClickIcon() { cash_screens::OpenPanel(PPSDK::PPWidgetConfig::PPTruthRewardList); }

REGISTER_COMPONENT(WoodRewardIcon_P)
