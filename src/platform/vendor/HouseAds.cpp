/*
 * Simulates an ad network with rewarded, interstitial and banner units, whose loads succeed or
 * fail by settings and a seeded random generator. A key must be set before Initialize, and loads
 * are refused until its delayed job has run; a full-screen unit must then be loaded again for each
 * show. Loads, shows and banner calls change one shared record under a mutex, and listeners hear
 * the results on the worker thread with that mutex released. The views report back through the
 * View... calls and BannerImpression, and ViewClosed is what lets the next full-screen ad open.
 */
#include "platform/vendor/HouseAds.h"

#include <array>
#include <map>
#include <mutex>
#include <random>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/vendor/HouseAdsViews.h"
#include "platform/vendor/HouseAdsWorker.h"
#include "platform/vendor/VendorLayer.h"

namespace engine::vendor {

namespace {

// What is known of one ad unit id. Full-screen units use the format and load state; the banner
// fields matter only once CreateBanner has set bannerCreated.
struct Unit {
    HouseAdFormat format = HouseAdFormat::Rewarded;
    HouseAdLoadState state = HouseAdLoadState::None;
    bool bannerCreated = false;
    bool bannerVisible = false;
    bool impressionSent = false;  // once per show of the banner
    bool personalised = false;    // what the last load asked for
    Color background = Color::white();
};

struct HouseAdsData {
    // Guards the fields below and is not recursive. It is released before listeners or views are
    // called, because they can call HouseAds functions that lock it.
    std::mutex mutex;
    std::string key;
    bool verbose = false;
    bool initStarted = false;
    bool initialized = false;
    HouseAdsSettings settings;
    bool settingsGiven = false;
    std::string settingsPath;
    // Indexed by the numeric value of HouseAdFormat. A new format needs a larger array here and in
    // Reset, which swaps with one of the same type.
    std::array<std::shared_ptr<HouseAdsListener>, 3> listeners;
    std::map<std::string, Unit> units;
    // Decides random fills. The same seed and the same order of draws give the same results, so a
    // run can be repeated.
    std::mt19937 rng{1};
    // Empty means that no full-screen ad is open. Show fills it and ViewClosed clears it; until
    // then every other Show is refused.
    std::string showingUnit;
    HouseAdFormat showingFormat = HouseAdFormat::Rewarded;
    // Interstitial pacing (main thread): when the last one was shown, how many since a scene load.
    bool interstitialShown = false;
    double lastInterstitialAt = 0;
    int interstitialsThisScene = 0;
    // Declared last and so destroyed first, while the mutex and maps that its jobs use still
    // exist.
    HouseAdsWorker worker;
};

HouseAdsData& HouseAdState() {
    static HouseAdsData s;
    return s;
}

// Takes the mutex itself to read the flag, so it must be called with the mutex released.
void Verbose(const std::string& line) {
    bool on;
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        on = HouseAdState().verbose;
    }
    if (on) Log::Info("house ads: " + line);
}

// Posts a report of `format` to the worker; it runs the listener there.
template <class F>
void Report(HouseAdFormat format, double delay, F call) {
    HouseAdState().worker.Post(delay, [format, call] {
        // The listener is looked up when the job runs, not when it is posted, so a report still
        // waiting goes to whoever is set by then. The shared pointer keeps it alive through the
        // call even if SetListener replaces it meanwhile.
        std::shared_ptr<HouseAdsListener> l;
        {
            std::lock_guard<std::mutex> lock(HouseAdState().mutex);
            l = HouseAdState().listeners[static_cast<size_t>(format)];
        }
        if (l) call(*l);
    });
}

// Moves a unit to Loading and posts a job that settles it as Ready or Failed after the configured
// delay. A unit that was Ready goes through Loading again and is not ready meanwhile.
void StartLoad(HouseAdFormat format, const std::string& unit, bool personalised) {
    HouseAdsData& s = HouseAdState();
    double delay;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.initialized) {
            Report(format, 0, [unit](HouseAdsListener& l) { l.OnAdLoadFailed(unit, HouseAds::kErrorNotInitialized); });
            return;
        }
        Unit& u = s.units[unit];
        u.format = format;
        u.personalised = personalised;
        // The job already posted will settle the unit, so a repeated request adds no second job
        // and no second report.
        if (u.state == HouseAdLoadState::Loading) return;
        u.state = HouseAdLoadState::Loading;
        delay = s.settings.loadDelay;
    }
    Verbose(std::string("loading ") + HouseAdFormatName(format) + " " + unit +
            (personalised ? "" : " (non-personalised)"));
    s.worker.Post(delay, [format, unit] {
        HouseAdsData& st = HouseAdState();
        int code = 0;
        std::shared_ptr<HouseAdsListener> l;
        {
            std::lock_guard<std::mutex> lock(st.mutex);
            auto it = st.units.find(unit);
            // Only a unit that is still Loading is settled. If its state has changed since the job
            // was posted, the job ends without a report.
            if (it == st.units.end() || it->second.state != HouseAdLoadState::Loading) return;
            auto forced = st.settings.unitLoadErrorCodes.find(unit);
            // A code set for this unit goes first, even 0, which makes its load succeed whatever
            // the other settings say. Next comes the general error code, and only then a random
            // draw from 0 up to but not including 1. With a fill rate of 0.7 a draw of 0.65 loads
            // and one of 0.7 gives no fill; a rate of 0 always fails. Forced results use up no
            // draw.
            if (forced != st.settings.unitLoadErrorCodes.end()) code = forced->second;
            else if (st.settings.loadErrorCode != 0) code = st.settings.loadErrorCode;
            else if (std::uniform_real_distribution<double>(0, 1)(st.rng) >= st.settings.fillRate) code = HouseAds::kErrorNoFill;
            it->second.state = code ? HouseAdLoadState::Failed : HouseAdLoadState::Ready;
            l = st.listeners[static_cast<size_t>(format)];
        }
        Verbose(std::string(HouseAdFormatName(format)) + " " + unit + (code ? " failed to load, code " + std::to_string(code) : " loaded"));
        if (!l) return;
        if (code) l->OnAdLoadFailed(unit, code);
        else l->OnAdLoaded(unit);
    });
}

