// Connects the two SDKs at load time: the redeem SDK's analytics go to the ad SDK's event log, its
// debug lines follow the ad SDK's debug flag, and the boot step that starts the hub builds it.
#include "PPSDK/PPSDKHub.h"
#include "ad_sdk/LumenSDK.h"
#include "framework/FrameworkSeams.h"
#include "ad_sdk/LumenSDKBase.h"
#include "redeem_sdk/KovAnalytics.h"
#include "redeem_sdk/KovBase.h"

namespace PPSDK {
namespace {

const bool s_bridged = [] {
    KovNS::KovAnalytics::SetSink([](const std::string& event, const KovNS::AnalyticsParams& params) {
        LumenSDKNS::LumenSDK::Log(event, LumenSDKNS::LogParams(params));
    });
    KovNS::KovBase::SetDebugSource([] { return LumenSDKNS::LumenSDKBase::debug; });
    FrameworkSeams::InstallHubStarter([] { PPSDKHub::Instance(); });
    return true;
}();

}  // namespace
}  // namespace PPSDK
