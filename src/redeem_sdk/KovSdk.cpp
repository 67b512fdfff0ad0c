/*
 * Keeps the single SDK object and takes it from creation to an open or closed state. Awake claims
 * the instance and builds the managers; Init stores the callbacks and starts the configuration
 * load, whose result arrives in LoadConfigFinish and decides the status. Update then drives
 * resends and review questions. The status and the instance are process-wide, so a shutdown hook
 * resets both.
 */
#include "redeem_sdk/KovSdk.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "redeem_sdk/KovApi.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/RedeemSdkLayer.h"

namespace KovNS {

KovStatus KovSdk::kovStatus = KovStatus::NOT_INIT;

namespace {

engine::Ref<KovSdk>& Instance() {
    static engine::Ref<KovSdk> instance;
    return instance;
}

}  // namespace

void InstallKovSdkReset() {
    // The process-wide state goes with the engine's objects when the engine shuts down (tests).
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] {
        KovSdk::kovStatus = KovStatus::NOT_INIT;
        Instance() = nullptr;
        KovApi::ResetCallbacks();
    });
}

std::string KovSdk::RULE_URL() { return engine::NetConfig::RedeemUrl() + "/mulitConfigV2"; }
std::string KovSdk::CASH_URL() { return engine::NetConfig::RedeemUrl() + "/submitV2"; }
std::string KovSdk::TIME_UTL() { return engine::NetConfig::RedeemUrl() + "/timestamp"; }
const std::string& KovSdk::AES_SECRET() { return engine::NetConfig::WireKey(); }

KovSdk* KovSdk::GetInstance() { return Instance().get(); }

// A second object destroys itself and returns before building managers, so the records are handled
// by one callback manager and pending requests are not resent twice.
void KovSdk::Awake() {
    if (Instance()) {
        KovBase::Log("object exists!");
        engine::GameObject::Destroy(gameObject());
        return;
    }
    engine::GameObject::DontDestroyOnLoad(gameObject());
    Instance() = engine::Ref<KovSdk>(this);
    kovCallbackManager = std::make_unique<KovCallbackManager>(this);
    achievementManager = std::make_unique<KovAchievementManager>(this);
    reviewStatus = std::make_unique<KovReviewStatus>(this);
    // What earlier builds kept of a cash-out outside these records comes in first.
    kovCallbackManager->MigrateScreenKeys();
    // A cash-out left unanswered by an earlier run goes out again now.
    kovCallbackManager->ResendPending();
}

void KovSdk::Update() {
    // Unscaled time keeps the resend timing independent of the game's time scale, so a paused game
    // does not hold it up.
    if (kovCallbackManager) kovCallbackManager->Tick(engine::Time::unscaledDeltaTime());
    if (reviewStatus && hasInit) reviewStatus->Tick();
}

void KovSdk::OnDestroy() {
    // The duplicate turned away in Awake also comes through here; without the comparison its end
    // would clear the live instance.
    if (Instance().get() == this) Instance() = nullptr;
}

void KovSdk::Init(const InitInfo& info, OpenKovSuccess success, OpenKovFail fail) {
    openKovSuccess = std::move(success);
    openKovFail = std::move(fail);
    InnerInit(info);
}

void KovSdk::InnerInit(const InitInfo& info) {
    if (hasInit) return;
    initInfo = info;
    KovBase::Log("init the sdk object!");
    // The flag and the INITING status are set before the load starts: a nested call returns at the
    // top, and a result delivered during Init() is not overwritten by INITING.
    hasInit = true;
    kovStatus = KovStatus::INITING;
    configManager = std::make_unique<KovConfigManager>(
        this, [this](const std::optional<KovConfig>& config) { LoadConfigFinish(config); }, info);
    configManager->Init();
    // The device is known from here on: how its open reviews were decided is asked at once.
    if (reviewStatus) reviewStatus->Ask("start");
}

// Three outcomes: no config closes without an upload; a config with isSuccess false is kept and
// logged as "kov_open", then closes; one with isSuccess true opens. The fail callback gets the
// same text in both closed cases.
void KovSdk::LoadConfigFinish(const std::optional<KovConfig>& config) {
    if (!config) {
        kovStatus = KovStatus::KOV_CLOSE;
        if (openKovFail) openKovFail("did not pass the rule");
        return;
    }
    kovConfig = config;
    UploadLog("kov_open", {{"kov_sdk_version", KOV_SDK_VERSION},
                           {"is_open", config->isSuccess ? "True" : "False"},
                           {"open_times", std::to_string(achievementManager ? achievementManager->GetOpenTimes() : 0)}});
    if (config->isSuccess) {
        // The pop manager and the KOV_OPEN status come before the success callback, so code run
        // from it already finds the SDK open.
        OpenKov();
        kovStatus = KovStatus::KOV_OPEN;
        if (openKovSuccess) openKovSuccess(*kovConfig);
        // Stays an empty string, not "{}", when there are no achievements or no manager.
        std::string archieves;
        if (achievementManager) {
            auto all = achievementManager->GetAllAchievement();
            if (!all.empty()) {
                nlohmann::ordered_json j = nlohmann::ordered_json::object();
                for (auto& [k, v] : all) j[k] = v;
                archieves = engine::JsonText::Write(j);
            }
        }
        UploadLog("kov_status", {{"archieves", archieves}});
    } else {
        kovStatus = KovStatus::KOV_CLOSE;
        if (openKovFail) openKovFail("did not pass the rule");
    }
}

// Needs kovConfig to hold a value, as it is dereferenced unchecked; LoadConfigFinish assigns it
// just before calling.
void KovSdk::OpenKov() {
    KovBase::Log("open kov with config " + kovConfig->ToString() + " and " +
                 (kovCallbackManager ? kovCallbackManager->ToString() : std::string("no callback manager")));
    kovPopManager = std::make_unique<KovPopManager>(*kovConfig);
}

void KovSdk::UploadLog(const std::string& eventName, const AnalyticsParams& param) { KovAnalytics::Log(eventName, param); }

}  // namespace KovNS

REGISTER_COMPONENT_AS(KovSdk, KovNS::KovSdk, "KovSdk")
