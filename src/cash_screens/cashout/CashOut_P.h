#pragma once
// The cash-out panel: the "coin" balance, the bound mail and the button that submits the whole
// balance for review (or shows the review while one is on its way or under review, or asks for a
// mail first). After a verdict the next cash-out starts here.
#include <string>

#include "cash_screens/cashout/CashOutFlow.h"
#include "cash_screens/wallet/WalletAction.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class CashOut_P : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> cashoutBtn;
    engine::Ref<engine::Button> reBindBtn;
    engine::Ref<engine::Text> moneyTipText;
    engine::Ref<engine::Text> TipText;
    engine::Ref<engine::Text> mailText;

    void Awake() override;
    void Start() override;
    void Update() override;
    // The first item's tip: the lock's countdown while it holds, its conditions while unmet, else
    // that the first item's value is redeemed at once.
    static std::string TipFor(const cash_screens::WalletFacts& facts);

    void OnCashOut();
    void OnReBind();
    // True while the submitted request waits for its answer (taps are ignored then).
    bool submitting() const { return request_.inFlight(); }

private:
    void Submit();
    void OpenMail();
    void OpenReview();
    void RefreshMail();
    void RefreshTip();
    std::string mail_;
    cashout::CashOutRequest request_;
};
