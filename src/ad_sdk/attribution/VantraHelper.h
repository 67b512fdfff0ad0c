#pragma once
// The attribution component over the attribution vendor SDK.
#include <map>
#include <optional>
#include <string>

#include "ad_sdk/attribution/AttributionHelper.h"

namespace LumenSDKNS {

class VantraHelper : public AttributionHelper {
public:
    static VantraHelper& Instance();

    std::string getAttrName() override { return "vantra"; }
    std::string getAttrVersion() override { return "v0.0.5-vantra"; }
    void InnerInit(engine::Component* component, LumenSDKConfigPtr config) override;
    std::string GetAttributionDeviceId() override;

    // The vendor's conversion data as a map.
    void Callback(const std::map<std::string, std::optional<std::string>>& map);
};

}  // namespace LumenSDKNS
