#pragma once
// One gift-card redeem item, bound by `index` to an "Amazon" store item. The item of index 0
// counts down to the end of the wallet's lock; a redemption sends that gift card (its value, from
// the gift-card balance) and marks nothing redeemed.
#include <optional>
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class AmazonItem : public engine::Component {
public:
    static constexpr const char* kCountdownFormat = "Redeem in:{0:D2}h {1:D2}m {2:D2}s";

    engine::Ref<engine::Button> redeemBtn;
    engine::Ref<engine::Text> moneyUnitText;  // optional
    engine::Ref<engine::Text> descText;
    int index = 1;
    std::optional<PPSDK::KovItem> item;

    void Awake() override;
    void Update() override;
    void OnRedeemBtnClick();
    void CashOutReview();
    bool submitting() const { return request_.inFlight(); }
    // A request of the gift-card currency is on its way or under review: the row is disabled.
    bool Waiting() const;

    // A gift card's redemption from `owner`: "Submit success" and the gift-card progress
    // refreshed once accepted.
    static void Redeem(cashout::CashOutRequest& request, const engine::Component* owner, const PPSDK::KovItem& card);

private:
    void RefreshLook();
    cashout::CashOutRequest request_;
    bool lookShown_ = false;
    std::string descTemplateText_;  // shown once the lock is over
};
