/*
 * Builds an analytics record in two stages. The constructor fixes what belongs to the moment of
 * the event: parameters, name, time and index. ToMap later works on a copy and adds the device and
 * session fields, so the record itself stays unchanged and can be mapped again. The index counter
 * is shared by all records and guarded by lockObj.
 */
#include "ad_sdk/analytics/LumenSDKLogItem.h"

#include "ad_sdk/analytics/LogBody.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/front/StaticInfo.h"
#include "platform/core/Privacy.h"

namespace LumenSDKNS {

int LumenSDKLogItem::logIndex = 0;
std::mutex LumenSDKLogItem::lockObj;

// A none value is dropped but an empty text stays: a="1", b=none, c="" gives {"a":"1","c":""}.
// This differs from FilterAndAdd, which drops both.
std::string LumenSDKLogItem::ParamsJson(const LogParams& params) {
    LumenSDKLogItem::Entries kept;
    kept.reserve(params.entries().size());
    for (auto& [k, v] : params.entries())
        if (v) kept.emplace_back(k, *v);
    std::string out;
    LogBody::AppendObject(out, kept, false);
    return out;
}

LumenSDKLogItem::LumenSDKLogItem(const std::string& eventName, const LogParams& params) {
    // Room for the 4 entries added here plus the up to 11 that ToMap appends.
    data.reserve(15);
    FilterAndAdd("value", ParamsJson(params));
    FilterAndAdd("ev", eventName);
    FilterAndAdd("clientTs", std::to_string(LumenSDKBase::GetTimestamp()));
    FilterAndAdd("logIndex", std::to_string(GetIndex()));
}

void LumenSDKLogItem::FilterAndAdd(const std::string& key, const std::optional<std::string>& value) {
    if (value && !value->empty()) data.emplace_back(key, *value);
}

void LumenSDKLogItem::FilterAndAdd(Entries& into, const std::string& key, const std::string& value) {
    if (!value.empty()) into.emplace_back(key, value);
}

LumenSDKLogItem::Entries LumenSDKLogItem::ToMap() const {
    // The local keeps hold of the info while the overload works with the bare pointer.
    auto info = LumenSDK::GetStaticInfo();
    return ToMap(info.get());
}

// Consent is read at this call, not when the record was built, so a change of consent also affects
// records built earlier. Without it at most 5 fields are added instead of 11. A null info yields
// just the record's own entries.
LumenSDKLogItem::Entries LumenSDKLogItem::ToMap(const StaticInfo* info) const {
    Entries out = data;
    if (!info) return out;
    // Copying a vector need not carry over its spare capacity, so the room is reserved again.
    out.reserve(out.size() + 11);
    // Without the player's consent to analytics the records carry no identifier: the session is
    // told apart by a random id that names no device.
    const bool ids = engine::Privacy::AnalyticsIds();
    FilterAndAdd(out, "gameName", info->gameName);
    if (ids) FilterAndAdd(out, "deviceId", info->deviceid);
    FilterAndAdd(out, "package", info->pn);
    FilterAndAdd(out, "appVersion", info->appVersion);
    FilterAndAdd(out, "platform", info->platform);
    if (ids) {
        FilterAndAdd(out, "idfa", info->idfa);
        FilterAndAdd(out, "uid", info->uid);
        FilterAndAdd(out, "idfv", info->idfv);
        FilterAndAdd(out, "androidId", info->android_id);
        FilterAndAdd(out, "attrid", info->attrid);
    }
    FilterAndAdd(out, "sessionId", ids ? info->sessionId : info->anonymousSessionId);
    return out;
}

int LumenSDKLogItem::GetIndex() {
    std::lock_guard<std::mutex> lock(lockObj);
    // Reading and increasing under one lock keeps two threads from getting the same index.
    return logIndex++;
}

void LumenSDKLogItem::ResetIndex() {
    std::lock_guard<std::mutex> lock(lockObj);
    logIndex = 0;
}

}  // namespace LumenSDKNS
