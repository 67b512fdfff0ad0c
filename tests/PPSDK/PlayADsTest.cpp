// The game's ad controller over the hub's players: reward events for finished cash cells, the
// pending action and how each end of a reward flow runs it, rewarded videos for the game's own
// rewards, and the players' forwarding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PPSDK/ADEvent.h"
#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PlayADs.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/FrameworkSeams.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/ui/render/Canvas.h"
#include "redeem_sdk/KovSdk.h"
#include "services/Alert.h"
#include "services/AudioManager.h"
#include "framework/ports/IAudioManager.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/RecordingAudio.h"
#include "support/TestEngine.h"

namespace {

using PPSDK::PlayADs;
using PPSDK::PPType;

class AdTestScene : public Vorelle::BaseScene {};

// Counts the "video watched" events of the current scene.
struct WatchedCounter {
    int count = 0;
    void OnWatched(PPSDK::ADEventBase&) { ++count; }
};

// A screen of its own asking for videos, to see what the players forward.
struct RecordingScreen : PPSDK::IRewardedAdsPlayer {
    std::vector<std::string> calls;
    void onRewardedVideoAdPlayStart(const std::string& u) override {
        calls.push_back("start " + u);
    }
    void onRewardedVideoAdPlayFail(const std::string& u, const std::string& code, const std::string&) override {
        calls.push_back("fail " + u + " " + code);
    }
    void onRewardedVideoAdPlayClosed(const std::string& u, bool isReward) override {
        calls.push_back(std::string("closed ") + u + (isReward ? " reward" : " none"));
    }
    void onRewardedVideoAdPlayClicked(const std::string& u) override {
        calls.push_back("clicked " + u);
    }
};


class PlayADsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<testsupport::TestEngine>();
        FrameworkSeams::InstallAudioManager([this]() -> IAudioManager* { return &audio; });
        Boot();
    }
    void TearDown() override {
        eng.reset();
        PPSDK::PPSDKHub::InstallGameHooks({});
        FrameworkSeams::InstallAudioManager([] { return AudioManager::Instance(); });
    }

    // A fresh process on the same store: the adapter goes in before anything builds the hub.
    void Boot() {
        adapter = testsupport::InstallFakeAdapter();
        Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<AdTestScene>());
        PPSDK::PPSDKHub::InstallGameHooks({[this] { return hide; }, [this] { ++hides; }});
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");  // for the toast
        canvas->AddComponent<engine::Canvas>();
        UIManager::Instance().SetMainCanvas(canvas);
        facade = testsupport::InstallCashFacade();
        ppk = engine::GameObject::Create("PPK");
        ppk->SetTag(PlayADs::kTag);
        ads = ppk->AddComponent<PlayADs>();
        eng->Step();
    }
    void Restart() {
        engine::Engine::Shutdown();
        ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
        Boot();
    }

    std::function<void()> Count() {
        return [this] { ++actions; };
    }
    static int AlertsSaying(const std::string& text) {
        int n = 0;
        for (auto& p : UIManager::Instance().GetAllPanel())
            if (auto* a = dynamic_cast<Alert*>(p.get()); a && a->info && a->info->text == text) ++n;
        return n;
    }
    static int WatchedVideos() {
        KovNS::KovSdk* sdk = KovNS::KovSdk::GetInstance();
        return sdk && sdk->achievementManager ? sdk->achievementManager->GetShowAdNumber() : -1;
    }

    testsupport::RecordingAudio audio;
    std::unique_ptr<testsupport::TestEngine> eng;
    std::shared_ptr<testsupport::FakeAdapter> adapter;
    std::shared_ptr<testsupport::FakeCashFacade> facade;
    engine::GameObject* ppk = nullptr;
    PlayADs* ads = nullptr;
    int actions = 0;
    bool hide = false;
    int hides = 0;
};

