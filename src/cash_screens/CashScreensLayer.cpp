#include "cash_screens/CashScreensLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(CollectPanelCtrl_PP);
DECLARE_COMPONENT_REGISTRATION(FlyGift);
DECLARE_COMPONENT_REGISTRATION(FlyParentCtrl);
DECLARE_COMPONENT_REGISTRATION(NoneSpark);
DECLARE_COMPONENT_REGISTRATION(PPLoadingPanel);
DECLARE_COMPONENT_REGISTRATION(PPSpark);
DECLARE_COMPONENT_REGISTRATION(PPTipCash);
DECLARE_COMPONENT_REGISTRATION(UpdateCoin);
DECLARE_COMPONENT_REGISTRATION(BoxReward_P);
DECLARE_COMPONENT_REGISTRATION(BoxRewardItem_P);
DECLARE_COMPONENT_REGISTRATION(BoxReward_PTween);

namespace cash_screens {

void RegisterCashScreensLayer() {
    static const bool done = [] {
        RegisterComponent_CollectPanelCtrl_PP();
        RegisterComponent_FlyGift();
        RegisterComponent_FlyParentCtrl();
        RegisterComponent_NoneSpark();
        RegisterComponent_PPLoadingPanel();
        RegisterComponent_PPSpark();
        RegisterComponent_PPTipCash();
        RegisterComponent_UpdateCoin();
        RegisterComponent_BoxReward_P();
        RegisterComponent_BoxRewardItem_P();
        RegisterComponent_BoxReward_PTween();
        return true;
    }();
    (void)done;
}

}  // namespace cash_screens
