#pragma once
// The banner: created once at the bottom centre, then shown and hidden. The position asked for
// is not used; the banner stays where it was created.
#include <memory>
#include <optional>
#include <string>

#include "ad_sdk/mediation/AdTypes.h"
#include "ad_sdk/mediation/BaseBannerListener.h"

namespace LumenSDKNS {

class MediationBannerController {
public:
    std::string placementId;
    std::shared_ptr<BaseBannerListener> listener = std::make_shared<BaseBannerListener>();
    bool hasInit = false;
    bool canShow = false;  // never set
    BannerPos lastPos = BannerPos::BOTTOM;

    void Init(const std::optional<std::string>& id);
    void ShowOrReShowBanner(BannerPos pos);
    void HideBanner();
    void RemoveBanner();
    LoadingStatus GetLoadingStatus();

    void OnLoaded(const std::string& unitId);
    void OnLoadFailed(const std::string& unitId, int code);
};

}  // namespace LumenSDKNS
