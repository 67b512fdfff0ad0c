// The facade's register call: its components, the bridge between the two SDKs (the redeem SDK's
// analytics go to the ad SDK's event log, its debug lines follow the ad SDK's debug flag), the
// boot step that starts the hub, and the game's cash port.
#include "PPSDK/GameCashPort.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPSDKLayer.h"
#include "ad_sdk/front/AdSdkLayer.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "framework/boot/FrameworkSeams.h"
#include "game/GameLayer.h"
#include "game/data/DataManager.h"
#include "platform/core/Registry.h"
#include "redeem_sdk/KovAnalytics.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/RedeemSdkLayer.h"

DECLARE_LAYER_COMPONENTS(PPSDK);

namespace PPSDK {

void RegisterPPSDKLayer() {
    static const bool done = [] {
        RegisterGameLayer();  // runs the services' call too
        KovNS::RegisterRedeemSdkLayer();
        LumenSDKNS::RegisterAdSdkLayer();
        RegisterLayerComponents_PPSDK();
        PPSDKHub::InstallReset();
        KovNS::KovAnalytics::RegisterSink([](const std::string& event, const KovNS::AnalyticsParams& params) {
            LumenSDKNS::LumenSDK::Log(event, LumenSDKNS::LogParams(params));
        });
        KovNS::KovBase::RegisterDebugSource([] { return LumenSDKNS::LumenSDKBase::debug; });
        FrameworkSeams::RegisterHubStarter([] { PPSDKHub::Instance(); });
        CashPort::Register(&GameCashPort::Instance());
        // The ad players hide the phone prize through the game's flag.
        PPSDKHub::RegisterGameHooks({[] { return DataManager::Instance().IsHide; },
                                    [] { DataManager::Instance().SetHide(); }});
        return true;
    }();
    (void)done;
}

}  // namespace PPSDK
