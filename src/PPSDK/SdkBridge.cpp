// The facade's register call: its components, and the bridge between the two SDKs (the redeem
// SDK's analytics go to the ad SDK's event log, its debug lines follow the ad SDK's debug flag,
// and the boot step that starts the hub builds it).
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPSDKLayer.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "framework/boot/FrameworkSeams.h"
#include "platform/core/Registry.h"
#include "redeem_sdk/KovAnalytics.h"
#include "redeem_sdk/KovBase.h"

DECLARE_COMPONENT_REGISTRATION(PlayADs);
DECLARE_COMPONENT_REGISTRATION(ADEvent);
DECLARE_COMPONENT_REGISTRATION(CheckSDK);

namespace PPSDK {

void RegisterPPSDKLayer() {
    static const bool done = [] {
        RegisterComponent_PlayADs();
        RegisterComponent_ADEvent();
        RegisterComponent_CheckSDK();
        KovNS::KovAnalytics::SetSink([](const std::string& event, const KovNS::AnalyticsParams& params) {
            LumenSDKNS::LumenSDK::Log(event, LumenSDKNS::LogParams(params));
        });
        KovNS::KovBase::SetDebugSource([] { return LumenSDKNS::LumenSDKBase::debug; });
        FrameworkSeams::InstallHubStarter([] { PPSDKHub::Instance(); });
        return true;
    }();
    (void)done;
}

}  // namespace PPSDK
