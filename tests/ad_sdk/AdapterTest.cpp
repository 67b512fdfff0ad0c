// The mediation adapter and its controllers over the house-ads network: loads, retries, shows,
// and every report handed to the game on the main thread one frame later.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "AdSdkFixture.h"
#include "ad_sdk/mediation/LumenSDKAd.h"
#include "ad_sdk/front/MainThreadDispatcher.h"
#include "ad_sdk/mediation/MediationAdapter.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/render/RectTransformUtility.h"

using namespace LumenSDKNS;
using adtest::AdSdkFixture;
using adtest::OJson;
using engine::vendor::HouseAds;

namespace {

// One callback as the game received it, stamped with the thread and frame of its arrival so that
// tests can compare it with the log lines. The info pointer stays null for a failed rewarded
// video, which comes with a code instead.
struct Call {
    std::string what, unit;
    bool isReward = false;
    std::string code;
    CallbackInfoPtr info;
    std::thread::id thread;
    int64_t frame = 0;
};

// Stands in for the game. A single object serves all three listener interfaces, so calls from
// rewarded, interstitial and banner ads land in one list and their relative order can be checked.
class GameListener : public LumenSDKRewardedVideoListener,
                     public LumenSDKInterstitialAdListener,
                     public LumenSDKBannerAdListener {
public:
    std::vector<Call> calls;
    // Joins the call names with spaces in order of arrival, as in "start closed". An empty string
    // means the game was told nothing, which several tests rely on.
    std::string kinds() const {
        std::string s;
        for (auto& c : calls) s += (s.empty() ? "" : " ") + c.what;
        return s;
    }
    void onRewardedVideoAdPlayStart(const std::string& u, const CallbackInfoPtr& i) override { Add("start", u, i); }
    // This callback carries no ad info, and its message text is dropped. The code is set through
    // the reference that Add returns.
    void onRewardedVideoAdPlayFail(const std::string& u, const std::string& code, const std::string&) override {
        Add("fail", u, nullptr).code = code;
    }
    void onRewardedVideoAdPlayClosed(const std::string& u, bool isReward, const CallbackInfoPtr& i) override {
        Add("closed", u, i).isReward = isReward;
    }
    void onRewardedVideoAdPlayClicked(const std::string& u, const CallbackInfoPtr& i) override { Add("clicked", u, i); }
    void onInterstitialAdShow(const std::string& u, const CallbackInfoPtr& i) override { Add("interShow", u, i); }
    void onInterstitialAdClose(const std::string& u, const CallbackInfoPtr& i) override { Add("interClose", u, i); }
    void onInterstitialAdClick(const std::string& u, const CallbackInfoPtr& i) override { Add("interClick", u, i); }
    void onAdImpress(const std::string& u, const CallbackInfoPtr& i) override { Add("bannerImpress", u, i); }
    void onAdClick(const std::string& u, const CallbackInfoPtr& i) override { Add("bannerClick", u, i); }

private:
    // The returned reference points into the vector and is valid only until the next call is
    // added, so callers fill in the extra field at once.
    Call& Add(const char* what, const std::string& u, CallbackInfoPtr info) {
        calls.push_back({what, u, false, "", std::move(info), std::this_thread::get_id(), engine::Time::frameCount()});
        return calls.back();
    }
};

// The frame serves the checks that a report arrives one frame later, the game time those that
// measure retry delays.
struct Line {
    std::string text;
    int64_t frame;
    double time;
};

class AdapterTest : public AdSdkFixture {
protected:
    std::shared_ptr<GameListener> game = std::make_shared<GameListener>();
    std::shared_ptr<MediationAdapter> adapter;
    // Shared because the log listener is registered under the process owner and does not capture
    // the fixture; it holds its own reference to the list.
    std::shared_ptr<std::vector<Line>> lines = std::make_shared<std::vector<Line>>();
    // Stays -1 until Start registers a listener, so TearDown can tell whether there is one to
    // remove.
    int listenerId = -1;

