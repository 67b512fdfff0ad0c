/*
 * Registers KovSdk once per process: the local static runs its initialiser on the first call.
 */
#include "redeem_sdk/RedeemSdkLayer.h"

#include "platform/core/Registry.h"

DECLARE_COMPONENT_REGISTRATION(KovSdk);

namespace KovNS {

void RegisterRedeemSdkLayer() {
    static const bool done = [] {
        RegisterComponent_KovSdk();
        return true;
    }();
    (void)done;
}

}  // namespace KovNS
