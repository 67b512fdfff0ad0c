#pragma once
// The redeem SDK's core object: a persistent component created from the template "Load/KovSdk".
// It starts with the device information from the facade, loads the remote configuration and ends
// open (KOV_OPEN) or closed (KOV_CLOSE) for the rest of the run.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "redeem_sdk/KovAchievementManager.h"
#include "redeem_sdk/KovAnalytics.h"
#include "redeem_sdk/KovCallbackManager.h"
#include "redeem_sdk/KovConfig.h"
#include "redeem_sdk/KovConfigManager.h"
#include "redeem_sdk/KovPopManager.h"
#include "redeem_sdk/KovReviewStatus.h"
#include "redeem_sdk/KovTypes.h"

namespace KovNS {

using OpenKovSuccess = std::function<void(const KovConfig& config)>;
using OpenKovFail = std::function<void(const std::string& msg)>;

class KovSdk : public engine::Component {
public:
    static constexpr const char* KOV_SDK_VERSION = "kovv2-v0.1.4";
    // Addresses and key are settings (NetConfig), read at use.
    static std::string RULE_URL();
    static std::string CASH_URL();
    static std::string TIME_UTL();
    static const std::string& AES_SECRET();

    static KovStatus kovStatus;
    static KovSdk* GetInstance();

    InitInfo initInfo;
    std::optional<KovConfig> kovConfig;
    bool hasInit = false;
    std::unique_ptr<KovCallbackManager> kovCallbackManager;
    std::unique_ptr<KovReviewStatus> reviewStatus;
    std::unique_ptr<KovAchievementManager> achievementManager;
    std::unique_ptr<KovPopManager> kovPopManager;
    std::unique_ptr<KovConfigManager> configManager;
    OpenKovSuccess openKovSuccess;
    OpenKovFail openKovFail;

    void Awake() override;
    // Drives the resend of unanswered cash-out requests and the questions on open reviews.
    void Update() override;
    void OnDestroy() override;

    // Replaces the callbacks; only the first call starts loading.
    void Init(const InitInfo& info, OpenKovSuccess success, OpenKovFail fail);
    void InnerInit(const InitInfo& info);
    void LoadConfigFinish(const std::optional<KovConfig>& config);
    void OpenKov();

    static void UploadLog(const std::string& eventName, const AnalyticsParams& param);
};

}  // namespace KovNS
