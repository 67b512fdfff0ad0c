#pragma once
// The house-ads network's on-screen parts (main thread): the full-screen rewarded video and
// interstitial, the bottom banner strip and the debugging screen. Internal to the vendor stand-ins.
#include <string>

#include "platform/vendor/HouseAds.h"

namespace engine::vendor {

class HouseAdsViews {
public:
    static constexpr int kSortOrder = 32767;  // the highest sort order: above every game canvas

    static void OpenFullScreen(HouseAdFormat format, const std::string& adUnitId, const HouseAdsSettings& settings);
    // A close tap on the open full-screen ad; false when none is open or it cannot close yet.
    static bool PressClose();
    // Brings the banner strip of `adUnitId` in line with the network's state.
    static void SyncBanner(const std::string& adUnitId);
    static void OpenDebugger();
    // Destroys every view still alive.
    static void DestroyAll();
};

}  // namespace engine::vendor
