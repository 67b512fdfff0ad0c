/*
 * Receives the install's attribution from the vendor library and hands it once to a registered
 * listener. VantraHelper::InnerInit starts the vendor with a VantraMono as receiver; its OnMessage
 * passes conversion data to VantraHelper::Callback, which stores it in info and calls CallOnce.
 * The listener may be set before or after the data arrives, since both paths end in CallOnce. The
 * helper is one process-wide object, so info, listener and hasCall last until Reset.
 */
#include <memory>

#include "ad_sdk/attribution/AttributionHelper.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/analytics/LumenSDKEvent.h"
#include "ad_sdk/attribution/VantraHelper.h"
#include "ad_sdk/attribution/VantraMono.h"
#include "platform/core/Log.h"
#include "platform/core/Privacy.h"
#include "platform/core/Registry.h"
#include "platform/vendor/AttributionVendor.h"

namespace LumenSDKNS {

using engine::vendor::AttributionVendor;

// ---- AttributionHelper ----

void AttributionHelper::SetAttributionInfoListener(engine::Owner owner, AttributionInfoListener listener) {
    // Replaces any earlier listener. hasCall is left alone, so a listener set after the delivery
    // is not called until Reset has run.
    attributionInfoOwner = std::move(owner);
    attributionInfoDelegate = std::move(listener);
    if (info) CallOnce();
}

void AttributionHelper::CallOnce() {
    // A listener whose owner is gone is not called and does not use up the one delivery.
    if (!attributionInfoDelegate || hasCall || !info || !attributionInfoOwner.alive()) return;
    // Marked first so that a listener registering again from inside the call cannot deliver twice.
    hasCall = true;
    // The listener gets a copy, and the log below uses it too, so both see the same values even if
    // the listener causes info to be reset or replaced.
    AttributionInfo delivered = *info;
    attributionInfoDelegate(delivered);
    // Logged after the listener returns and behind the same hasCall check, so once per delivery.
    // Without consent to analytics ids attr_id is none, and none values are left out of the
    // record.
    LumenSDK::Log(LumenSDKEvent::ATTR_ON, LogParams{{"attr_name", getAttrName()},
                                                    {"attr_version", getAttrVersion()},
                                                    {"attr_id", engine::Privacy::AnalyticsIds()
                                                                    ? std::optional<std::string>(GetAttributionDeviceId())
                                                                    : std::nullopt},
                                                    {"network", delivered.network},
                                                    {"campaign", delivered.campaign},
                                                    {"adgroup", delivered.adgroup},
                                                    {"createive", delivered.createive}});
}

// Points to a function-local static inside VantraHelper::Instance, so callers must not delete it.
AttributionHelper* AttributionHelper::GetInstance() {
    static AttributionHelper* instance = AttributionFactory::Build();
    return instance;
}

// Clearing hasCall allows one more delivery; dropping info with it keeps the next listener from
// receiving the previous run's data.
void AttributionHelper::Reset() {
    AttributionHelper* h = GetInstance();
    h->info.reset();
    h->attributionInfoDelegate = nullptr;
    h->attributionInfoOwner = {};
    h->hasCall = false;
}

// The one place that picks the attribution provider behind AttributionHelper.
AttributionHelper* AttributionFactory::Build() { return &VantraHelper::Instance(); }

// ---- VantraHelper ----

VantraHelper& VantraHelper::Instance() {
    static VantraHelper helper;
    return helper;
}

// A missing key is only logged and start-up goes on with an empty key, while a missing or
// destroyed component ends it, since the receiver would have no object to live on.
void VantraHelper::InnerInit(engine::Component* component, LumenSDKConfigPtr config) {
    if (!config || !config->vantraKey || config->vantraKey->empty())
        engine::Log::Error("find error! no vantra key has set");
    if (!component || component->destroyed()) {
        engine::Log::Error("attribution: no component to attach the listener to");
        return;
    }
    engine::GameObject* owner = component->gameObject();
    // An existing child is reused, so a repeated call does not add a second InternalObject under
    // the same owner.
    engine::GameObject* internal = owner->FindChild("InternalObject");
    if (internal) {
        engine::Log::Info("find InternalObject auto");
    } else {
        internal = engine::GameObject::Create("InternalObject", owner);
        engine::Log::Info("add InternalObject auto");
    }
    VantraMono* mono = internal->AddComponent<VantraMono>();
    bool debug = config && config->debug;
    // The debug choice is made before Init and Start so that it already holds when the vendor
    // begins its work. A null config counts as debug off.
    AttributionVendor::SetDebug(debug);
    AttributionVendor::SetCollectAndroidId(true);
    AttributionVendor::Init(config && config->vantraKey ? *config->vantraKey : "",
                            config && config->appleid ? *config->appleid : "", mono);
    AttributionVendor::Start();
}

std::string VantraHelper::GetAttributionDeviceId() { return AttributionVendor::GetInstallId(); }

void VantraHelper::Callback(const std::map<std::string, std::optional<std::string>>& map) {
    auto entry = [&](const char* key) -> std::optional<std::string> {
        auto it = map.find(key);
        // A key that is absent and a key present without a value both come back as none.
        return it == map.end() ? std::nullopt : it->second;
    };
    AttributionInfo next;
    auto status = entry("install_status");
    // With install_status "Non-organic", source "netA", campaign "c1" and no site_id, network is
    // "netA", campaign "c1" and adgroup none. Any other status, or none at all, counts as organic.
    if (status && *status == "Non-organic") {
        next.network = entry("source");
        next.campaign = entry("campaign");
        next.adgroup = entry("site_id");
        next.createive = entry("");
    } else {
        next.network = "Organic";
        // Empty texts rather than none, so an organic install still logs these keys, with empty
        // values.
        next.campaign = next.adgroup = next.createive = std::string();
    }
    // Later conversion data still replaces info, but CallOnce does not deliver it once hasCall is
    // set.
    info = next;
    CallOnce();
}

// ---- VantraMono ----

void VantraMono::OnMessage(const std::string& method, const std::string& arg) {
    if (method == AttributionVendor::kConversionData) {
        engine::Log::Info("callback " + arg);
        VantraHelper::Instance().Callback(AttributionVendor::ConversionDataToMap(arg));
    } else if (method == AttributionVendor::kConversionFailed) {
        engine::Log::Info("attribution conversion data failed: " + arg);
    } else if (method == AttributionVendor::kAppOpenAttribution) {
        engine::Log::Info("attribution app open: " + arg);
    } else if (method == AttributionVendor::kAppOpenAttributionFailed) {
        engine::Log::Info("attribution app open failed: " + arg);
    }
}

}  // namespace LumenSDKNS

REGISTER_COMPONENT_AS(VantraMono, LumenSDKNS::VantraMono, "VantraMono")
