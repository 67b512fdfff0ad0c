/*
 * Brings up the layers this SDK stands on, then adds its own component, shutdown reset and
 * settings migration step, all through one register call.
 */
#include "redeem_sdk/RedeemSdkLayer.h"

#include "platform/audio/AudioLayer.h"
#include "platform/core/Registry.h"
#include "platform/core/SettingsMigration.h"
#include "platform/fx/FxLayer.h"
#include "platform/net/NetLayer.h"
#include "platform/ui/runtime/UiLayer.h"
#include "platform/vendor/VendorLayer.h"
#include "redeem_sdk/KovAchievementManager.h"

DECLARE_LAYER_COMPONENTS(redeem_sdk);

namespace KovNS {

void RegisterRedeemSdkLayer() {
    // The initializer of a function-local static runs once, so later calls fall through and
    // neither the shutdown hook nor the migration step is added twice.
    static const bool done = [] {
        engine::RegisterNetLayer();
        engine::RegisterUiLayer();
        engine::RegisterAudioLayer();
        engine::RegisterFxLayer();
        engine::RegisterVendorLayer();
        RegisterLayerComponents_redeem_sdk();
        InstallKovSdkReset();
        engine::SettingsMigration::Register({KovAchievementManager::kCentsStep,
                                             "redeem sdk: KOVX_ exact totals become KOVC_ cents",
                                             KovAchievementManager::MigrateExactTotals});
        return true;
    }();
    (void)done;
}

}  // namespace KovNS
