#include "PPSDK/CashItems.h"


#include "PPSDK/PPSDKHub.h"
#include "redeem_sdk/KovApi.h"

namespace PPSDK {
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
    const engine::Cents cash =
        hub.PPAds ? hub.PPAds->GetCashCents(item.currency) : KovNS::KovApi::GetCashCents(item.currency);
    return cash >= item.price && ConditionsReached(item);
}

}  // namespace PPSDK