// True while the pacing settings hold interstitials back. Call with the mutex held.
bool InterstitialPaced(const HouseAdsData& s) {
    // A cap of 0 or less switches this limit off. With a cap of 2, the third interstitial of a
    // scene is held back.
    if (s.settings.interstitialsPerScene > 0 && s.interstitialsThisScene >= s.settings.interstitialsPerScene) return true;
    // With an interval of 30 and the last one shown at 100, a show at 120 is held back and one at
    // 130 is allowed. The epsilon lets through a time that falls short of the interval by a
    // rounding error.
    return s.interstitialShown && s.settings.interstitialInterval > 0 &&
           Time::unscaledTime() - s.lastInterstitialAt < s.settings.interstitialInterval - Time::kEpsilon;
}

// The unit must be loaded under the same format it is asked for. A paced interstitial counts as
// not ready although its state stays Ready, so it becomes ready again without a new load.
bool IsReady(HouseAdFormat format, const std::string& unit) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    auto it = HouseAdState().units.find(unit);
    if (it == HouseAdState().units.end() || it->second.format != format || it->second.state != HouseAdLoadState::Ready)
        return false;
    return format != HouseAdFormat::Interstitial || !InterstitialPaced(HouseAdState());
}

// Picks the first reason against showing, or claims the screen, in one locked step, so two calls
// cannot both open an ad. Every refusal reaches the listener as OnAdDisplayFailed with its code.
void Show(HouseAdFormat format, const std::string& unit) {
    HouseAdsData& s = HouseAdState();
    int code = 0;
    HouseAdsSettings settings;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.units.find(unit);
        // The order decides which code is reported: an open ad hides every other reason, and a
        // configured show error comes before the test for a loaded unit. Pacing is tested last, so
        // kErrorPaced means that the ad was otherwise ready.
        if (!s.showingUnit.empty()) code = HouseAds::kErrorAlreadyShowing;
        else if (s.settings.showErrorCode != 0) code = s.settings.showErrorCode;
        else if (it == s.units.end() || it->second.format != format || it->second.state != HouseAdLoadState::Ready)
            code = HouseAds::kErrorNotReady;
        else if (format == HouseAdFormat::Interstitial && InterstitialPaced(s))
            code = HouseAds::kErrorPaced;
        // A shown ad, or one that failed to show, is used up: the next show needs a new load. A
        // paced one was never tried and stays loaded.
        if (it != s.units.end() && code != HouseAds::kErrorAlreadyShowing && code != HouseAds::kErrorPaced)
            it->second.state = HouseAdLoadState::None;
        if (!code) {
            s.showingUnit = unit;
            s.showingFormat = format;
            if (format == HouseAdFormat::Interstitial) {
                // Pacing is counted from the moment of showing, not of closing, and refused shows
                // do not count.
                s.interstitialShown = true;
                s.lastInterstitialAt = Time::unscaledTime();
                ++s.interstitialsThisScene;
            }
        }
        settings = s.settings;
    }
    if (code) {
        Verbose(std::string(HouseAdFormatName(format)) + " " + unit + " cannot show, code " + std::to_string(code));
        Report(format, 0, [unit, code](HouseAdsListener& l) { l.OnAdDisplayFailed(unit, code); });
        return;
    }
    Verbose(std::string("showing ") + HouseAdFormatName(format) + " " + unit);
    // Opened after the mutex is released, with a copy of the settings, so the view can call
    // HouseAds while it is being built.
    HouseAdsViews::OpenFullScreen(format, unit, settings);
    Report(format, 0, [unit](HouseAdsListener& l) { l.OnAdDisplayed(unit); });
}

}  // namespace

