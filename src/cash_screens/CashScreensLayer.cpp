#include "cash_screens/CashScreensLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(PPLoadingPanel);

namespace cash_screens {

void RegisterCashScreensLayer() {
    static const bool done = [] {
        RegisterComponent_PPLoadingPanel();
        return true;
    }();
    (void)done;
}

}  // namespace cash_screens
