#pragma once
// One PayPal redeem item of the wallet, bound by `index` to a "coin" store item: it shows the
// item's value, is marked redeemed once a cash-out of it was accepted, and sends that item (its
// value leaves the balance, not the whole balance).
#include <optional>
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "cash_screens/wallet/WalletAction.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

class PayPalItem : public engine::Component {
public:
    static constexpr const char* kTipFormat = "when you collect ${0} it can be redeem immediately";
    // The item still asks for more than its value.
    static constexpr const char* kConditionsTipFormat = "collect ${0} and meet {1} to redeem";

    engine::Ref<engine::Button> redeemBtn;
    engine::Ref<engine::Text> moneyUnitText;  // optional
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Image> completeImage;  // optional: the redeemed mark
    bool isRefreshTiptext = false;
    int index = 1;
    std::optional<PPSDK::KovItem> item;
    std::string overStr;

    void Awake() override;
    void Update() override;
    void OnRedeenBtnClick();
    void CashOutReview();
    bool submitting() const { return request_.inFlight(); }

    // The tip as the wallet's state makes it true: the lock's countdown while it holds, what the
    // item still asks for, or that collecting its value is enough.
    std::string TipFor(const cash_screens::WalletFacts& facts) const;

private:
    void RefreshTip();
    cashout::CashOutRequest request_;
};
