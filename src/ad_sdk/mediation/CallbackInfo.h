#pragma once
// What the mediation layer tells about the ad behind a callback.
#include <map>
#include <memory>
#include <string>

namespace LumenSDKNS {

class CallbackInfo {
public:
    virtual ~CallbackInfo() = default;
    virtual std::string GetNetworkFirmId() const = 0;
    virtual std::string GetNetworkPlacement() const = 0;
    virtual std::string GetAdSourceId() const = 0;
    virtual std::map<std::string, std::string> GetAdditionInfo() const = 0;
};

// May be none: a callback without ad information.
using CallbackInfoPtr = std::shared_ptr<const CallbackInfo>;

}  // namespace LumenSDKNS
