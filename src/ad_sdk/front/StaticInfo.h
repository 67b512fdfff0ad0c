#pragma once
// What the ad SDK knows about the device and this run; built once, at initialisation.
#include <optional>
#include <string>

namespace LumenSDKNS {

class StaticInfo {
public:
    std::string gameName, pn, appVersion, deviceid, platform, idfa, uid, sessionId, idfv, android_id, attrid;
    std::string anonymousSessionId;   // random, names no device: the session id without consent
    std::optional<std::string> band;  // never filled
    std::string model, deviceName, systemVersion, network;

    StaticInfo() = default;
    // Reads the device bridge; lookups that fail give "" (debug log lines).
    StaticInfo(const std::string& gameName, const std::string& attrid);
};

}  // namespace LumenSDKNS
