// The house-ads network: settings, loads, shows, the full-screen views, the banner, and that
// every report comes from the network's own worker thread.
#include <gtest/gtest.h>

#include "HouseAdsTestUtil.h"
#include "platform/core/Application.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/widgets/Text.h"
#include "platform/vendor/HouseAds.h"
#include "platform/vendor/HouseAdsViewComponents.h"

using namespace engine;
using namespace engine::vendor;
using vendortest::HouseAdsFixture;

namespace {

// ---- settings ----

struct SettingsCase {
    const char* name;
    const char* text;
    bool parses;
    // Separate from parses: a member with a bad value leaves a warning while the text as a whole
    // still counts as parsed.
    bool warns;
    // A plain function pointer, so the lambdas in the table cannot capture anything and judge the
    // parsed settings alone.
    void (*check)(const HouseAdsSettings&);
};

// Tells two kinds of bad input apart. An object with unusable members parses, warns and keeps the
// default for each of them; text that is no complete JSON object fails with an error, and the
// output still ends up holding defaults.
TEST(HouseAdsSettingsTest, ReadsMembersAndKeepsDefaultsForBadOnes) {
    const SettingsCase cases[] = {
        {"empty object gives the defaults", "{}", true, false,
         [](const HouseAdsSettings& s) {
             EXPECT_EQ(s.fillRate, 1.0);
             EXPECT_EQ(s.videoLength, 5.0);
             EXPECT_EQ(s.interstitialCloseDelay, 2.0);
             EXPECT_EQ(s.loadErrorCode, 0);
             EXPECT_EQ(s.interstitialInterval, 0.0);
             EXPECT_EQ(s.interstitialsPerScene, 0);
         }},
        {"every member", R"({"fillRate":0.25,"loadDelay":0,"initDelay":0,"videoLength":0.2,"interstitialCloseDelay":1,
            "loadErrorCode":3,"showErrorCode":4,"unitLoadErrorCodes":{"u1":9},"seed":7,"autoClose":true,"networkName":"n",
            "interstitialInterval":90,"interstitialsPerScene":1})",
         true, false,
         [](const HouseAdsSettings& s) {
             EXPECT_EQ(s.fillRate, 0.25);
             EXPECT_EQ(s.videoLength, 0.2);
             EXPECT_EQ(s.interstitialCloseDelay, 1.0);
             EXPECT_EQ(s.loadErrorCode, 3);
             EXPECT_EQ(s.showErrorCode, 4);
             EXPECT_EQ(s.unitLoadErrorCodes.at("u1"), 9);
             EXPECT_EQ(s.seed, 7u);
             EXPECT_TRUE(s.autoClose);
             EXPECT_EQ(s.networkName, "n");
             EXPECT_EQ(s.interstitialInterval, 90.0);
             EXPECT_EQ(s.interstitialsPerScene, 1);
         }},
        {"out-of-range and wrong types keep defaults", R"({"fillRate":2,"videoLength":"5","loadErrorCode":1.5,"autoClose":1,
            "unitLoadErrorCodes":{"u":0},"interstitialInterval":-1,"interstitialsPerScene":-2})",
         true, true,
         [](const HouseAdsSettings& s) {
             // A fill rate of 2 is refused, not clamped. The same text gives a string for a
             // number, 1.5 for a whole-number code and 1 for a bool, and none of them is
             // converted.
             EXPECT_EQ(s.fillRate, 1.0);
             EXPECT_EQ(s.videoLength, 5.0);
             EXPECT_EQ(s.loadErrorCode, 0);
             EXPECT_FALSE(s.autoClose);
             // A unit code of 0 is dropped from the map instead of being stored, so the unit has
             // no forced failure.
             EXPECT_TRUE(s.unitLoadErrorCodes.empty());
             EXPECT_EQ(s.interstitialInterval, 0.0);
             EXPECT_EQ(s.interstitialsPerScene, 0);
         }},
        {"not an object", "[1,2]", false, false, [](const HouseAdsSettings& s) { EXPECT_EQ(s.fillRate, 1.0); }},
        {"truncated", R"({"fillRate":)", false, false, [](const HouseAdsSettings& s) { EXPECT_EQ(s.fillRate, 1.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HouseAdsSettings s;
        s.fillRate = 0.5;  // must be replaced by what the text says (or the defaults)
        std::string error, warnings;
        EXPECT_EQ(HouseAdsSettings::Parse(c.text, s, &error, &warnings), c.parses);
        EXPECT_EQ(!warnings.empty(), c.warns) << warnings;
        if (!c.parses) {
            EXPECT_FALSE(error.empty());
        }
        // Runs for the failing texts too, because a failed Parse must also have overwritten the
        // 0.5 set above with the default 1.0.
        c.check(s);
    }
}

// A file that exists but cannot be parsed makes Load return false and log it, while a missing file
// counts as success. In the broken case the caller's 0.1 must not survive: the settings go back to
// the default of 1.0.
TEST(HouseAdsSettingsTest, BrokenFileIsLoggedAndGivesDefaults) {
    testsupport::TestEngine eng;
    HouseAdsSettings s;
    s.fillRate = 0.1;
    EXPECT_FALSE(HouseAdsSettings::Load(eng.dir().Write("bad.json", "{\"fillRate\":"), s));
    EXPECT_EQ(s.fillRate, 1.0);
    EXPECT_TRUE(eng.log().contains("is not usable")) << eng.log().dump();
    EXPECT_TRUE(HouseAdsSettings::Load(eng.dir() / "missing.json", s));  // no file: the defaults, quietly
}

// Uses no fixture, because the fixture hands its settings over directly. Here the path is set
// before Initialize, and the code 42 in the load report proves that the file was read.
TEST(HouseAdsSettingsTest, InitializeReadsTheSettingsFile) {
    testsupport::TestEngine eng;
    HouseAds::SetSettingsPath(eng.dir().Write("ha.json", R"({"initDelay":0,"loadDelay":0,"loadErrorCode":42})"));
    auto rec = std::make_shared<vendortest::Recorder>();
    HouseAds::SetListener(HouseAdFormat::Rewarded, rec);
    HouseAds::SetSdkKey("k");
    HouseAds::Initialize(engine::Owner::Process(), nullptr);
    // Initialisation finishes on the worker, so the load has to wait for it; a load that comes too
    // early would report kErrorNotInitialized instead of 42.
    HouseAds::WaitIdle();
    HouseAds::LoadRewardedAd("unit-1");
    HouseAds::WaitIdle();
    // An assertion that ends the test, since the next line indexes the first report.
    ASSERT_EQ(rec->reports().size(), 1u);
    EXPECT_EQ(rec->reports()[0].code, 42);
    // The network's state sits behind static calls, so this local listener and the settings would
    // otherwise stay set after the test.
    HouseAds::Reset();
}

// ---- loads ----

TEST_F(HouseAdsFixture, ReportsComeFromTheWorkerThreadInOrder) {
    std::thread::id initThread;
    // The fixture has already initialised with a null callback. Starting over is what lets this
    // test pass a callback of its own and see which thread runs it.
    HouseAds::Reset();
    HouseAds::SetSettings(vendortest::FastSettings());
    HouseAds::SetListener(HouseAdFormat::Rewarded, rewarded);
    HouseAds::SetSdkKey("k");
    HouseAds::Initialize(engine::Owner::Process(), [&] { initThread = std::this_thread::get_id(); });
    HouseAds::WaitIdle();
    HouseAds::LoadRewardedAd("r-1");
    HouseAds::LoadRewardedAd("r-2");
    HouseAds::WaitIdle();

    // The callback wrote initThread on the worker; it is read here only after WaitIdle has
    // returned, when that write is done.
    auto worker = HouseAds::workerThreadId();
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(initThread, worker);
    auto r = rewarded->reports();
    // Both loads were queued before the wait, so the two reports also show that the worker handles
    // requests in the order they were made.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].unit, "r-1");
    EXPECT_EQ(r[1].unit, "r-2");
    for (auto& x : r) EXPECT_EQ(x.thread, worker);
    EXPECT_TRUE(HouseAds::IsRewardedAdReady("r-1"));
    EXPECT_FALSE(HouseAds::IsInterstitialReady("r-1"));  // ready only for its own format
}

// Settings changed after initialisation apply to the next load. Each case starts again from
// FastSettings, so a forced code from one row cannot leak into the next, and the recorder is
// emptied for the same reason.
TEST_F(HouseAdsFixture, LoadFailuresCarryTheirCode) {
    struct Case {
        const char* name;
        void (*tweak)(HouseAdsSettings&);
        int code;
    };
    const Case cases[] = {
        {"forced code for every load", [](HouseAdsSettings& s) { s.loadErrorCode = 7; }, 7},
        {"forced code for the unit", [](HouseAdsSettings& s) { s.unitLoadErrorCodes["u-1"] = 9; }, 9},
        {"no fill", [](HouseAdsSettings& s) { s.fillRate = 0; }, HouseAds::kErrorNoFill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HouseAdsSettings s = vendortest::FastSettings();
        c.tweak(s);
        HouseAds::SetSettings(s);
        inter->clear();
        HouseAds::LoadInterstitial("u-1");
        HouseAds::WaitIdle();
        // An exact match means one report and no other, which also makes reading reports()[0]
        // below valid.
        ASSERT_EQ(inter->kinds(), "loadFailed");
        EXPECT_EQ(inter->reports()[0].code, c.code);
        EXPECT_FALSE(HouseAds::IsInterstitialReady("u-1"));
    }
}

// With a fill rate of 0.5 the outcome of each load depends on the seed, so two runs from a fresh
// start with seed 3 must give the same 40 outcomes in the same order.
TEST_F(HouseAdsFixture, FillRateFollowsTheSeed) {
    auto run = [&](uint32_t seed) {
        HouseAdsSettings s = vendortest::FastSettings();
        s.fillRate = 0.5;
        s.seed = seed;
        // Begins each run from an uninitialised network; without it the second run would carry on
        // from the state the first one left.
        HouseAds::Reset();
        HouseAds::SetSettings(s);
        HouseAds::SetListener(HouseAdFormat::Rewarded, rewarded);
        HouseAds::SetSdkKey("k");
        HouseAds::Initialize(engine::Owner::Process(), nullptr);
        HouseAds::WaitIdle();
        rewarded->clear();
        for (int i = 0; i < 40; ++i) {
            HouseAds::LoadRewardedAd("u" + std::to_string(i));
            // One load at a time, so every outcome is recorded before the next load is asked for.
            HouseAds::WaitIdle();
        }
        return rewarded->kinds();
    };
    std::string a = run(3), b = run(3);
    EXPECT_EQ(a, b);
    // The word "loadFailed" does not contain "loaded", so this search matches successful loads
    // only. Together with the next check it rules out a run where all 40 went the same way, which
    // would make the comparison above empty.
    EXPECT_NE(a.find("loaded"), std::string::npos);
    EXPECT_NE(a.find("loadFailed"), std::string::npos);
}

// Without a key Initialize logs the problem and leaves the network uninitialised. A load is still
// answered, with a failure report through the listener, so a caller waiting for a result is not
// left hanging.
TEST_F(HouseAdsFixture, LoadBeforeInitialisationFailsAndWithoutKeyNothingStarts) {
    HouseAds::Reset();
    HouseAds::SetSettings(vendortest::FastSettings());
    HouseAds::SetListener(HouseAdFormat::Rewarded, rewarded);
    HouseAds::Initialize(engine::Owner::Process(), nullptr);  // no key
    HouseAds::WaitIdle();
    EXPECT_FALSE(HouseAds::isInitialized());
    EXPECT_TRUE(eng.log().contains("without an SDK key"));
    HouseAds::LoadRewardedAd("u");
    HouseAds::WaitIdle();
    ASSERT_EQ(rewarded->kinds(), "loadFailed");
    EXPECT_EQ(rewarded->reports()[0].code, HouseAds::kErrorNotInitialized);
}

// ---- shows ----

TEST_F(HouseAdsFixture, ShowingWhatIsNotReadyFailsAndAForcedShowErrorUsesTheAdUp) {
    // Nothing was loaded for this unit, so the show is refused with a report of its own code.
    HouseAds::ShowRewardedAd("nothing");
    HouseAds::WaitIdle();
    ASSERT_EQ(rewarded->kinds(), "displayFailed");
    EXPECT_EQ(rewarded->reports()[0].code, HouseAds::kErrorNotReady);

    HouseAds::LoadRewardedAd("r");
    HouseAds::WaitIdle();
    // The forced show error is switched on only after the load has finished, so the failure comes
    // from a show of an ad that was ready.
    HouseAdsSettings s = vendortest::FastSettings();
    s.showErrorCode = 5;
    HouseAds::SetSettings(s);
    rewarded->clear();
    HouseAds::ShowRewardedAd("r");
    HouseAds::WaitIdle();
    ASSERT_EQ(rewarded->kinds(), "displayFailed");
    EXPECT_EQ(rewarded->reports()[0].code, 5);
    // A forced show error consumes the ad. That differs from the refusals for pacing and for
    // another ad already showing, which leave it loaded.
    EXPECT_FALSE(HouseAds::IsRewardedAdReady("r"));
    EXPECT_EQ(HouseAds::showingUnit(), "");
}

// Follows a rewarded ad through its whole life. The network only moves on with frames and with
// WaitIdle, so the test can stop between display, reward and close and check the reports at each
// point.
TEST_F(HouseAdsFixture, RewardedVideoGrantsTheRewardWhenItEnds) {
    HouseAds::LoadRewardedAd("r");
    HouseAds::WaitIdle();
    rewarded->clear();
    HouseAds::ShowRewardedAd("r");
    HouseAds::WaitIdle();
    // Display is reported before any frame has run; the view object exists by then as well.
    EXPECT_EQ(rewarded->kinds(), "displayed");
    EXPECT_EQ(HouseAds::showingUnit(), "r");
    EXPECT_FALSE(HouseAds::IsRewardedAdReady("r"));  // used up by the show
    GameObject* view = GameObject::Find("HouseAdsFullScreen");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetComponent<Canvas>()->sortOrder, 32767);

    Frames(7);  // 0.1 s (the first frame advances no time)
    EXPECT_EQ(rewarded->kinds(), "displayed");
    // FastSettings makes the video 0.2 s long, which is 12 steps of 1/60 s. The 13 frames so far
    // hold exactly 12 of them, because the first advances no time.
    Frames(6);  // 0.2 s
    EXPECT_EQ(rewarded->kinds(), "displayed reward");
    // Reaching the end gives the reward but does not close the view; "hidden" comes only after
    // this press.
    EXPECT_TRUE(HouseAds::PressClose());
    HouseAds::WaitIdle();
    EXPECT_EQ(rewarded->kinds(), "displayed reward hidden");
    Frames(1);
    EXPECT_EQ(GameObject::Find("HouseAdsFullScreen"), nullptr);
    EXPECT_EQ(HouseAds::showingUnit(), "");
    // The reward is triggered by time that passes in frames, yet its report must still be made on
    // the worker.
    for (auto& r : rewarded->reports()) EXPECT_EQ(r.thread, HouseAds::workerThreadId());
}

// A video can be closed at any moment, unlike an interstitial, but the reward depends on reaching
// the end. Six frames are five steps, about 0.08 s of the 0.2 s.
TEST_F(HouseAdsFixture, ClosingAVideoEarlyGivesNoReward) {
    HouseAds::LoadRewardedAd("r");
    HouseAds::WaitIdle();
    rewarded->clear();
    HouseAds::ShowRewardedAd("r");
    Frames(6);
    EXPECT_TRUE(HouseAds::PressClose());
    // About half a second, well past the video's length, to show that no reward arrives late once
    // the view is closed.
    Frames(30);
    EXPECT_EQ(rewarded->kinds(), "displayed hidden");
}

// FastSettings leaves interstitialCloseDelay at its default of 2 s. Steps of 0.25 s add up without
// rounding, so the second group of four lands exactly on 2 s and the close must be accepted at
// that point.
TEST_F(HouseAdsFixture, InterstitialMayBeClosedOnlyAfterItsDelay) {
    HouseAds::LoadInterstitial("i");
    HouseAds::WaitIdle();
    inter->clear();
    HouseAds::ShowInterstitial("i");
    // Takes up the first frame, which advances no time, so that the sums below are exact.
    Frames(1);
    Frames(4, 0.25);  // 1 s
    EXPECT_FALSE(HouseAds::PressClose());
    GameObject* close = GameObject::Find("HouseAdsFullScreen/Stage/Close");
    EXPECT_EQ(close, nullptr);  // not offered yet
    Frames(4, 0.25);  // 2 s
    EXPECT_TRUE(HouseAds::PressClose());
    HouseAds::WaitIdle();
    EXPECT_EQ(inter->kinds(), "displayed hidden");
}

TEST_F(HouseAdsFixture, ASecondFullScreenAdCannotShowOverTheFirst) {
    HouseAds::LoadRewardedAd("r");
    HouseAds::LoadInterstitial("i");
    HouseAds::WaitIdle();
    HouseAds::ShowRewardedAd("r");
    HouseAds::ShowInterstitial("i");
    HouseAds::WaitIdle();
    ASSERT_EQ(inter->kinds(), "loaded displayFailed");
    // Index 1, because report 0 is the successful load. The refused show leaves the ad loaded, as
    // the next line checks.
    EXPECT_EQ(inter->reports()[1].code, HouseAds::kErrorAlreadyShowing);
    EXPECT_TRUE(HouseAds::IsInterstitialReady("i"));  // still there for later
}

// Pacing: a loaded interstitial is held back (not ready, a show fails with kErrorPaced and the
// ad stays loaded) until the interval has passed and while the cap of its scene is reached.
TEST_F(HouseAdsFixture, InterstitialsArePacedByIntervalAndPerScene) {
    // Gives the test a scene to load by name: the folder is added to the existing asset roots, so
    // what the engine already finds stays reachable.
    testsupport::TempDir content;
    content.Write("Scenes/Board.json", R"({"name":"Board","objects":[{"name":"Root"}]})");
    auto roots = Application::assetRoots();
    roots.push_back(content.path());
    Application::SetAssetRoots(roots);
    HouseAdsSettings s = vendortest::FastSettings();
    // Below the 1 s that showAndClose lets pass, so its PressClose is accepted every time.
    s.interstitialCloseDelay = 0.5;
    s.interstitialInterval = 90;
    s.interstitialsPerScene = 1;
    HouseAds::SetSettings(s);
    // Shows the loaded interstitial, lets four steps of 0.25 s pass and closes it. The show uses
    // the ad up, so a new load has to follow before the next check of readiness.
    auto showAndClose = [&] {
        HouseAds::ShowInterstitial("i");
        Frames(1);
        Frames(4, 0.25);
        EXPECT_TRUE(HouseAds::PressClose());
        Frames(1);
    };
    HouseAds::LoadInterstitial("i");
    // A rewarded ad loaded alongside, as proof that pacing holds back interstitials alone.
    HouseAds::LoadRewardedAd("r");
    HouseAds::WaitIdle();
    ASSERT_TRUE(HouseAds::IsInterstitialReady("i")) << "the first one is not held back";
    showAndClose();
    HouseAds::LoadInterstitial("i");
    HouseAds::WaitIdle();
    // The load state and the readiness differ on purpose: the state says that the ad has arrived,
    // while IsInterstitialReady also asks whether pacing allows a show now.
    EXPECT_EQ(HouseAds::GetAdInfo("i").state, HouseAdLoadState::Ready);
    EXPECT_FALSE(HouseAds::IsInterstitialReady("i")) << "loaded, but paced";
    EXPECT_TRUE(HouseAds::IsRewardedAdReady("r")) << "videos are not paced";
    inter->clear();
    HouseAds::ShowInterstitial("i");
    HouseAds::WaitIdle();
    ASSERT_EQ(inter->kinds(), "displayFailed");
    EXPECT_EQ(inter->reports()[0].code, HouseAds::kErrorPaced);
    EXPECT_EQ(HouseAds::GetAdInfo("i").state, HouseAdLoadState::Ready) << "a paced ad stays loaded";
    EXPECT_EQ(HouseAds::showingUnit(), "");

    // 90 s later the interval is over, but this scene has had its one.
    Frames(90, 1.0);
    // The interval no longer holds the ad back, so this result comes from the cap of one per scene
    // alone.
    EXPECT_FALSE(HouseAds::IsInterstitialReady("i"));
    // Loading a scene starts its count afresh, and readiness follows at once, without a frame in
    // between.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Board"));
    EXPECT_TRUE(HouseAds::IsInterstitialReady("i")) << "a new scene, the interval over";
    showAndClose();

    // A new scene alone is not enough: the interval still holds.
    HouseAds::LoadInterstitial("i");
    HouseAds::WaitIdle();
    // Loading the same scene again also counts as a new one, which leaves only the interval to
    // hold the ad back.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Board"));
    Frames(80, 1.0);
    EXPECT_FALSE(HouseAds::IsInterstitialReady("i")) << "about 81 s after the last one";
    // Brings the time since the last ad from about 81 s to about 91 s, across the limit of 90 s.
    Frames(10, 1.0);
    EXPECT_TRUE(HouseAds::IsInterstitialReady("i")) << "about 91 s after the last one";

    // Without pacing settings every loaded interstitial is ready.
    s.interstitialInterval = 0;
    s.interstitialsPerScene = 0;
    HouseAds::SetSettings(s);
    // Neither limit applies now. The ad loaded next is ready right after this show and in the same
    // scene, where both limits would have held it back before.
    showAndClose();
    HouseAds::LoadInterstitial("i");
    HouseAds::WaitIdle();
    EXPECT_TRUE(HouseAds::IsInterstitialReady("i"));
}

// Nobody presses close here. Twenty frames are 19 steps, about 0.32 s, so the 0.2 s video ends,
// grants its reward and then closes itself, in that order.
TEST_F(HouseAdsFixture, AutoCloseEndsAFinishedVideoByItself) {
    HouseAdsSettings s = vendortest::FastSettings();
    s.autoClose = true;
    HouseAds::SetSettings(s);
    HouseAds::LoadRewardedAd("r");
    HouseAds::WaitIdle();
    rewarded->clear();
    HouseAds::ShowRewardedAd("r");
    Frames(20);
    EXPECT_EQ(rewarded->kinds(), "displayed reward hidden");
}

// Taps go through the engine's input queue and event system, as a player's would.
TEST_F(HouseAdsFixture, TapsOnTheAdAndOnItsCloseButton) {
    HouseAds::LoadRewardedAd("r");
    HouseAds::WaitIdle();
    rewarded->clear();
    HouseAds::ShowRewardedAd("r");
    Frames(2);
    // Presses and releases at the centre of the object within one frame, which makes a click. The
    // canvases are updated first so that the bounds match the current layout.
    auto tap = [&](const char* path) {
        GameObject* go = GameObject::Find(path);
        // Leaves only the lambda, not the test; a fatal assertion also needs the lambda to return
        // nothing.
        ASSERT_NE(go, nullptr) << path;
        Canvas::UpdateCanvases();
        Vec2 p = RectTransformUtility::ScreenBounds(go->transform()).center();
        Input::PushPointerDown(p);
        Input::PushPointerUp(p);
        Frames(1);
    };
    tap("HouseAdsFullScreen/Stage/Ad");
    tap("HouseAdsFullScreen/Stage/Close");
    Frames(1);
    // A tap on the ad reports a click and leaves the view open. The few frames used stay far below
    // 0.2 s, so closing gives no reward.
    EXPECT_EQ(rewarded->kinds(), "displayed clicked hidden");
}

// ---- banner ----

TEST_F(HouseAdsFixture, BannerLoadsOnCreateShowsAtTheBottomAndReportsOneImpressionPerShow) {
    HouseAds::SetBannerBackgroundColor("b", Color{0.2f, 0.4f, 0.6f, 1});
    HouseAds::CreateBanner("b", HouseBannerPosition::BottomCenter);
    HouseAds::WaitIdle();
    EXPECT_EQ(banner->kinds(), "loaded");
    // Creating a banner loads its ad at once but does not show it; showing is a separate step.
    EXPECT_FALSE(HouseAds::bannerState("b").visible);
    Frames(2);
    GameObject* strip = GameObject::Find("HouseAdsBanner/Strip");
    EXPECT_EQ(strip, nullptr);  // hidden until shown

    HouseAds::ShowBanner("b");
    Frames(5);
    strip = GameObject::Find("HouseAdsBanner/Strip");
    ASSERT_NE(strip, nullptr);
    Canvas::UpdateCanvases();
    Rect r = RectTransformUtility::ScreenBounds(strip->transform());
    // The strip's lower edge lies at 0, as screen y counts up from the bottom.
    EXPECT_NEAR(r.y, 0, 0.5);
    EXPECT_NEAR(r.center().x, static_cast<float>(Screen::width()) / 2.0f, 0.5);
    // Five frames on screen still make one impression, since it is counted for each show and not
    // for each frame.
    EXPECT_EQ(banner->kinds(), "loaded displayed");

    HouseAds::HideBanner("b");
    Frames(2);
    EXPECT_EQ(GameObject::Find("HouseAdsBanner/Strip"), nullptr);
    HouseAds::ShowBanner("b");
    Frames(2);
    // Hiding keeps the loaded ad: the second show adds an impression but no second "loaded".
    EXPECT_EQ(banner->kinds(), "loaded displayed displayed");
}

// A banner may be shown before it has an ad. The strip then holds a placeholder and no impression
// is counted until real content replaces it.
TEST_F(HouseAdsFixture, BannerStripShowsAPlaceholderUntilItsAdLoads) {
    HouseAdsSettings s = vendortest::FastSettings();
    s.fillRate = 0;  // nothing arrives: the strip must still look deliberate
    HouseAds::SetSettings(s);
    HouseAds::CreateBanner("b", HouseBannerPosition::BottomCenter);
    HouseAds::WaitIdle();
    ASSERT_EQ(banner->kinds(), "loadFailed");
    HouseAds::ShowBanner("b");
    Frames(2);
    GameObject* placeholder = GameObject::Find("HouseAdsBanner/Strip/Placeholder");
    ASSERT_NE(placeholder, nullptr);
    GameObject* label = placeholder->FindChild("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Text>()->text, "Ad");
    EXPECT_EQ(GameObject::Find("HouseAdsBanner/Strip/Content"), nullptr);
    EXPECT_EQ(banner->kinds(), "loadFailed");  // no impression for a placeholder

    HouseAds::SetSettings(vendortest::FastSettings());
    // Calling CreateBanner for an existing unit asks for a new ad and keeps the banner shown, so
    // content and impression follow without another ShowBanner.
    HouseAds::CreateBanner("b", HouseBannerPosition::BottomCenter);  // loads again
    HouseAds::WaitIdle();
    Frames(2);
    EXPECT_EQ(GameObject::Find("HouseAdsBanner/Strip/Placeholder"), nullptr);
    EXPECT_NE(GameObject::Find("HouseAdsBanner/Strip/Content"), nullptr);
    EXPECT_EQ(banner->kinds(), "loadFailed loaded displayed");
}

// Showing an unknown unit logs a message and must not create a banner entry or a view as a side
// effect.
TEST_F(HouseAdsFixture, ShowBannerBeforeCreateIsIgnored) {
    HouseAds::ShowBanner("nope");
    Frames(2);
    EXPECT_TRUE(eng.log().contains("before CreateBanner"));
    EXPECT_FALSE(HouseAds::bannerState("nope").exists);
    EXPECT_EQ(GameObject::Find("HouseAdsBanner"), nullptr);
}

// ---- debugging screen, reset ----

TEST_F(HouseAdsFixture, DebuggerListsTheUnitsWithTheirStates) {
    HouseAds::LoadRewardedAd("reward-unit");
    // The first load may still be running when these settings arrive; the forced code names only
    // inter-unit, so reward-unit loads either way.
    HouseAdsSettings s = vendortest::FastSettings();
    s.unitLoadErrorCodes["inter-unit"] = 3;
    HouseAds::SetSettings(s);
    HouseAds::LoadInterstitial("inter-unit");
    HouseAds::WaitIdle();
    HouseAds::ShowDebugger();
    Frames(1);
    GameObject* list = GameObject::Find("HouseAdsDebugger/Panel/Units");
    ASSERT_NE(list, nullptr);
    std::string text = list->GetComponent<Text>()->text;
    EXPECT_NE(text.find("rewarded  reward-unit: ready"), std::string::npos) << text;
    EXPECT_NE(text.find("interstitial  inter-unit: failed"), std::string::npos) << text;
}

// The load is still waiting out its 30 s when Reset comes. The fixture keeps the recorder alive,
// so a late report would be seen, and the empty string shows that none was made.
TEST_F(HouseAdsFixture, ResetDropsListenersAndPendingWork) {
    HouseAdsSettings s = vendortest::FastSettings();
    s.loadDelay = 30;  // would report long after the reset
    HouseAds::SetSettings(s);
    HouseAds::LoadRewardedAd("r");
    HouseAds::Reset();
    HouseAds::WaitIdle();
    EXPECT_EQ(rewarded->kinds(), "");
    EXPECT_FALSE(HouseAds::isInitialized());
    EXPECT_TRUE(HouseAds::Units().empty());
}

}  // namespace
