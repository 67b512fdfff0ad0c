#include "cash_screens/CashScreensLayer.h"

#include "cash_screens/rewards/WoodProgress_PP.h"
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
DECLARE_COMPONENT_REGISTRATION(GetCutDownTime);
DECLARE_COMPONENT_REGISTRATION(PPPaypalIcon);
DECLARE_COMPONENT_REGISTRATION(PPAmazonIcon);
DECLARE_COMPONENT_REGISTRATION(WalletPanel);
DECLARE_COMPONENT_REGISTRATION(PPAmazonPanel);
DECLARE_COMPONENT_REGISTRATION(PayPalPage);
DECLARE_COMPONENT_REGISTRATION(PayPalItem);
DECLARE_COMPONENT_REGISTRATION(AmazonPage);
DECLARE_COMPONENT_REGISTRATION(AmazonItem);
DECLARE_COMPONENT_REGISTRATION(PageViewCtrl);
DECLARE_COMPONENT_REGISTRATION(PageNum);
DECLARE_COMPONENT_REGISTRATION(StartScort_P);
DECLARE_COMPONENT_REGISTRATION(StartScort_A);
DECLARE_COMPONENT_REGISTRATION(TruthScort_P);
DECLARE_COMPONENT_REGISTRATION(Cond_p);
DECLARE_COMPONENT_REGISTRATION(WoodRewardList_P);
DECLARE_COMPONENT_REGISTRATION(WoodRewardIcon_P);
DECLARE_COMPONENT_REGISTRATION(LoopMailBar);
DECLARE_COMPONENT_REGISTRATION(WoodProgress_PP);
DECLARE_COMPONENT_REGISTRATION(RulePanel);
DECLARE_COMPONENT_REGISTRATION(CashOut_P);
DECLARE_COMPONENT_REGISTRATION(Mail_P);
DECLARE_COMPONENT_REGISTRATION(ReviewPro_P);
DECLARE_COMPONENT_REGISTRATION(Cash_P);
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
        RegisterComponent_GetCutDownTime();
        RegisterComponent_PPPaypalIcon();
        RegisterComponent_PPAmazonIcon();
        RegisterComponent_WalletPanel();
        RegisterComponent_PPAmazonPanel();
        RegisterComponent_PayPalPage();
        RegisterComponent_PayPalItem();
        RegisterComponent_AmazonPage();
        RegisterComponent_AmazonItem();
        RegisterComponent_PageViewCtrl();
        RegisterComponent_PageNum();
        RegisterComponent_StartScort_P();
        RegisterComponent_StartScort_A();
        RegisterComponent_TruthScort_P();
        RegisterComponent_Cond_p();
        RegisterComponent_WoodRewardList_P();
        RegisterComponent_WoodRewardIcon_P();
        RegisterComponent_LoopMailBar();
        RegisterComponent_WoodProgress_PP();
        RegisterComponent_RulePanel();
        WoodProgress_PP::InstallAsProgressView();
        RegisterComponent_CashOut_P();
        RegisterComponent_Mail_P();
        RegisterComponent_ReviewPro_P();
        RegisterComponent_Cash_P();
        RegisterComponent_CashSuccess_P();
        RegisterComponent_AddressPanelCtr_P();
        RegisterComponent_AddressItem_P();
        return true;
    }();
    (void)done;
}

}  // namespace cash_screens