void InstallHouseAdsReset() {
    // What a run configured (keys, listeners, the settings) ends with the engine.
    Engine::AddShutdownHook(engine::Owner::Process(), [] { HouseAds::Reset(); });
}

const char* HouseAdFormatName(HouseAdFormat f) {
    switch (f) {
        case HouseAdFormat::Rewarded: return "rewarded";
        case HouseAdFormat::Interstitial: return "interstitial";
        case HouseAdFormat::Banner: return "banner";
    }
    // Reached only for a value outside the enumeration, which a cast can produce.
    return "?";
}

const char* HouseAdLoadStateName(HouseAdLoadState st) {
    switch (st) {
        case HouseAdLoadState::None: return "not loaded";
        case HouseAdLoadState::Loading: return "loading";
        case HouseAdLoadState::Ready: return "ready";
        case HouseAdLoadState::Failed: return "failed";
    }
    return "?";
}

void HouseAds::SetSdkKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    HouseAdState().key = key;
}

void HouseAds::SetVerboseLogging(bool on) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    HouseAdState().verbose = on;
}

// Starts the network once per run. The callback runs on the worker thread after the configured
// delay, not inside this call.
void HouseAds::Initialize(Owner owner, std::function<void()> onInitialized) {
    HouseAdsData& s = HouseAdState();
    double delay;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Returns before initStarted is set, so Initialize can be called again once a key has been
        // given.
        if (s.key.empty()) {
            Log::Error("house ads: Initialize without an SDK key; the network stays off");
            return;
        }
        // The callback of a repeated call is dropped and will not run.
        if (s.initStarted) {
            Log::Warning("house ads: Initialize called again; ignored");
            return;
        }
        s.initStarted = true;
        // Settings given through SetSettings take the place of the file, which is then not read at
        // all.
        if (!s.settingsGiven) {
            std::string path = s.settingsPath.empty() ? Application::streamingAssetsPath() + "/HouseAds.json" : s.settingsPath;
            HouseAdsSettings::Load(path, s.settings);
        }
        s.rng.seed(s.settings.seed);
        delay = s.settings.initDelay;
    }
    // The cap per scene starts over with every scene load (each picture loads its scene anew).
    SceneManager::AddSceneLoaded(engine::Owner::Process(), [](const std::string&) {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        HouseAdState().interstitialsThisScene = 0;
    });
    s.worker.Post(delay, [owner = std::move(owner), cb = std::move(onInitialized)] {
        {
            std::lock_guard<std::mutex> lock(HouseAdState().mutex);
            // Set before the callback runs, so the callback can load ads straight away without
            // being refused as not initialised.
            HouseAdState().initialized = true;
        }
        Verbose("initialised");
        // Taken before the owner is checked and held until the callback has returned, so the check
        // and the call belong together.
        auto keep = owner.pin();
        if (cb && owner.alive()) cb();
    });
}

bool HouseAds::isInitialized() {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    return HouseAdState().initialized;
}

void HouseAds::ShowDebugger() { HouseAdsViews::OpenDebugger(); }

