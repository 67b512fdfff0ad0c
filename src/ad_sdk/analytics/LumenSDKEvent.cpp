/*
 * Gathers the parameters of an ad event in a LogParams and turns them into a finished record under
 * the matching event name. The show and click builders put the callback's entries before the
 * common ad entries. Building a record already takes a running index, while queuing it is left to
 * the caller.
 */
#include "ad_sdk/analytics/LumenSDKEvent.h"

#include "ad_sdk/mediation/LumenSDKAd.h"

namespace LumenSDKNS {

namespace {

LogParams WithCallback(const CallbackInfoPtr& info) {
    LogParams p;
    if (!info) return p;
    // LogParams does not merge equal keys: an additional entry named "adsource_id" would stay in
    // the list beside the one added below.
    for (auto& [k, v] : info->GetAdditionInfo()) p.Add(k, v);
    p.Add("network_firm_id", info->GetNetworkFirmId());
    p.Add("adsource_id", info->GetAdSourceId());
    p.Add("network_placement_id", info->GetNetworkPlacement());
    return p;
}

void AddAd(LogParams& p, const std::string& unitId, LumenSDKAdType type) {
    p.Add("mediationType", LumenSDKAd::instance()->GetMediationType());
    p.Add("unitId", unitId);
    p.Add("adtype", LumenSDKAdTypeName(type));
}

}  // namespace

LumenSDKLogItem LumenSDKEvent::AdLoad(const std::string& unitId, LumenSDKAdType type) {
    LogParams p;
    AddAd(p, unitId, type);
    return LumenSDKLogItem(AD_LOAD, p);
}

LumenSDKLogItem LumenSDKEvent::AdLoadFail(const std::string& unitId, LumenSDKAdType type, const std::string& code,
                                          const std::string& message) {
    LogParams p;
    AddAd(p, unitId, type);
    p.Add("code", code);
    p.Add("message", message);
    return LumenSDKLogItem(AD_LOAD_FAIL, p);
}

LumenSDKLogItem LumenSDKEvent::AdShow(const std::string& unitId, LumenSDKAdType type, const CallbackInfoPtr& info) {
    // A null `info` gives an empty list here, so the record then holds just the three entries of
    // AddAd.
    LogParams p = WithCallback(info);
    AddAd(p, unitId, type);
    return LumenSDKLogItem(AD_SHOW, p);
}

LumenSDKLogItem LumenSDKEvent::AdClick(const std::string& unitId, LumenSDKAdType type, const CallbackInfoPtr& info) {
    LogParams p = WithCallback(info);
    AddAd(p, unitId, type);
    return LumenSDKLogItem(AD_CLICK, p);
}

}  // namespace LumenSDKNS
