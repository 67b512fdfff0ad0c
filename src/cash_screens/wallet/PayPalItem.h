#pragma once
// One PayPal redeem item of the wallet, bound by `index` to a "coin" store item: it shows the
// item's value, is marked redeemed once a cash-out of it was accepted, and submits the balance.
#include <optional>
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

class PayPalItem : public engine::Component {
public:
    static constexpr const char* kTipFormat = "when you collect ${0} it can be redeem immediately";

    engine::Ref<engine::Button> redeemBtn;
    engine::Ref<engine::Text> moneyUnitText;  // optional
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Image> completeImage;  // optional: the redeemed mark
    bool isRefreshTiptext = false;
    int index = 1;
    std::optional<PPSDK::KovItem> item;
    std::string overStr;

    void Awake() override;
    void OnRedeenBtnClick();
    void CashOutReview();
    bool submitting() const { return request_.inFlight(); }

private:
    cashout::CashOutRequest request_;
};
