/*
 * Runs the three component registrations inside the initialiser of a function-local static, which
 * C++ executes once even when several threads arrive together.
 */
#include "ad_sdk/front/AdSdkLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(LumenSDK);
DECLARE_COMPONENT_REGISTRATION(VantraMono);
DECLARE_COMPONENT_REGISTRATION(MainThreadDispatcher);

namespace LumenSDKNS {

void RegisterAdSdkLayer() {
    static const bool done = [] {
        RegisterComponent_LumenSDK();
        RegisterComponent_VantraMono();
        RegisterComponent_MainThreadDispatcher();
        return true;
    }();
    (void)done;
}

}  // namespace LumenSDKNS
