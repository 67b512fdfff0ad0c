/*
 * Builds its rows once, in Awake, by instantiating a template under conditonNode and giving the
 * copies their index and condition. The redeem button only answers with a toast, and the close
 * button closes the panel.
 */
#include "cash_screens/rewards/WoodRewardList_P.h"

#include "PPSDK/PPSDKHub.h"
#include "cash_screens/CashScreenKit.h"
#include "cash_screens/cashout/Cond_p.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

void WoodRewardList_P::Awake() {
    if (redeemBtn) redeemBtn->onClick.AddListener(this, [this] { ClickGet(); });
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { ClickClose(); });
    const auto item = cash_screens::Item(PPSDK::PPCurrencyCofig::iPhone12Pro, 0);
    // The buttons are wired before this exit, so a panel that gets no rows can still be closed.
    if (!item || !conditonNode || !conditonItemObj) return;
    for (size_t i = 0; i < item->conditions.size(); ++i) {
        engine::GameObject* row = conditonItemObj.Instantiate(conditonNode.get());
        auto* cond = row ? row->GetComponent<Cond_p>() : nullptr;
        if (!cond) {
            engine::Log::Warning("WoodRewardList_P: the row template has no Cond_p");
            // All rows come from the same template, so a further copy would lack the component
            // too.
            return;
        }
        cond->SetItemData(static_cast<int>(i), item->conditions[i]);
    }
}

void WoodRewardList_P::ClickGet() { cash_screens::Toast("Condition not met"); }

void WoodRewardList_P::ClickClose() { Close(); }

REGISTER_COMPONENT(WoodRewardList_P, FIELD(closeBtn), FIELD(redeemBtn), FIELD(conditonNode), FIELD(conditonItemObj))
