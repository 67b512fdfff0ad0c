/*
 * Brings the ad SDK up in stages and then drives it frame by frame. Awake settles which front is
 * the one instance, Start asks for the configuration, and RunAfterGetConfig, called back with the
 * result, starts the adapter, the attribution component and the heartbeat. Only its last step sets
 * hasInit, which opens Update. The static calls need no front: log records go straight to the
 * analytics queue and listeners to the attribution helper.
 */
#include "ad_sdk/front/LumenSDK.h"

#include "ad_sdk/attribution/AttributionHelper.h"
#include "ad_sdk/mediation/LumenSDKAd.h"
#include "ad_sdk/analytics/LumenSDKAnalytics.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/analytics/LumenSDKEvent.h"
#include "ad_sdk/analytics/LumenSDKHeartbeat.h"
#include "ad_sdk/front/MainThreadDispatcher.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace LumenSDKNS {

const std::string LumenSDK::SDK_VERSION = "v0.3.2";
engine::Ref<LumenSDK> LumenSDK::instance;
LumenSDKConfigPtr LumenSDK::config;

void LumenSDK::InstallShutdownHook() {
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { LumenSDK::ResetStatics(); });
}

// Clearing `instance` first makes GetStaticInfo return null for the rest of the reset. A new part
// of the SDK that keeps static state needs its own line here, or that state outlives the shutdown.
void LumenSDK::ResetStatics() {
    instance = nullptr;
    config = nullptr;
    LumenSDKConfig::Reset();
    LumenSDKBase::Reset();
    LumenSDKAnalytics::instance().Reset();
    LumenSDKLogItem::ResetIndex();
    LumenSDKHeartbeat::instance().Reset();
    AttributionHelper::Reset();
    LumenSDKAd::Reset();
    MainThreadDispatcher::Reset();
}

// The first front claims `instance` and keeps its object across scene loads. A later one marks
// itself and destroys its own object, leaving the first untouched.
void LumenSDK::Awake() {
    if (instance && instance.get() != this) {
        duplicate_ = true;
        engine::GameObject::Destroy(gameObject());
        return;
    }
    engine::GameObject::DontDestroyOnLoad(gameObject());
    instance = this;
}

void LumenSDK::Start() {
    // Covers a duplicate whose Start still runs after Awake asked for its destruction: without the
    // check it would read the configuration again and replace the stored callback. Its hasInit
    // stays false, so Update does nothing either.
    if (duplicate_) return;
    gameObject()->AddComponent<MainThreadDispatcher>();
    // The config callback belongs to the component it is read on: this one.
    LumenSDKConfig::GetConfig(this, [this](LumenSDKConfigPtr c) { RunAfterGetConfig(std::move(c)); });
}

void LumenSDK::Update() {
    // False until RunAfterGetConfig has finished, and for good when there was no configuration.
    if (!hasInit) return;
    LumenSDKAnalytics::instance().UpdateSend(this);
    LumenSDKAd::instance()->Update();
    AttributionHelper::GetInstance()->update();
}

void LumenSDK::RunAfterGetConfig(LumenSDKConfigPtr startConfig) {
    // Stored before the null check, so the static also shows null when no configuration was found.
    config = startConfig;
    if (!startConfig) {
        engine::Log::Warning("LumenSDK fail to get any config from file or code");
        return;
    }
    // Set ahead of the LumenSDKBase::Log call below, which writes nothing while `debug` is off.
    LumenSDKBase::debug = startConfig->debug;
    if (startConfig->chn) {
        engine::Log::Info("set to upload log to chn");
        LumenSDKAnalytics::instance().SetChn();
    }
    AttributionHelper* attribution = AttributionHelper::GetInstance();
    auto& adapter = LumenSDKAd::instance();
    engine::Log::Info("init sdk with " + SDK_VERSION + " " + attribution->getAttrVersion() + " " +
                      adapter->GetMediationType() + " " + adapter->GetMediationVersion());
    LumenSDKBase::Log("init sdk with " + SDK_VERSION + startConfig->toString());

    adapter->Init(startConfig);
    attribution->InnerInit(this, startConfig);
    // Built after InnerInit because it asks the attribution component for its device id, and
    // before the start record below, which reads its model and band.
    staticInfo = std::make_shared<StaticInfo>(startConfig->gameName.value_or(""), attribution->GetAttributionDeviceId());

    Log(LumenSDKEvent::GAME_START, LogParams{{"model", staticInfo->model},
                                             {"band", staticInfo->band},
                                             {"version", SDK_VERSION},
                                             {"debug", startConfig->debug ? "True" : "False"},
                                             {"attr_name", attribution->getAttrName()},
                                             {"attr_version", attribution->getAttrVersion()},
                                             {"ad_mediation_type", adapter->GetMediationType()},
                                             {"ad_mediation_version", adapter->GetMediationVersion()},
                                             {"channel", startConfig->ryChannel},
                                             {"adtag", startConfig->adtag.value_or("")}});
    LumenSDKHeartbeat::instance().StartToSend(this);
    // Last on purpose: Update must not touch the adapter or the attribution component before both
    // are initialised.
    hasInit = true;
}

void LumenSDK::SetAttributionInfoListener(engine::Owner owner, AttributionInfoListener listener) {
    AttributionHelper::GetInstance()->SetAttributionInfoListener(std::move(owner), std::move(listener));
}

std::shared_ptr<const StaticInfo> LumenSDK::GetStaticInfo() {
    // Null without a front, and also while a front exists but RunAfterGetConfig has not yet built
    // the info, so callers must check.
    LumenSDK* front = instance.get();
    return front ? front->staticInfo : nullptr;
}

void LumenSDK::Log(const std::string& eventName, const LogParams& params) {
    Log(LumenSDKLogItem(eventName, params));
}

void LumenSDK::Log(LumenSDKLogItem record) {
    LumenSDKAnalytics::instance().AddLog(std::move(record));
}

engine::GameObject* EnsureFront() {
    // Goes by `instance`, which Awake sets. Should a second front be created all the same, Awake
    // destroys it.
    if (LumenSDK* front = LumenSDK::instance.get()) return front->gameObject();
    engine::GameObject* go = engine::Instantiate("Load/LumenSDK");
    if (!go) engine::Log::Error("LumenSDK: cannot create the front from \"Load/LumenSDK\"");
    return go;
}

}  // namespace LumenSDKNS

REGISTER_COMPONENT_AS(LumenSDK, LumenSDKNS::LumenSDK, "LumenSDK")
