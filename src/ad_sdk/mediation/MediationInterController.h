#pragma once
// Loads the interstitial unit, reloads it after every use and retries failed loads with the
// same growing delay as rewarded videos. Its reports run on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "ad_sdk/mediation/AdTypes.h"
#include "ad_sdk/mediation/BaseIntersitialListener.h"

namespace LumenSDKNS {

class MediationInterController : public std::enable_shared_from_this<MediationInterController> {
public:
    bool hasInit = false;
    std::string placementId;
    std::shared_ptr<BaseIntersitialListener> listener = std::make_shared<BaseIntersitialListener>();
    int retryAttempt = 0;

    void Init(const std::optional<std::string>& id);
    void LoadInter();
    bool HasInterstitial();
    LoadingStatus GetLoadingStatus();
    void ShowInterstitial(const std::string& adEntry);

    void OnLoaded(const std::string& unitId);
    void OnLoadFailed(const std::string& unitId, int code);
    void OnDisplayed(const std::string& unitId);
    void OnDisplayFailed(const std::string& unitId, int code);
    void OnHidden(const std::string& unitId);
};

}  // namespace LumenSDKNS
