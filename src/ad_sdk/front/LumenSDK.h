#pragma once
// The ad SDK's front: a persistent component created from the template "Load/LumenSDK". On its
// first frame it reads "LumenSDKConfig.json" from the shipped files (the facade's loader may
// replace what it gave), starts the mediation adapter and the attribution component, records
// "game_start", starts the heartbeat and from then on sends analytics every frame.
//
// LumenSDK::Log is the single entry point of the analytics channel; records are accepted from
// any thread and at any time, but only an initialised front sends them. Without a configuration
// the front stays uninitialised for the run: it accepts records and listeners, sends nothing and
// loads no ads.
#include <memory>
#include <string>

#include "ad_sdk/attribution/AttributionInfo.h"
#include "ad_sdk/analytics/LogParams.h"
#include "ad_sdk/front/LumenSDKConfig.h"
#include "ad_sdk/analytics/LumenSDKLogItem.h"
#include "ad_sdk/front/StaticInfo.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"

namespace LumenSDKNS {

class LumenSDK : public engine::Component {
public:
    static const std::string SDK_VERSION;
    static engine::Ref<LumenSDK> instance;
    static LumenSDKConfigPtr config;

    std::shared_ptr<const StaticInfo> staticInfo;
    bool hasInit = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The listener hears the install attribution once, while `owner` lives.
    static void SetAttributionInfoListener(engine::Owner owner, AttributionInfoListener listener);
    static std::shared_ptr<const StaticInfo> GetStaticInfo();
    static void Log(const std::string& eventName, const LogParams& params = {});
    static void Log(LumenSDKLogItem record);

    void RunAfterGetConfig(LumenSDKConfigPtr startConfig);

    // Resets every static of the SDK (queue, index, adapter, attribution, heartbeat, hooks).
    // Installed as an engine shutdown hook by the layer's register call.
    static void ResetStatics();
    static void InstallShutdownHook();

private:
    bool duplicate_ = false;
};

// Boot step until the hub creates the front: instantiates "Load/LumenSDK" when no front lives
// yet and returns the front's object (null when the template cannot be built).
engine::GameObject* EnsureFront();

}  // namespace LumenSDKNS
