#pragma once
// Stand-in for the ad-mediation network SDK: a local "house ads" network.
//
// Per ad unit it loads, reports ready and shows rewarded videos and interstitials, and keeps one
// bottom-centre banner per banner unit. Loads take a short wall-clock delay and fill by the
// settings (HouseAdsSettings). Every report (initialised, loaded, load failed, displayed,
// display failed, clicked, hidden, reward received) is made from the network's own worker thread,
// as real networks do; listeners must hand them to the main thread themselves.
//
// Showing an ad opens a full-screen view drawn by the engine over everything: a rewarded video
// counts down its length and grants the reward when it ends; it has a close button at once
// (closing early gives no reward). An interstitial gets its close button after its close delay
// (2 s by default). Interstitials are paced by the settings (a minimum interval and a cap per
// scene load): a paced one stays loaded but is not ready. Both are canvases of the highest sort order. Tapping the
// ad itself reports a click. Calls other than the reports belong to the main thread.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Owner.h"
#include "platform/vendor/HouseAdsSettings.h"

namespace engine::vendor {

enum class HouseAdFormat { Rewarded = 0, Interstitial = 1, Banner = 2 };
enum class HouseBannerPosition { BottomCenter = 0 };
enum class HouseAdLoadState { None = 0, Loading = 1, Ready = 2, Failed = 3 };

const char* HouseAdFormatName(HouseAdFormat f);
const char* HouseAdLoadStateName(HouseAdLoadState s);

// Reports of one ad format. Every call arrives on the network's worker thread.
class HouseAdsListener {
public:
    virtual ~HouseAdsListener() = default;
    virtual void OnAdLoaded(const std::string& /*adUnitId*/) {}
    virtual void OnAdLoadFailed(const std::string& /*adUnitId*/, int /*errorCode*/) {}
    virtual void OnAdDisplayed(const std::string& /*adUnitId*/) {}
    virtual void OnAdDisplayFailed(const std::string& /*adUnitId*/, int /*errorCode*/) {}
    virtual void OnAdClicked(const std::string& /*adUnitId*/) {}
    virtual void OnAdHidden(const std::string& /*adUnitId*/) {}
    virtual void OnRewardReceived(const std::string& /*adUnitId*/) {}
};

struct HouseAdInfo {
    std::string adUnitId;
    std::string networkName;
    HouseAdFormat format = HouseAdFormat::Rewarded;
    HouseAdLoadState state = HouseAdLoadState::None;
    bool personalised = false;  // whether the last load asked for personalised ads
};

class HouseAds {
public:
    static constexpr int kErrorNotInitialized = -1;
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorAlreadyShowing = -23;
    static constexpr int kErrorNotReady = -24;
    static constexpr int kErrorPaced = -25;  // an interstitial held back by the pacing settings

    static void SetSdkKey(const std::string& key);
    static void SetVerboseLogging(bool on);
    // Starts the network; `onInitialized` runs on the worker thread once it is ready, unless its
    // owner is gone by then. The owner is checked on the worker thread: a shared object or token,
    // never an engine object. Without a key nothing starts (logged).
    static void Initialize(Owner owner, std::function<void()> onInitialized);
    static bool isInitialized();
    // Opens the debugging screen: the units and their load states.
    static void ShowDebugger();

    static void SetListener(HouseAdFormat format, std::shared_ptr<HouseAdsListener> listener);

    // `personalised` false asks for contextual ads only (the player did not consent).
    static void LoadRewardedAd(const std::string& adUnitId, bool personalised = false);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId);
    static void LoadInterstitial(const std::string& adUnitId, bool personalised = false);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId);
    // Creating a banner loads it; it stays hidden until ShowBanner.
    static void CreateBanner(const std::string& adUnitId, HouseBannerPosition position, bool personalised = false);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);

    static HouseAdInfo GetAdInfo(const std::string& adUnitId);
    static std::vector<HouseAdInfo> Units();

    // Settings: the file is read by Initialize unless SetSettings gave them.
    static void SetSettingsPath(const std::string& path);  // "" = StreamingAssets/HouseAds.json
    static std::string settingsPath();
    static void SetSettings(const HouseAdsSettings& settings);
    static HouseAdsSettings settings();

    // What the full-screen views and the banner report (main thread).
    static void ViewRewardEarned(const std::string& adUnitId);
    static void ViewClicked(HouseAdFormat format, const std::string& adUnitId);
    static void ViewClosed(HouseAdFormat format, const std::string& adUnitId);
    static void BannerImpression(const std::string& adUnitId);
    // The ad on screen now ("" when none) and a tap on its close button, as the player does.
    static std::string showingUnit();
    static bool PressClose();
    struct BannerState {
        bool exists = false, visible = false, loaded = false;
        Color background = Color::white();
    };
    static BannerState bannerState(const std::string& adUnitId);

    // Blocks until the worker has nothing left to do (tests; includes pending load delays).
    static void WaitIdle();
    static bool IsWorkerThread();
    static std::thread::id workerThreadId();
    // Stops the worker, drops every unit, listener and view (engine shutdown, tests).
    static void Reset();
};

}  // namespace engine::vendor
