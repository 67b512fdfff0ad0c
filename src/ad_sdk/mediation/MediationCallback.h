#pragma once
// Ad information of a unit, as the mediation network gives it.
#include <map>
#include <memory>
#include <string>

#include "ad_sdk/mediation/CallbackInfo.h"

namespace LumenSDKNS {

class MediationCallback : public CallbackInfo {
public:
    MediationCallback(std::string networkName, std::string adUnitId)
        : networkName_(std::move(networkName)), adUnitId_(std::move(adUnitId)) {}
    // Reads the network's ad information of `unitId`.
    static CallbackInfoPtr ForUnit(const std::string& unitId);

    std::string GetNetworkFirmId() const override { return networkName_; }
    std::string GetNetworkPlacement() const override { return ""; }
    std::string GetAdSourceId() const override { return adUnitId_; }
    std::map<std::string, std::string> GetAdditionInfo() const override { return {}; }

private:
    std::string networkName_, adUnitId_;
};

}  // namespace LumenSDKNS