    // `beforeFront` runs once the engine is up, before the front starts.
    void Start(const std::string& config = adtest::kFullConfig, const std::function<void()>& beforeFront = {}) {
        // Boot puts in place the default network settings and an accepted privacy answer. Whatever
        // beforeFront changes has to come after that, or it would be overwritten, and before
        // StartFront, whose first frame begins start-up.
        Boot(config);
        if (beforeFront) beforeFront();
        // Main-thread log lines with the frame and game time they were written in.
        auto store = lines;
        auto main = mainThread;
        listenerId = engine::Log::AddListener(engine::Owner::Process(), [store, main](engine::LogLevel, const std::string& text) {
            // Lines from other threads are dropped, so the list is touched by the main thread
            // alone and needs no lock.
            if (std::this_thread::get_id() == main)
                store->push_back({text, engine::Time::frameCount(), engine::Time::time()});
        });
        ASSERT_TRUE(StartFront()->hasInit);
        // Gives initialisation and the first loads time to report back through the main thread.
        // With both network delays at 0, three frames are enough for the ads to be ready when
        // Start returns.
        Frames(3);
        adapter = std::dynamic_pointer_cast<MediationAdapter>(LumenSDKAd::instance());
        ASSERT_NE(adapter, nullptr);
        // The game listens only from here on, so its call list holds nothing from start-up.
        adapter->SetLumenSDKRewardedVideoListener(game);
        adapter->SetLumenSDKInterstitialAdListener(game);
        adapter->SetLumenSDKBannerAdListener(game);
    }
    void TearDown() override {
        // Removed before the base class resets the engine, so that lines logged during shutdown do
        // not run a callback that reads engine time.
        if (listenerId >= 0) engine::Log::RemoveListener(listenerId);
        AdSdkFixture::TearDown();
    }
    // Keeps log order, so element i is the i-th time the text was logged. The retry test pairs
    // tries with failures by these indexes.
    std::vector<Line> Matching(const std::string& part) const {
        std::vector<Line> out;
        for (auto& l : *lines)
            if (l.text.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
    // Takes the latest match, because a text such as a load request can be logged many times in a
    // test. Gives -1 when the text was never logged.
    int64_t FrameOf(const std::string& part) const {
        auto m = Matching(part);
        return m.empty() ? -1 : m.back().frame;
    }
    // Starts from the current settings so that the timings set by Boot survive. A code of 0 turns
    // that failure off. The load error hits the rewarded unit only, while the show error is not
    // tied to a unit and serves the interstitial test too.
    void Forced(int loadError, int showError = 0) {
        engine::vendor::HouseAdsSettings s = HouseAds::settings();
        s.unitLoadErrorCodes.clear();
        if (loadError) s.unitLoadErrorCodes["rew-unit"] = loadError;
        s.showErrorCode = showError;
        HouseAds::SetSettings(s);
    }
};

TEST_F(AdapterTest, SetUpLoadsAllThreeKindsAndRecordsAdLoad) {
    Start();
    EXPECT_TRUE(adapter->HasReward());
    EXPECT_TRUE(adapter->HasInterstitial());
    EXPECT_TRUE(HouseAds::bannerState("ban-unit").exists);
    EXPECT_EQ(HouseAds::bannerState("ban-unit").background, engine::Color::white());
    auto summary = adapter->GetLoadingStatusSummary();
    EXPECT_EQ(summary["reward"], "SUCCESS");
    EXPECT_EQ(summary["inter"], "SUCCESS");
    EXPECT_EQ(summary["banner"], "SUCCESS");
    EXPECT_TRUE(log().contains("[mediation]init success"));
    EXPECT_NE(engine::GameObject::Find("HouseAdsDebugger"), nullptr);  // debug opens the network's screen

    Flush();
    std::vector<std::string> types;
    for (auto& r : SentEvents("ad_load")) {
        OJson v = adtest::Value(r);
        // The ordered JSON type keeps keys as they were written, so this pins their order as well
        // as their names.
        EXPECT_EQ(adtest::Keys(v), "mediationType,unitId,adtype");
        EXPECT_EQ(v["mediationType"], "houseads");
        types.push_back(v["adtype"].get<std::string>() + ":" + v["unitId"].get<std::string>());
    }
    EXPECT_EQ(types, (std::vector<std::string>{"reward:rew-unit", "interstitial:int-unit", "banner:ban-unit"}));
}

TEST_F(AdapterTest, PlacementIdsShorterThanFourCharactersLeaveTheKindOff) {
    // "abc" has three characters, one below the limit, while the interstitial id is long enough.
    // One kind being off must not stop the other.
    Start(R"({"androidTopOnKey":"mkey-5678","androidToponRewardPlacementId":"abc",
              "androidToponInterstitialPlacementId":"int-unit","debug":true})");
    Frames(30);
    EXPECT_FALSE(adapter->HasReward());
    EXPECT_TRUE(Matching("[reward]try to load reward").empty());
    for (auto& u : HouseAds::Units()) EXPECT_NE(u.adUnitId, "abc");
    adapter->ShowReward("customReward");
    Frames(3);
    // Showing a kind that is off does nothing at all: no ad appears and the game gets no failure
    // callback either.
    EXPECT_EQ(HouseAds::showingUnit(), "");
    EXPECT_EQ(game->kinds(), "");
    EXPECT_TRUE(adapter->HasInterstitial());
    EXPECT_EQ(adapter->GetLoadingStatusSummary()["reward"], "FAILED");
}

TEST_F(AdapterTest, NoMediationKeySkipsTheNetwork) {
    // A valid placement id alone is not enough; without the key the network is never initialised,
    // so nothing can load.
    Start(R"({"androidToponRewardPlacementId":"rew-unit","debug":true})");
    Frames(30);
    EXPECT_TRUE(log().contains("no mediation key set; initialisation skipped"));
    EXPECT_FALSE(HouseAds::isInitialized());
    EXPECT_FALSE(adapter->HasReward());
}

TEST_F(AdapterTest, FailedLoadsRetryAfterGrowingDelaysAndASuccessResetsThem) {
    // The failure is forced before the front starts, so that the very first load already fails and
    // the delays are counted from the beginning.
    Start(adtest::kFullConfig, [&] { Forced(3); });
    const double dt = 0.25;
    const std::string tryLine = "[reward]try to load reward rew-unit";
    // The space after the 3 ends the code, so a longer code beginning with 3 would not match.
    const std::string failLine = "[BaseRewardListener]onRewardedVideoAdLoadFail rew-unit 3 ";
    // The seventh failure comes after waits of 2, 4, 8, 16, 32 and 64 s, 126 s in all. The limit
    // of 1200 frames at 0.25 s allows 300 s.
    ASSERT_TRUE(FramesUntil([&] { return Matching(failLine).size() == 7; }, 1200, dt));
    Forced(0);  // the network fills the next request
    // The seventh retry is still waiting its 64 s when the error is lifted; 400 frames give it 100
    // s.
    ASSERT_TRUE(FramesUntil([&] { return !Matching("[BaseRewardListener]Reward had load rew-unit").empty(); }, 400, dt));
    EXPECT_EQ(adapter->rewardCon->retryAttempt, 0);
    // One first load and seven retries. The eighth succeeds, which sets the attempt counter back
    // to 0.
    EXPECT_EQ(Matching(tryLine).size(), 8u);

    // Only new loads fail from here on; the ad already loaded can still be shown and closed.
    Forced(3);
    adapter->ShowReward("customReward");  // used up: the close asks for a new load, which fails
    Frames(2);
    ASSERT_TRUE(HouseAds::PressClose());
    // Tries 0 to 7 are the first round, try 8 is the load asked for by the close, and try 9 is the
    // retry after its failure.
    ASSERT_TRUE(FramesUntil([&] { return Matching(tryLine).size() == 10; }, 100, dt));

    auto tries = Matching(tryLine);
    auto fails = Matching(failLine);
    ASSERT_EQ(fails.size(), 8u);
    const double want[] = {2, 4, 8, 16, 32, 64, 64};
    // Each retry waits its delay of game time, resuming in the first frame that reaches it.
    auto gap = [&](size_t t, size_t f, double delay) {
        // Lateness is bounded by one frame: a delay of 2 s must give a gap from 2 up to, but not
        // including, 2.25 s. The small tolerance below absorbs floating-point rounding.
        double g = tries[t].time - fails[f].time;
        EXPECT_GE(g, delay - 1e-6) << "retry " << t;
        EXPECT_LT(g, delay + dt) << "retry " << t;
    };
    // Try 0 has no failure before it, so failure i is followed by try i + 1. The last two waits
    // are both 64 s, which shows the cap.
    for (size_t i = 0; i < 7; ++i) gap(i + 1, i, want[i]);
    gap(9, 7, 2);  // back to the first delay
}

TEST_F(AdapterTest, ReportsTouchControllersOnlyOnTheMainThread) {
    Start();
    Forced(3);
    // Compared as a difference, so the test does not depend on the count left by start-up.
    int before = adapter->rewardCon->retryAttempt;
    adapter->rewardCon->LoadReward();
    HouseAds::WaitIdle();  // the worker has reported the failure...
    EXPECT_EQ(adapter->rewardCon->retryAttempt, before);  // ...but only posted it
    EXPECT_EQ(MainThreadDispatcher::PendingCount(), 1u);
    // No frame has run since the load was asked for. This one drains the dispatcher, and only then
    // does the controller count the failure.
    Frames(1);
    EXPECT_EQ(adapter->rewardCon->retryAttempt, before + 1);
    EXPECT_EQ(MainThreadDispatcher::PendingCount(), 0u);
}

// A free function with plain parameters, which are copied into the coroutine and so survive the
// wait. The counter behind the pointer must outlive the coroutine.
engine::Routine HitAfter(double seconds, int* runs) {
    co_await engine::WaitSeconds(seconds);
    ++*runs;
}

// What the dispatcher keeps (posted work, next-frame calls, tasks) belongs to its owner: work due
// after the owner went never runs and a task stops; a null owner is dead from the start.
TEST_F(AdapterTest, WorkHandedToTheMainThreadRunsOnlyWhileItsOwnerLives) {
    Start();
    struct Way {
        const char* name;
        std::function<void(engine::Owner owner, int* runs)> hand;
    };
    const std::vector<Way> ways = {
        {"posted from another thread",
         [](engine::Owner owner, int* runs) {
             // Joining ensures that the work is already posted when the owner is dropped below, so
             // the test really covers an owner that goes while work is pending.
             std::thread([owner, runs] { MainThreadDispatcher::Post(owner, [runs] { ++*runs; }); }).join();
         }},
        {"next frame", [](engine::Owner owner, int* runs) { MainThreadDispatcher::RunNextFrame(owner, [runs] { ++*runs; }); }},
        {"task", [](engine::Owner owner, int* runs) {
             MainThreadDispatcher::Enqueue(owner, [runs] { return HitAfter(0.5, runs); });
         }},
    };
    enum class Fate { Lives, GoesBeforeDue, Null };
    for (const Way& way : ways) {
        for (Fate fate : {Fate::Lives, Fate::GoesBeforeDue, Fate::Null}) {
            SCOPED_TRACE(std::string(way.name) + (fate == Fate::Lives ? ", owner lives" : fate == Fate::Null ? ", null owner" : ", owner goes"));
            // The token is the owner's lifetime. This is the only lasting reference to it, so
            // resetting it ends the owner even though the dispatcher still holds the work.
            auto token = std::make_shared<int>(0);
            // Measured for each case, so tasks the dispatcher may already be running do not
            // disturb the check at the end.
            const size_t tasksBefore = engine::Coroutines::RunningCount(MainThreadDispatcher::Instance());
            int runs = 0;
            way.hand(fate == Fate::Null ? engine::Owner(nullptr) : engine::Owner(token), &runs);
            // Dropped before any frame has run, so none of the three kinds of work has come due
            // yet.
            if (fate == Fate::GoesBeforeDue) token.reset();
            Frames(60);  // 1 s: everything is due
            EXPECT_EQ(runs, fate == Fate::Lives ? 1 : 0);
            EXPECT_EQ(engine::Coroutines::RunningCount(MainThreadDispatcher::Instance()), tasksBefore)
                << "nothing is left waiting";
        }
    }
}

TEST_F(AdapterTest, AWatchedVideoReachesTheGameOnTheMainThreadOneFrameLater) {
    Start();
    adapter->ShowReward("customReward");
    Frames(3);
    ASSERT_EQ(game->kinds(), "start");
    EXPECT_EQ(game->calls[0].thread, mainThread);
    // Shows that the report really crosses threads; otherwise the main-thread check above would
    // prove nothing.
    EXPECT_NE(HouseAds::workerThreadId(), mainThread);
    // The log line marks the frame in which the adapter handled the network's report on the main
    // thread. The call to the game is put off to the next frame.
    EXPECT_EQ(game->calls[0].frame, FrameOf("[BaseRewardListener]Reward play start!rew-unit") + 1);
    ASSERT_NE(game->calls[0].info, nullptr);
    EXPECT_EQ(game->calls[0].info->GetNetworkFirmId(), "house");
    EXPECT_EQ(game->calls[0].info->GetAdSourceId(), "rew-unit");
    EXPECT_EQ(game->calls[0].info->GetNetworkPlacement(), "");

    // Fifteen frames at 1/60 s are 0.25 s, so the video has played to its end and the reward is
    // earned before the close.
    Frames(15);  // past the 0.2 s video
    ASSERT_TRUE(HouseAds::PressClose());
    Frames(3);
    ASSERT_EQ(game->kinds(), "start closed");
    const Call& closed = game->calls[1];
    EXPECT_TRUE(closed.isReward);
    EXPECT_EQ(closed.thread, mainThread);
    int64_t reported = FrameOf("[BaseRewardListener]Reward play close!rew-unit True");
    EXPECT_EQ(closed.frame, reported + 1);
    // A new load is asked for in the same frame as the close report.
    EXPECT_EQ(Matching("[reward]try to load reward rew-unit").back().frame, reported);
    EXPECT_TRUE(adapter->HasReward());

    // Records wait in a queue and go out in batches, so they can be inspected only after a flush.
    Flush();
    auto shows = SentEvents("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    OJson v = adtest::Value(shows[0]);
    EXPECT_EQ(adtest::Keys(v), "network_firm_id,adsource_id,network_placement_id,mediationType,unitId,adtype");
    EXPECT_EQ(v["network_firm_id"], "house");
    EXPECT_EQ(v["adsource_id"], "rew-unit");
    EXPECT_EQ(v["network_placement_id"], "");
    EXPECT_EQ(v["adtype"], "reward");
}

TEST_F(AdapterTest, AVideoClosedEarlyGivesNoReward) {
    Start();
    adapter->ShowReward("PPReward");
    // Six frames are 0.1 s, half of the 0.2 s video. The game still gets its close callback, but
    // with the reward flag off.
    Frames(6);
    ASSERT_TRUE(HouseAds::PressClose());
    Frames(3);
    ASSERT_EQ(game->kinds(), "start closed");
    EXPECT_FALSE(game->calls[1].isReward);
    EXPECT_TRUE(log().contains("[BaseRewardListener]Reward play close!rew-unit False"));
}

TEST_F(AdapterTest, ADisplayFailureIsForwardedAndReloadsAtOnce) {
    Start();
    // Loading keeps working and only the display fails, with code 5, which the game receives as
    // text.
    Forced(0, 5);
    size_t triesBefore = Matching("[reward]try to load reward").size();
    adapter->ShowReward("PPReward");
    Frames(3);
    ASSERT_EQ(game->kinds(), "fail");
    EXPECT_EQ(game->calls[0].code, "5");
    EXPECT_EQ(game->calls[0].frame, FrameOf("[BaseRewardListener]Reward play fail!rew-unit") + 1);
    // Three frames are 0.05 s, far below the first retry delay of 2 s, so this load did not go
    // through the retry wait.
    EXPECT_EQ(Matching("[reward]try to load reward").size(), triesBefore + 1);
    Flush();
    EXPECT_TRUE(SentEvents("ad_show").empty());
}

TEST_F(AdapterTest, ClicksOnAVideoAreForwardedAndRecorded) {
    Start();
    adapter->ShowReward("PPReward");
    Frames(2);
    engine::GameObject* card = engine::GameObject::Find("HouseAdsFullScreen/Stage/Ad");
    ASSERT_NE(card, nullptr);
    // Brings the layout up to date, so that the card's screen bounds, and with them the point to
    // press, are correct.
    engine::Canvas::UpdateCanvases();
    engine::Vec2 p = engine::RectTransformUtility::ScreenBounds(card->transform()).center();
    // Press and release at the same point make up one click.
    engine::Input::PushPointerDown(p);
    engine::Input::PushPointerUp(p);
    Frames(3);
    EXPECT_EQ(game->kinds(), "start clicked");
    Flush();
    ASSERT_EQ(SentEvents("ad_click").size(), 1u);
    EXPECT_EQ(adtest::Value(SentEvents("ad_click")[0])["adtype"], "reward");
}

TEST_F(AdapterTest, InterstitialShowAndCloseReachTheGameAndItReloads) {
    Start();
    adapter->ShowInterstitial("default");
    Frames(3);
    EXPECT_EQ(game->kinds(), "interShow");
    EXPECT_FALSE(HouseAds::PressClose());  // not before 2 s
    // Ten frames of 0.25 s add 2.5 s, which takes the ad past the 2 s before which it refuses to
    // close.
    Frames(10, 0.25);
    ASSERT_TRUE(HouseAds::PressClose());
    Frames(3);
    EXPECT_EQ(game->kinds(), "interShow interClose");
    EXPECT_EQ(game->calls[1].frame, FrameOf("[BaseIntersitialListener]Interstitial ad close!") + 1);
    EXPECT_TRUE(adapter->HasInterstitial());
}

TEST_F(AdapterTest, AnInterstitialThatFailsToShowReachesTheGameAsAClose) {
    Start();
    Forced(0, 5);
    adapter->ShowInterstitial("default");
    Frames(3);
    // The game sees a close with no show before it and no separate failure callback. Code that
    // resumes play on close therefore resumes here too.
    EXPECT_EQ(game->kinds(), "interClose");
    EXPECT_EQ(game->calls[0].frame, FrameOf("[BaseIntersitialListener]Interstitial ad show fail!") + 1);
}

TEST_F(AdapterTest, TheBannerStaysAtTheBottomWhateverPositionIsAsked) {
    Start();
    adapter->ShowOrReShowBanner(BannerPos::TOP);
    Frames(3);
    engine::GameObject* strip = engine::GameObject::Find("HouseAdsBanner/Strip");
    ASSERT_NE(strip, nullptr);
    engine::Canvas::UpdateCanvases();
    engine::Rect r = engine::RectTransformUtility::ScreenBounds(strip->transform());
    // The lower edge sits at the bottom of the screen, within half a pixel, although TOP was asked
    // for.
    EXPECT_NEAR(r.y, 0, 0.5);
    EXPECT_EQ(game->kinds(), "");  // impressions are not subscribed
    adapter->HideBanner();
    Frames(2);
    EXPECT_EQ(engine::GameObject::Find("HouseAdsBanner/Strip"), nullptr);
    // Hiding keeps the banner usable: another show brings the strip back. It has to be visible
    // again here for the removal check below to mean anything.
    adapter->ShowOrReShowBanner(BannerPos::BOTTOM);
    Frames(2);
    EXPECT_NE(engine::GameObject::Find("HouseAdsBanner/Strip"), nullptr);
    adapter->RemoveBanner();
    Frames(2);
    EXPECT_EQ(engine::GameObject::Find("HouseAdsBanner/Strip"), nullptr);
}

TEST_F(AdapterTest, ASecondFrontDestroysItselfAndTheFirstKeepsRunning) {
    Start();
    LumenSDK* first = LumenSDK::instance.get();
    engine::GameObject* second = engine::Instantiate("Load/LumenSDK");
    ASSERT_NE(second, nullptr);
    // The reference turns false once the object is destroyed, whereas the raw pointer would be
    // left dangling and could not be tested.
    engine::Ref<engine::GameObject> secondRef(second);
    Frames(2);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(LumenSDK::instance.get(), first);
    EXPECT_TRUE(first->hasInit);
    // A count of one shows that the second front went away without initialising the SDK again.
    EXPECT_EQ(log().count("init sdk with v0.3.2 v0.0.5-vantra"), 1);
    EXPECT_EQ(LumenSDKNS::EnsureFront(), first->gameObject());
}

TEST_F(AdapterTest, GameStartCarriesTheSdkAndMediationTexts) {
    // The debug flag and the ad tag are left out on purpose: the record must still carry both
    // keys, as "False" and as an empty text.
    Start(R"({"androidTopOnKey":"mkey-5678","androidRychannel":"store"})");
    EXPECT_TRUE(log().contains("init sdk with v0.3.2 v0.0.5-vantra houseads v1.0.0-houseads"));
    Flush();
    auto starts = SentEvents("game_start");
    ASSERT_EQ(starts.size(), 1u);
    OJson v = adtest::Value(starts[0]);
    EXPECT_EQ(adtest::Keys(v), "model,version,debug,attr_name,attr_version,ad_mediation_type,ad_mediation_version,channel,adtag");
    EXPECT_EQ(v["model"], "TestModel");
    EXPECT_EQ(v["version"], "v0.3.2");
    EXPECT_EQ(v["debug"], "False");
    EXPECT_EQ(v["channel"], "store");
    EXPECT_EQ(v["adtag"], "");
    // The start of the game is the first record of the run, so its index is 0, sent as text.
    EXPECT_EQ(starts[0]["logIndex"], "0");
}

}  // namespace

// Without consent every ad is asked for contextual only and no analytics record names the device;
// after an accept both follow the answer at the next load and the next record.
TEST_F(AdapterTest, AdsAndRecordsFollowThePrivacyAnswer) {
    // Boot answers with an accept, so the rejection has to replace it before the front starts and
    // asks for its first ads.
    Start(adtest::kFullConfig, [] { engine::Privacy::Answer(engine::PrivacyAnswer::Reject); });
    for (const char* unit : {"rew-unit", "int-unit", "ban-unit"}) EXPECT_FALSE(HouseAds::GetAdInfo(unit).personalised) << unit;
    Flush();
    // Joins the address, body and headers of each request sent, since an identifier could travel
    // in any of them. It reads the transport anew at each call.
    auto everything = [this] {
        std::string all;
        for (auto& r : transport.sent) {
            all += r.url + "\n" + r.body + "\n";
            for (auto& [k, v] : r.headers) all += k + ": " + v + "\n";
        }
        return all;
    };
    std::string sent = everything();
    // With nothing sent, the searches below would find no identifier and pass without proving
    // anything.
    ASSERT_FALSE(transport.sent.empty());
    for (const char* id : {"dev-0123456789abcdef", "gaid-aaaa-bbbb-cccc", "andr-1234567890"})
        EXPECT_EQ(sent.find(id), std::string::npos) << id << "\n" << sent;

    engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
    // Drops the requests made before the accept, so the identifiers found at the end can only come
    // from later ones.
    transport.sent.clear();
    adapter->ShowReward("customReward");
    ASSERT_TRUE(FramesUntil([] { return !HouseAds::showingUnit().empty(); }, 200));
    // The ad on screen was loaded under the rejection. Closing it asks for a new load, and that
    // one must follow the new answer.
    ASSERT_TRUE(HouseAds::PressClose());
    ASSERT_TRUE(FramesUntil([] { return HouseAds::GetAdInfo("rew-unit").state == engine::vendor::HouseAdLoadState::Ready; }, 400));
    EXPECT_TRUE(HouseAds::GetAdInfo("rew-unit").personalised);
    // A fresh record, so that at least one is created after the accept.
    LumenSDK::Log("after_accept", {});
    Flush();
    sent = everything();
    for (const char* id : {"dev-0123456789abcdef", "gaid-aaaa-bbbb-cccc", "andr-1234567890"})
        EXPECT_NE(sent.find(id), std::string::npos) << id << "\n" << sent;
}