void HouseAds::SetListener(HouseAdFormat format, std::shared_ptr<HouseAdsListener> listener) {
    // Receives the previous listener so that it is released after the mutex. Its destructor may
    // run here, and could not lock the mutex again if it were still held.
    std::shared_ptr<HouseAdsListener> old;
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        old = std::move(HouseAdState().listeners[static_cast<size_t>(format)]);
        HouseAdState().listeners[static_cast<size_t>(format)] = std::move(listener);
    }
}

void HouseAds::LoadRewardedAd(const std::string& unit, bool personalised) {
    StartLoad(HouseAdFormat::Rewarded, unit, personalised);
}
bool HouseAds::IsRewardedAdReady(const std::string& unit) { return IsReady(HouseAdFormat::Rewarded, unit); }
void HouseAds::ShowRewardedAd(const std::string& unit) { Show(HouseAdFormat::Rewarded, unit); }
void HouseAds::LoadInterstitial(const std::string& unit, bool personalised) {
    StartLoad(HouseAdFormat::Interstitial, unit, personalised);
}
bool HouseAds::IsInterstitialReady(const std::string& unit) { return IsReady(HouseAdFormat::Interstitial, unit); }
void HouseAds::ShowInterstitial(const std::string& unit) { Show(HouseAdFormat::Interstitial, unit); }

void HouseAds::CreateBanner(const std::string& unit, HouseBannerPosition, bool personalised) {
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        Unit& u = HouseAdState().units[unit];
        u.format = HouseAdFormat::Banner;
        u.bannerCreated = true;
    }
    // Called after the block above has released the mutex, which StartLoad locks itself. The
    // banner starts loading here but stays hidden until ShowBanner.
    StartLoad(HouseAdFormat::Banner, unit, personalised);
    HouseAdsViews::SyncBanner(unit);
}

void HouseAds::SetBannerBackgroundColor(const std::string& unit, Color color) {
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        // Creates the entry if the unit is new, so a colour can be set before CreateBanner. Such
        // an entry still does not count as a banner, and ShowBanner ignores it.
        HouseAdState().units[unit].background = color;
    }
    HouseAdsViews::SyncBanner(unit);
}

void HouseAds::ShowBanner(const std::string& unit) {
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        auto it = HouseAdState().units.find(unit);
        if (it == HouseAdState().units.end() || !it->second.bannerCreated) {
            Log::Warning("house ads: ShowBanner of " + unit + " before CreateBanner; ignored");
            return;
        }
        // Only the change from hidden to visible allows a new impression. Showing a visible banner
        // again reports nothing more, while hiding and showing it allows one more report.
        if (!it->second.bannerVisible) it->second.impressionSent = false;
        it->second.bannerVisible = true;
    }
    HouseAdsViews::SyncBanner(unit);
}

void HouseAds::HideBanner(const std::string& unit) {
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        auto it = HouseAdState().units.find(unit);
        if (it == HouseAdState().units.end()) return;
        it->second.bannerVisible = false;
    }
    HouseAdsViews::SyncBanner(unit);
}

HouseAdInfo HouseAds::GetAdInfo(const std::string& unit) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    HouseAdInfo info;
    info.adUnitId = unit;
    info.networkName = HouseAdState().settings.networkName;
    // An unknown unit is no error: the result carries its id and the network name, and the rest
    // keeps its defaults.
    auto it = HouseAdState().units.find(unit);
    if (it != HouseAdState().units.end()) {
        info.format = it->second.format;
        info.state = it->second.state;
        info.personalised = it->second.personalised;
    }
    return info;
}

std::vector<HouseAdInfo> HouseAds::Units() {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    std::vector<HouseAdInfo> out;
    // The map is sorted, so the units come out in order of their ids and not of their creation.
    for (auto& [id, u] : HouseAdState().units) out.push_back(HouseAdInfo{id, HouseAdState().settings.networkName, u.format, u.state});
    return out;
}

// Only stores the path. Initialize reads the file, so the path has to be set before it.
void HouseAds::SetSettingsPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    HouseAdState().settingsPath = path;
}

std::string HouseAds::settingsPath() {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    return HouseAdState().settingsPath.empty() ? Application::streamingAssetsPath() + "/HouseAds.json" : HouseAdState().settingsPath;
}

