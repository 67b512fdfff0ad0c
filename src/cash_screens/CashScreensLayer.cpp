/*
 * Registration runs inside the initializer of a function-local static, so the first call does it
 * in order and later calls find it done.
 */
#include "cash_screens/CashScreensLayer.h"

#include "PPSDK/PPSDKLayer.h"
#include "cash_screens/rewards/WoodProgress_PP.h"
#include "platform/core/Registry.h"

DECLARE_LAYER_COMPONENTS(cash_screens);

namespace cash_screens {

void RegisterCashScreensLayer() {
    static const bool done = [] {
        PPSDK::RegisterPPSDKLayer();
        RegisterLayerComponents_cash_screens();
        WoodProgress_PP::InstallAsProgressView();
        return true;
    }();
    (void)done;
}

}  // namespace cash_screens
