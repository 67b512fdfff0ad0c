#pragma once
// Where the player came from: a media source with its campaign, or "Organic".
#include <functional>
#include <optional>
#include <string>

namespace LumenSDKNS {

class AttributionInfo {
public:
    std::optional<std::string> network;
    std::optional<std::string> campaign;
    std::optional<std::string> adgroup;
    std::optional<std::string> createive;
};

using AttributionInfoListener = std::function<void(const AttributionInfo&)>;

}  // namespace LumenSDKNS
