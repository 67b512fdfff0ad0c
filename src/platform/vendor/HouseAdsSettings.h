#pragma once
// How the house-ads network behaves: fill rate, delays, video length, forced error codes.
// Read from a JSON file (StreamingAssets/HouseAds.json unless another path is set):
//   { "fillRate": 1.0, "initDelay": 0.1, "loadDelay": 0.3, "videoLength": 5.0,
//     "interstitialCloseDelay": 2.0, "loadErrorCode": 0, "showErrorCode": 0,
//     "unitLoadErrorCodes": { "<ad unit id>": code }, "seed": 1, "autoClose": false,
//     "networkName": "house", "interstitialInterval": 0, "interstitialsPerScene": 0 }
// Every member is optional. A member of the wrong type or out of range is logged and keeps its
// default; the defaults fill every request.
#include <cstdint>
#include <map>
#include <string>

namespace engine::vendor {

struct HouseAdsSettings {
    double fillRate = 1.0;                // chance that a load fills, 0..1
    double initDelay = 0.1;               // wall seconds until initialisation is reported
    double loadDelay = 0.3;               // wall seconds a load takes
    double videoLength = 5.0;             // game seconds of a rewarded video
    double interstitialCloseDelay = 2.0;  // game seconds until an interstitial may be closed
    int loadErrorCode = 0;                // not 0: every load fails with it
    int showErrorCode = 0;                // not 0: every show fails with it
    std::map<std::string, int> unitLoadErrorCodes;  // loads of these units fail with their code
    uint32_t seed = 1;
    bool autoClose = false;               // a finished video / closable interstitial closes itself
    std::string networkName = "house";
    // Pacing of interstitials, as a network's frequency cap: a loaded interstitial is not ready
    // (and a show fails with kErrorPaced) until `interstitialInterval` seconds of unscaled game
    // time have passed since the last one was shown, and once `interstitialsPerScene` were shown
    // since the last scene load (a picture is one load of its board scene). 0 = no limit.
    double interstitialInterval = 0;
    int interstitialsPerScene = 0;

    // Reads `text`; false (with `error`) when it is not a JSON object, and then `out` holds the
    // defaults. Bad members are reported through `warnings` and keep their defaults.
    static bool Parse(const std::string& text, HouseAdsSettings& out, std::string* error = nullptr,
                      std::string* warnings = nullptr);
    // Reads a file; a missing file gives the defaults (true), a broken one the defaults (false, logged).
    static bool Load(const std::string& path, HouseAdsSettings& out);
};

}  // namespace engine::vendor
