#include "cash_screens/wallet/WalletCounter.h"

#include "PPSDK/CashItems.h"
#include "PPSDK/PPWidgetConfig.h"

namespace cash_screens {

void WalletCounter::Start(const void* owner, engine::Ref<engine::Text> label, std::string currency) {
    label_ = std::move(label);
    currency_ = std::move(currency);
    if (!label_) return;
    listener_.Add<PPSDK::PPDLREvent::RefreshCashProgress>(owner, [this](PPSDK::PPDLREvent::RefreshCashProgress&) {
        // Any booking may change what this wallet shows (a cash-out takes from "coin").
        Refresh();
    });
    Refresh();
}

void WalletCounter::Refresh() {
    // In the cents a cash-out of it would send.
    if (label_) label_->text = engine::MoneyDisplay(CashCents(currency_));
}

}  // namespace cash_screens
