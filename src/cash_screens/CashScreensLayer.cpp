#include "cash_screens/CashScreensLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(PPLoadingPanel);
DECLARE_COMPONENT_REGISTRATION(BoxReward_P);
DECLARE_COMPONENT_REGISTRATION(BoxRewardItem_P);
DECLARE_COMPONENT_REGISTRATION(BoxReward_PTween);

namespace cash_screens {

void RegisterCashScreensLayer() {
    static const bool done = [] {
        RegisterComponent_PPLoadingPanel();
        RegisterComponent_BoxReward_P();
        RegisterComponent_BoxRewardItem_P();
        RegisterComponent_BoxReward_PTween();
        return true;
    }();
    (void)done;
}

}  // namespace cash_screens