TEST_F(PlayADsTest, FindsItselfOnTheTaggedObjectAndShowsTheBottomBanner) {
    EXPECT_EQ(PlayADs::Find(), ads);
    EXPECT_EQ(adapter->banners, std::vector<LumenSDKNS::BannerPos>{LumenSDKNS::BannerPos::BOTTOM});
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(PlayADsTest, BeforeTheCashLayerOpensTheActionRunsAtOnceAndNothingIsRemembered) {
    facade->status = KovNS::KovStatus::INITING;
    ads->PlayNewAD(PPType::PP_PP, Count());
    ads->PlayNewAD(PPType::PP_Am, Count());
    EXPECT_EQ(actions, 2);
    EXPECT_TRUE(facade->events.empty());
    EXPECT_FALSE(engine::Settings::HasKey("hadFreePP"));
    EXPECT_FALSE(engine::Settings::HasKey("hadFreeAM"));
    // The action ran: a later end of a flow finds nothing pending.
    ads->OnCollectAdFinish(true);
    EXPECT_EQ(actions, 2);
}

TEST_F(PlayADsTest, FirstCellOfEachKindIsTheFreeEventOnceOnThisDeviceEvenWhenDeclined) {
    ads->PlayNewAD(PPType::PP_PP, Count());
    ads->PlayNewAD(PPType::PP_PP, Count());
    ads->PlayNewAD(PPType::PP_Am, Count());
    ads->PlayNewAD(PPType::PP_Am, Count());
    using E = std::pair<std::string, std::string>;
    EXPECT_EQ(facade->events, (std::vector<E>{{"coin", "FreePP"}, {"coin", "PPPuzzle"}, {"Amazon", "FreeAm"},
                                              {"Amazon", "AmPuzzle"}}));
    EXPECT_EQ(facade->lastPlayer, static_cast<PPSDK::IKovPPAdsPlayer*>(ads));
    // Every event was declined, so every action ran at once.
    EXPECT_EQ(actions, 4);
    EXPECT_EQ(engine::Settings::GetInt("hadFreePP"), 1);
    EXPECT_EQ(engine::Settings::GetInt("hadFreeAM"), 1);

    // Only the keys' presence counts, and it survives a restart.
    engine::Settings::SetInt("hadFreeAM", 0);
    Restart();
    EXPECT_TRUE(ads->hadFreePP);
    EXPECT_TRUE(ads->hadFreeAM);
    ads->PlayNewAD(PPType::PP_PP, Count());
    ads->PlayNewAD(PPType::PP_Am, Count());
    EXPECT_EQ(facade->eventNames(), (std::vector<std::string>{"PPPuzzle", "AmPuzzle"}));
}

TEST_F(PlayADsTest, NoRewardKindWhileOpenNeverRunsTheAction) {
    ads->PlayNewAD(PPType::PP_None, Count());
    EXPECT_TRUE(facade->events.empty());
    EXPECT_EQ(actions, 0);
}

TEST_F(PlayADsTest, AShownRewardKeepsTheActionUntilItsFlowEndsAndRunsItOnce) {
    facade->canShow = true;
    struct End {
        const char* name;
        std::function<void()> finish;
    };
    const std::vector<End> ends{
        {"collected", [this] { ads->OnCollectAdFinish(true); }},
        {"no video, panel closed", [this] { ads->IsTimeToAction(); }},
        {"declined, no interstitial", [this] { ads->OnNoThanks(); }},
        {"declined, interstitial closed",
         [this] {
             adapter->inter = true;
             audio.music.clear();
             ads->OnNoThanks();
             EXPECT_EQ(adapter->shownInters, std::vector<std::string>{"default"});
             EXPECT_EQ(actions, 0);
             adapter->CloseInterstitial();
             EXPECT_EQ(audio.music, (std::vector<std::string>{"pause", "play BGMPiano01.mp3 loop"}));
             adapter->inter = false;
         }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        actions = 0;
        ads->PlayNewAD(PPType::PP_PP, Count());
        EXPECT_EQ(actions, 0);
        end.finish();
        EXPECT_EQ(actions, 1);
        // A repeated or late end of the same flow runs nothing more.
        ads->OnCollectAdFinish(false);
        ads->IsTimeToAction();
        EXPECT_EQ(actions, 1);
    }
    // The controller does not animate pop-up-less rewards: ShowNopop books nothing and runs nothing.
    bool booked = false;
    ads->PlayNewAD(PPType::PP_Am, Count());
    ads->ShowNopop("Amazon", 1.0f, [&] { booked = true; });
    EXPECT_FALSE(booked);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(eng->log().contains("----ShowNopop----"));
}

TEST_F(PlayADsTest, AnAnswerThatOpensNoPanelLetsPlayGoOnAtOnce) {
    facade->canShow = true;
    const std::pair<KovNS::PickCondition, int> cases[] = {
        {KovNS::PickCondition::doubleRule, 1},  // opens nothing
        {KovNS::PickCondition::nopop, 1},       // this controller has no animation to end
        {KovNS::PickCondition::ad, 0},          // a panel ends the flow later
        {KovNS::PickCondition::direct, 0},
    };
    for (auto [pick, runsAtOnce] : cases) {
        SCOPED_TRACE(KovNS::PickConditionName(pick));
        actions = 0;
        facade->pick = pick;
        ads->PlayNewAD(PPType::PP_PP, Count());
        EXPECT_EQ(actions, runsAtOnce);
        ads->OnCollectAdFinish(true);  // whatever ends later runs it at most once in all
        EXPECT_EQ(actions, 1);
    }
}

TEST_F(PlayADsTest, RewardedVideoRunsTheActionOnlyWhenWatchedToItsReward) {
    WatchedCounter watched;
    auto handler = Vorelle::EventHandler::Bind(&watched, &WatchedCounter::OnWatched, "OnWatched");
    GI::EventCtrl()->AddEvent<PPSDK::ADEventBase>(handler);

    // No video ready: the toast, and the action is neither run nor kept.
    ads->PlayRewarded(Count());
    EXPECT_EQ(AlertsSaying("No ads!"), 1) << eng->log().dump();
    EXPECT_TRUE(adapter->shownRewards.empty());
    ads->OnCollectAdFinish(true);
    EXPECT_EQ(actions, 0);

    adapter->reward = true;
    const int videosBefore = WatchedVideos();
    ASSERT_GE(videosBefore, 0);
    ads->PlayRewarded(Count());
    EXPECT_EQ(adapter->shownRewards, std::vector<std::string>{"customReward"});
    EXPECT_EQ(audio.music, std::vector<std::string>{"pause"});
    adapter->CloseReward(false);
    // The music comes back whether or not the video paid out.
    EXPECT_EQ(audio.music, (std::vector<std::string>{"pause", "play BGMPiano01.mp3 loop"}));
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(watched.count, 0);
    EXPECT_EQ(WatchedVideos(), videosBefore);

    ads->PlayRewarded(Count());
    adapter->CloseReward(true);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(watched.count, 1);
    EXPECT_EQ(WatchedVideos(), videosBefore + 1);

    // With the phone prize already hidden the video still counts; the goal is not checked again.
    hide = true;
    ads->PlayRewarded(Count());
    adapter->CloseReward(true);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(watched.count, 2);
    EXPECT_EQ(WatchedVideos(), videosBefore + 2);
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(AlertsSaying("No ads!"), 1);
    GI::EventCtrl()->RemoveEvent<PPSDK::ADEventBase>(handler);
}

TEST_F(PlayADsTest, PlayersForwardToTheLastScreenThatAskedWithTheEntryForAnEmptyUnit) {
    adapter->reward = true;
    RecordingScreen screen;
    PPSDK::PPSDKHub::Instance().rewordAds->ShowReward(&screen, "PPReward");
    ASSERT_NE(adapter->rewardListener, nullptr);
    adapter->rewardListener->onRewardedVideoAdPlayStart("", nullptr);
    adapter->rewardListener->onRewardedVideoAdPlayFail("unit-7", "3", "");
    adapter->CloseReward(false, "");
    EXPECT_EQ(screen.calls,
              (std::vector<std::string>{"start PPReward", "fail unit-7 3", "closed PPReward none"}));

    // The controller asked last: the screen hears nothing more.
    ads->PlayRewarded(Count());
    adapter->CloseReward(true);
    EXPECT_EQ(screen.calls.size(), 3u);
    EXPECT_EQ(actions, 1);
}

TEST_F(PlayADsTest, AVideoThatFailsToShowGivesTheMusicBack) {
    adapter->reward = true;
    RecordingScreen screen;
    audio.music.clear();
    PPSDK::PPSDKHub::Instance().rewordAds->ShowReward(&screen, "PPReward");
    EXPECT_EQ(audio.music, std::vector<std::string>{"pause"});
    adapter->rewardListener->onRewardedVideoAdPlayFail("unit-7", "3", "");
    EXPECT_EQ(audio.music, (std::vector<std::string>{"pause", "play BGMPiano01.mp3 loop"}));
    EXPECT_EQ(screen.calls, std::vector<std::string>{"fail unit-7 3"});
}

TEST_F(PlayADsTest, ALateCallbackAfterTheControllerWentAwayReachesNobody) {
    adapter->reward = true;
    adapter->inter = true;
    facade->canShow = true;
    ads->PlayRewarded(Count());
    engine::GameObject::Destroy(ppk);
    eng->Step();
    adapter->CloseReward(true);
    adapter->CloseInterstitial();
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(PlayADs::Find(), nullptr);
}

TEST_F(PlayADsTest, CashOnlyObjectsShowOnlyWhileTheLayerIsOpen) {
    for (KovNS::KovStatus status : {KovNS::KovStatus::INITING, KovNS::KovStatus::KOV_OPEN, KovNS::KovStatus::KOV_CLOSE}) {
        SCOPED_TRACE(static_cast<int>(status));
        facade->status = status;
        engine::GameObject* go = engine::GameObject::Create("CashOnly");
        go->AddComponent<PPSDK::CheckSDK>();
        eng->Step();
        EXPECT_EQ(go->activeSelf(), status == KovNS::KovStatus::KOV_OPEN);
    }
}

TEST_F(PlayADsTest, PrizeObjectsGoForGoodOnceTheVideoGoalIsReached) {
    engine::GameObject* before = engine::GameObject::Create("Prize");
    before->AddComponent<PPSDK::ADEvent>();
    eng->Step();
    EXPECT_TRUE(before->activeSelf());
    // A watched video while the goal is still open changes nothing.
    adapter->reward = true;
    ads->PlayRewarded(Count());
    adapter->CloseReward(true);
    EXPECT_TRUE(before->activeSelf());
    // Goal reached: the next watched video hides it, and a new one hides itself when it starts.
    hide = true;
    ads->PlayRewarded(Count());
    adapter->CloseReward(true);
    EXPECT_FALSE(before->activeSelf());
    engine::GameObject* later = engine::GameObject::Create("Prize2");
    later->AddComponent<PPSDK::ADEvent>();
    eng->Step();
    EXPECT_FALSE(later->activeSelf());
    // Destroyed with its handler: a later video reaches nobody.
    engine::GameObject::Destroy(before);
    eng->Step();
    ads->PlayRewarded(Count());
    adapter->CloseReward(true);
    EXPECT_EQ(actions, 3);
}

}  // namespace
