/*
 * Fixes the texts that go out as a record's "ev" entry and offers builders for the ad events,
 * which return a record without queuing it.
 */
#pragma once
// Event names of the analytics channel and the builders of the ad events.
#include <string>

#include "ad_sdk/mediation/AdTypes.h"
#include "ad_sdk/mediation/CallbackInfo.h"
#include "ad_sdk/analytics/LumenSDKLogItem.h"

namespace LumenSDKNS {

class LumenSDKEvent {
public:
    // These texts are written into the records as they stand, so changing one changes what the log
    // service receives.
    static constexpr const char* GAME_START = "game_start";
    static constexpr const char* ATTR_ON = "attr_on";
    static constexpr const char* HEARTBEAT = "heartbeat";
    static constexpr const char* AD_LOAD = "ad_load";
    static constexpr const char* AD_LOAD_FAIL = "ad_load_fail";
    static constexpr const char* AD_SHOW = "ad_show";
    static constexpr const char* AD_SHOW_FAIL = "ad_show_fail";  // never recorded
    static constexpr const char* AD_CLICK = "ad_click";
    // The builders take "adtype" from LumenSDKAdTypeName and not from these three texts, so a
    // change here does not alter their records.
    static constexpr const char* AD_TYPE_REWARD = "reward";
    static constexpr const char* AD_TYPE_INTERSTITIAL = "interstitial";
    static constexpr const char* AD_TYPE_BANNER = "banner";

    static LumenSDKLogItem AdLoad(const std::string& unitId, LumenSDKAdType type);
    static LumenSDKLogItem AdLoadFail(const std::string& unitId, LumenSDKAdType type, const std::string& code,
                                      const std::string& message);
    // Without `info` the three callback entries are left out.
    static LumenSDKLogItem AdShow(const std::string& unitId, LumenSDKAdType type, const CallbackInfoPtr& info);
    // Carries the same entries as AdShow for the same arguments; only the event name differs.
    static LumenSDKLogItem AdClick(const std::string& unitId, LumenSDKAdType type, const CallbackInfoPtr& info);
};

}  // namespace LumenSDKNS
