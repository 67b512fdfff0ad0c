#pragma once
// Loads the rewarded-video unit, reloads it after every use and retries failed loads after
// 2, 4, 8, 16, 32, 64, 64 ... seconds. Its reports run on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "ad_sdk/mediation/AdTypes.h"
#include "ad_sdk/mediation/BaseRewardListener.h"

namespace LumenSDKNS {

class MediationRewardController : public std::enable_shared_from_this<MediationRewardController> {
public:
    bool hasInit = false;
    std::string placementId;
    std::shared_ptr<BaseRewardListener> listener = std::make_shared<BaseRewardListener>();
    int retryAttempt = 0;
    bool isReward = false;

    // Ids shorter than 4 characters leave the controller off.
    void Init(const std::optional<std::string>& id);
    void LoadReward();
    bool HasReward();
    LoadingStatus GetLoadingStatus();
    void ShowReward(const std::string& adEntry);

    // The network's reports, on the main thread.
    void OnLoaded(const std::string& unitId);
    void OnLoadFailed(const std::string& unitId, int code);
    void OnDisplayed(const std::string& unitId);
    void OnRewardReceived(const std::string& unitId);
    void OnClicked(const std::string& unitId);
    void OnHidden(const std::string& unitId);
    void OnDisplayFailed(const std::string& unitId, int code);

    // Seconds before the next load after `attempt` failures in a row.
    static int RetryDelay(int attempt);
};

}  // namespace LumenSDKNS
