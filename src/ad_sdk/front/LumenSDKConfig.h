#pragma once
// The ad SDK's configuration, read from the shipped "LumenSDKConfig.json". A loader installed by
// the facade may replace or amend what the file gave.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Owner.h"

namespace engine {
class Component;
}

namespace LumenSDKNS {

class LumenSDKConfig;
using LumenSDKConfigPtr = std::shared_ptr<LumenSDKConfig>;
// Receives the configuration read from the file (may be none), returns the one to use (may be none).
using LumenSDKConigLoader = std::function<LumenSDKConfigPtr(LumenSDKConfigPtr)>;

class LumenSDKConfig {
public:
    using Text = std::optional<std::string>;

    Text gameName;
    Text adjustAppkey;
    Text vantraKey;
    Text ryKey;
    Text ryChannel;
    Text appleid = std::string();
    Text toponAppid;
    Text toponKey;
    Text rewardPlacementId;
    Text interstitialPlacementId;
    Text bannePlacementId;
    int bannerWidth = 0;
    int bannerHeight = 0;
    bool chn = false;
    Text adtag;
    bool debug = false;

    static LumenSDKConigLoader configLoader;
    static const std::string fileName;
    static std::function<void(LumenSDKConfigPtr)> configCallback;
    static engine::Owner configCallbackOwner;  // GetConfig's component

    int GetBannerWidth() const { return bannerWidth; }
    int GetBannerHeight() const { return bannerHeight; }
    std::string toString() const;

    // Keeps `callback` and starts on `component` the task that reads the file.
    static void GetConfig(engine::Component* component, std::function<void(LumenSDKConfigPtr)> callback);
    static void SetLumenSDKConfigLoader(LumenSDKConigLoader loader);
    static void RunAfterReadFile(const std::string& text);
    // None when the text is empty, not an object, or holds a value of the wrong type (logged).
    static LumenSDKConfigPtr ParseFileContent(const std::string& text);

    // Typed readers of one key. A missing key gives none / the default; a value of the wrong
    // JSON type (or null for a number or boolean) throws std::runtime_error.
    static Text GetStringFromDict(const nlohmann::ordered_json& map, const std::string& key);
    static int64_t GetLongFromDict(const nlohmann::ordered_json& map, const std::string& key, int64_t def);
    static bool GetBoolFromDict(const nlohmann::ordered_json& map, const std::string& key, bool def);

    static void Reset();
};

}  // namespace LumenSDKNS