void HouseAds::SetSettings(const HouseAdsSettings& settings) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    // The generator starts over only for the first settings or a new seed. Changing the fill rate
    // during a run thus continues the random sequence instead of repeating it.
    bool reseed = !HouseAdState().settingsGiven || HouseAdState().settings.seed != settings.seed;
    HouseAdState().settings = settings;
    HouseAdState().settingsGiven = true;
    if (reseed) HouseAdState().rng.seed(settings.seed);
}

HouseAdsSettings HouseAds::settings() {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    return HouseAdState().settings;
}

void HouseAds::ViewRewardEarned(const std::string& unit) {
    Verbose("reward earned on " + unit);
    Report(HouseAdFormat::Rewarded, 0, [unit](HouseAdsListener& l) { l.OnRewardReceived(unit); });
}

void HouseAds::ViewClicked(HouseAdFormat format, const std::string& unit) {
    Verbose(std::string(HouseAdFormatName(format)) + " " + unit + " clicked");
    Report(format, 0, [unit](HouseAdsListener& l) { l.OnAdClicked(unit); });
}

void HouseAds::ViewClosed(HouseAdFormat format, const std::string& unit) {
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        // Cleared before OnAdHidden is posted, so a listener that answers by showing another ad is
        // not refused because of this one. A close report for a different unit leaves the open ad
        // in place.
        if (HouseAdState().showingUnit == unit) HouseAdState().showingUnit.clear();
    }
    Verbose(std::string(HouseAdFormatName(format)) + " " + unit + " hidden");
    Report(format, 0, [unit](HouseAdsListener& l) { l.OnAdHidden(unit); });
}

// The view may call this repeatedly; the flag lets one report through for each time the banner is
// shown. ShowBanner clears it.
void HouseAds::BannerImpression(const std::string& unit) {
    {
        std::lock_guard<std::mutex> lock(HouseAdState().mutex);
        auto it = HouseAdState().units.find(unit);
        if (it == HouseAdState().units.end() || it->second.impressionSent) return;
        it->second.impressionSent = true;
    }
    Report(HouseAdFormat::Banner, 0, [unit](HouseAdsListener& l) { l.OnAdDisplayed(unit); });
}

std::string HouseAds::showingUnit() {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    return HouseAdState().showingUnit;
}

bool HouseAds::PressClose() { return HouseAdsViews::PressClose(); }

HouseAds::BannerState HouseAds::bannerState(const std::string& unit) {
    std::lock_guard<std::mutex> lock(HouseAdState().mutex);
    BannerState b;
    auto it = HouseAdState().units.find(unit);
    // A unit without CreateBanner gives the default state, even if a colour was already set for
    // it.
    if (it == HouseAdState().units.end() || !it->second.bannerCreated) return b;
    b.exists = true;
    b.visible = it->second.bannerVisible;
    b.loaded = it->second.state == HouseAdLoadState::Ready;
    b.background = it->second.background;
    return b;
}

void HouseAds::WaitIdle() { HouseAdState().worker.WaitIdle(); }

bool HouseAds::IsWorkerThread() { return std::this_thread::get_id() == HouseAdState().worker.id(); }

std::thread::id HouseAds::workerThreadId() { return HouseAdState().worker.id(); }

void HouseAds::Reset() {
    HouseAdsData& s = HouseAdState();
    // The worker is stopped before the mutex is taken, because its jobs lock that mutex and a
    // running one must be able to finish.
    s.worker.Stop();
    std::array<std::shared_ptr<HouseAdsListener>, 3> listeners;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.key.clear();
        s.verbose = false;
        s.initStarted = false;
        s.initialized = false;
        s.settings = HouseAdsSettings{};
        s.settingsGiven = false;
        s.settingsPath.clear();
        // Moves the listeners out so that they are released when the function ends, after the
        // mutex is free and the views are destroyed.
        std::swap(listeners, s.listeners);
        s.units.clear();
        s.rng.seed(1);
        s.showingUnit.clear();
        s.interstitialShown = false;
        s.lastInterstitialAt = 0;
        s.interstitialsThisScene = 0;
    }
    // Comes last and without the mutex, so anything a view calls while it closes can lock it and
    // finds the cleared state.
    HouseAdsViews::DestroyAll();
}

}  // namespace engine::vendor
