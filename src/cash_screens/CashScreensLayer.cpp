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
DECLARE_COMPONENT_REGISTRATION(CashOut_P);
DECLARE_COMPONENT_REGISTRATION(Mail_P);
DECLARE_COMPONENT_REGISTRATION(ReviewPro_P);
DECLARE_COMPONENT_REGISTRATION(Cash_P);
DECLARE_COMPONENT_REGISTRATION(Cond_p);
DECLARE_COMPONENT_REGISTRATION(CashSuccess_P);
DECLARE_COMPONENT_REGISTRATION(AddressPanelCtr_P);
DECLARE_COMPONENT_REGISTRATION(AddressItem_P);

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
        RegisterComponent_CashOut_P();
        RegisterComponent_Mail_P();
        RegisterComponent_ReviewPro_P();
        RegisterComponent_Cash_P();
        RegisterComponent_Cond_p();
        RegisterComponent_CashSuccess_P();
        RegisterComponent_AddressPanelCtr_P();
        RegisterComponent_AddressItem_P();
        return true;
    }();
    (void)done;
}

}  // namespace cash_screens
