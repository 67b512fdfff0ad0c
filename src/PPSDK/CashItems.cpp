#include "PPSDK/CashItems.h"

#include <utility>

#include "PPSDK/PPSDKHub.h"
#include "redeem_sdk/KovApi.h"

namespace PPSDK {
namespace {

CashItems::ReviewSender& Sender() {
    static CashItems::ReviewSender sender;
    return sender;
}

}  // namespace

int CashItems::GetNowValue(const KovNS::KovItemCondition& condition) {
    // The counts the screens show are the facade's, like the balance below.
    PPSDKHub& hub = PPSDKHub::Instance();
    return hub.PPAds ? hub.PPAds->GetNowValue(condition) : condition.GetNowValue();
}

bool CashItems::ConditionsReached(const KovNS::KovItem& item) {
    for (const KovNS::KovItemCondition& condition : item.conditions)
        if (GetNowValue(condition) < condition.value) return false;
    return true;
}

bool CashItems::CanBuy(const KovNS::KovItem& item) {
    // The balance the screens show is the facade's; it is the SDK's own unless a test installed one.
    PPSDKHub& hub = PPSDKHub::Instance();
    const float cash = hub.PPAds ? hub.PPAds->GetCash(item.currency) : KovNS::KovApi::GetCash(item.currency);
    return cash >= item.value && ConditionsReached(item);
}

void CashItems::SendReviewWithAllAmount(const std::string& email, const std::string& account,
                                        const std::string& currency, ReviewSuccess success, ReviewFail fail) {
    if (Sender()) {
        Sender()(email, account, currency, std::move(success), std::move(fail));
        return;
    }
    KovNS::KovApi::SendReviewWithAllAmount(email, account, currency, std::move(success), std::move(fail));
}

void CashItems::InstallReviewSender(ReviewSender sender) { Sender() = std::move(sender); }

}  // namespace PPSDK
