// The collect panels over the real cash facade and a redeem SDK opened from a saved configuration
// (the server is unreachable): every way a panel can end, who hears the outcome, when and how
// often the cash is booked, and what the panel shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PPSDK/KovPPAds.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "PPSDK/PlayADs.h"
#include "cash_screens/rewards/CollectPanelCtrl_PP.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/runtime/Tween.h"
#include "redeem_sdk/SdkTestUtil.h"
#include "services/Alert.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"

namespace collecttest {

// Runs collect panels from the event that opens them to the booking of their cash, with the real
// facade and SDK and a fake ad adapter. The fixture saves a configuration, starts the SDK from it
// and waits until it is open; Send then fires an event for a Sender and returns the panel it
// opened. Tests tap the panel, play the video's reports through the adapter and step frames, then
// compare what the sender noted, the balance and the refresh events. The balance carries over
// within a test, so amounts are mostly compared with a value taken before.
class CollectScene : public Vorelle::BaseScene {};

// A screen that sends reward events; it notes the balance it saw when told, to pin the order.
class Sender : public engine::Component, public PPSDK::IKovPPAdsPlayer {
public:
    std::vector<std::string> calls;
    // Filled by OnCollectAdFinish alone, so its entries match the "finish" calls and not every
    // entry of `calls`.
    std::vector<float> cashWhenTold;
    // Reads the balance at the very moment of the call, which lets a test tell whether the booking
    // came before or after the sender was told.
    void OnCollectAdFinish(bool bSuc) override {
        calls.push_back(bSuc ? "finish true" : "finish false");
        cashWhenTold.push_back(KovNS::KovApi::GetCash("coin"));
    }
    void OnNoThanks() override { calls.push_back("no thanks"); }
    // Notes the call and leaves the callback unrun; no test here expects this entry, so an
    // unexpected call makes a comparison of `calls` fail.
    void ShowNopop(const std::string&, float, std::function<void()>) override { calls.push_back("nopop"); }
};

namespace {

using KovNS::PickCondition;

// These amounts repeat the ones in the bands of Economy and have to change together with them.
constexpr float kCoinAmount = 1.25f;
constexpr float kAmazonAmount = 0.5f;

// Builds a configuration with three events: FreePP pays coin directly, PPPuzzle pays coin after a
// video, and FreeAm pays Amazon directly. The tests choose the kind of panel by the event name.
std::string Economy() {
    sdktest::CurrencySpec coin;
    coin.bands = {"0,1.25,1.25"};
    coin.rules = {{"event_with_rate", "direct", "100", "FreePP"}, {"event_with_rate", "ad", "100", "PPPuzzle"}};
    sdktest::CurrencySpec amazon;
    amazon.currency = "Amazon";
    amazon.bands = {"0,0.5,0.5"};
    amazon.rules = {{"event_with_rate", "direct", "100", "FreeAm"}};
    return sdktest::ConfigText({coin, amazon});
}

// Shares one canvas, one ad controller, one facade and two senders with each test. `refreshed`
// collects the currencies of the refresh events in the order they are delivered.
class CollectPanel : public sdktest::SdkFixture {
protected:
    void SetUp() override {
        sdktest::SdkFixture::SetUp();
        adapter = testsupport::InstallFakeAdapter();
        Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<CollectScene>());
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        UIManager::Instance().SetMainCanvas(canvas);
        // The balance counters the icons fly to.
        for (const char* name : {"PPPaypalIcon", "PPAmazonIcon"}) engine::GameObject::Create(name, canvas);
        // The tagged object carries the controller whose curAction is the board's pending action;
        // the test of the endings counts how often that runs.
        engine::GameObject* ppk = engine::GameObject::Create("PPK", canvas);
        ppk->SetTag(PPSDK::PlayADs::kTag);
        controller = ppk->AddComponent<PPSDK::PlayADs>();
        // The handler refers to this fixture and notes the currency of each booking event, so a
        // double booking would show as a second entry.
        GI::EventCtrl()->AddEvent<PPSDK::PPDLREvent::RefreshCashProgress>(Vorelle::EventHandler::Bind(
            this, "refresh", [this](Vorelle::BaseEvent& ev) {
                refreshed.push_back(static_cast<PPSDK::PPDLREvent::RefreshCashProgress&>(ev).currency);
            }));
        // The hub's own facade starts the redeem SDK from the install attribution, as in the game.
        SaveConfig(Economy());
        // The cast gives null if the hub held another kind of facade, and the assert then ends the
        // set-up before a test can run against it.
        facade = std::dynamic_pointer_cast<PPSDK::KovPPAds>(PPSDK::PPSDKHub::Instance().PPAds);
        ASSERT_TRUE(facade);
        // The attribution is what starts the SDK, so the configuration has to be saved before this
        // call. The start does not finish here, hence the wait; the status check then confirms
        // that the saved configuration really opened it.
        facade->GetAttribution(LumenSDKNS::AttributionInfo{});
        ASSERT_TRUE(WaitOutcome());
        ASSERT_EQ(facade->CurStatus(), KovNS::KovStatus::KOV_OPEN) << eng->log().dump();
        a = NewSender("A");
        b = NewSender("B");
    }

    Sender* NewSender(const std::string& name) { return engine::GameObject::Create(name)->AddComponent<Sender>(); }

    // The sender is passed twice, once as the component and once as the player that hears the
    // outcome. The panel exists when SendEvent returns, so Top can fetch it without a frame; a
    // refusal is reported with the SDK's reason.
    CollectPanelCtrl_PP* Send(Sender* from, const char* currency, const char* event) {
        const KovNS::CanShowResult r = facade->SendEvent(from, from, currency, event);
        EXPECT_TRUE(r.canShow) << r.reason;
        return Top();
    }
    // Searches from the back of the list, so it returns the newest collect panel even when a toast
    // lies above it, and null when there is none.
    CollectPanelCtrl_PP* Top() {
        auto& panels = UIManager::Instance().GetAllPanel();
        for (auto it = panels.rbegin(); it != panels.rend(); ++it)
            if (auto* p = dynamic_cast<CollectPanelCtrl_PP*>(it->get())) return p;
        return nullptr;
    }
    // Entries that are no longer alive are left out, so a closed panel does not count while the
    // list still holds it.
    int OpenPanels() {
        int n = 0;
        for (auto& p : UIManager::Instance().GetAllPanel())
            if (p.alive() && dynamic_cast<CollectPanelCtrl_PP*>(p.get())) ++n;
        return n;
    }
    // Matches on the exact text, and skips alerts without an info label.
    int Alerts(const std::string& text) {
        int n = 0;
        for (auto& p : UIManager::Instance().GetAllPanel())
            if (auto* al = dynamic_cast<Alert*>(p.get()); al && al->info && al->info->text == text) ++n;
        return n;
    }
    float Cash(const char* currency) { return facade->GetCash(currency); }
    // Posted events reach their handlers with the scene's update (the game's frame runs it).
    void DeliverPosted() {
        // Tests that check `refreshed` call this first; without a current scene nothing is
        // delivered.
        if (auto* scene = GI::SceneCtrl().CurScene()) scene->Update();
    }
    // Seconds of 1/60 s frames.
    void Seconds(double s) { eng->Step(static_cast<int>(s * 60 + 0.5)); }

    std::shared_ptr<testsupport::FakeAdapter> adapter;
    std::shared_ptr<PPSDK::KovPPAds> facade;
    engine::GameObject* canvas = nullptr;
    PPSDK::PlayADs* controller = nullptr;
    Sender* a = nullptr;
    Sender* b = nullptr;
    std::vector<std::string> refreshed;
};

// Every end of a panel: what the sender hears, whether the cash is booked, and the "no ads" toast.
TEST_F(CollectPanel, EachWayAPanelEndsTellsTheSenderAndBooksOnlyACollect) {
    // None means that no video report is played: the event is direct, no video is ready, or the
    // player declines first.
    enum class Video { None, Rewarded, Unrewarded, Failed };
    struct Case {
        const char* name;
        const char* event;
        bool videoReady;
        Video video;
        bool decline;
        std::vector<std::string> heard;
        bool booked;
        bool noAds;
    };
    // Only the two rows that end in "finish true" book cash. With no video ready, the sender hears
    // "finish false", the toast shows and the pending action runs; a video that fails while
    // playing gives the same answer but neither of the other two.
    const Case cases[] = {
        {"direct", "FreePP", false, Video::None, false, {"finish true"}, true, false},
        {"after a video", "PPPuzzle", true, Video::Rewarded, false, {"finish true"}, true, false},
        {"video closed early", "PPPuzzle", true, Video::Unrewarded, false, {"finish false"}, false, false},
        {"video failed", "PPPuzzle", true, Video::Failed, false, {"finish false"}, false, false},
        {"no video", "PPPuzzle", false, Video::None, false, {"finish false"}, false, true},
        {"declined", "PPPuzzle", true, Video::None, true, {"no thanks"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->calls.clear();
        a->cashWhenTold.clear();
        refreshed.clear();
        adapter->shownRewards.clear();
        // Decides whether the adapter has a video ready. It is set before the event is sent, and
        // the notes of the previous case are cleared above so that each row is judged alone.
        adapter->reward = c.videoReady;
        int pendingRuns = 0;
        controller->curAction = [&pendingRuns] { ++pendingRuns; };
        // Taken anew for each case, because cash booked by an earlier row stays in the balance.
        const float before = Cash("coin");

        CollectPanelCtrl_PP* panel = Send(a, "coin", c.event);
        ASSERT_NE(panel, nullptr);
        eng->Step();
        if (c.decline) {
            // The decline button appears with a delay, so the test waits 2.1 s before pressing it.
            Seconds(2.1);
            ASSERT_TRUE(panel->noTanksBtn->gameObject()->activeInHierarchy());
            panel->noTanksBtn->Press();
        } else {
            panel->collectBtn->Press();
            // One tap locks both buttons at once, before any frame runs, so the player can neither
            // collect again nor decline what has been collected.
            EXPECT_FALSE(panel->collectBtn->interactable);
            EXPECT_FALSE(panel->noTanksBtn->interactable);
            EXPECT_FALSE(panel->BtnFPX->activeSelf());
        }
        if (c.videoReady && !c.decline) {
            EXPECT_EQ(adapter->shownRewards, std::vector<std::string>{"PPReward"});
            // Three frames without a report from the video: the sender must not be told early that
            // the collect succeeded or failed.
            eng->Step(3);
            EXPECT_TRUE(a->calls.empty()) << "nothing is told while the video plays";
            if (c.video == Video::Rewarded) adapter->CloseReward(true);
            if (c.video == Video::Unrewarded) adapter->CloseReward(false);
            // A failure goes straight to the listener and not through CloseReward, as the video
            // never reaches its close.
            if (c.video == Video::Failed) adapter->rewardListener->onRewardedVideoAdPlayFail("unit", "-3", "no fill");
        } else {
            EXPECT_TRUE(adapter->shownRewards.empty());
        }
        // Long enough for the icons to land, about 1.3 s after the collect, and for the panel to
        // close.
        Seconds(2);
        EXPECT_EQ(a->calls, c.heard);
        EXPECT_EQ(OpenPanels(), 0) << "the panel closed";
        EXPECT_FLOAT_EQ(Cash("coin") - before, c.booked ? kCoinAmount : 0.0f);
        DeliverPosted();
        EXPECT_EQ(refreshed, c.booked ? std::vector<std::string>{"coin"} : std::vector<std::string>{});
        if (c.booked) {
            ASSERT_EQ(a->cashWhenTold.size(), 1u);
            // The sender still saw the old balance, so a screen that reads the cash in
            // OnCollectAdFinish does not have the new amount yet.
            EXPECT_FLOAT_EQ(a->cashWhenTold[0], before) << "the sender hears of the collect before the booking";
        }
        EXPECT_EQ(Alerts("no ads"), c.noAds ? 1 : 0);
        EXPECT_EQ(pendingRuns, c.noAds ? 1 : 0) << "only a panel without a video runs the board's pending action";
        // Without this wait, the toast could still be listed in the next case and be counted
        // there.
        Seconds(2.5);  // the toast goes
    }
}

TEST_F(CollectPanel, TheCashIsBookedWhenTheLastIconLands) {
    CollectPanelCtrl_PP* panel = Send(a, "coin", "FreePP");
    ASSERT_NE(panel, nullptr);
    const float before = Cash("coin");
    eng->Step();
    panel->collectBtn->Press();
    // Ten icons 0.1 s apart, 0.4 s each: the last lands about 1.3 s after the tap.
    Seconds(1.1);
    // The first icon lands about 0.4 s after the tap, so several have landed by 1.1 s. The
    // unchanged balance shows that they book nothing, neither in parts nor on the first landing.
    EXPECT_FLOAT_EQ(Cash("coin"), before);
    EXPECT_TRUE(panel->flying());
    int flyingIcons = 0;
    // The clones are siblings of the hidden icon and share its name, so that is how they are told
    // from the panel's other parts; clones that have landed or are inactive do not count.
    for (auto& child : panel->flyObj->parent()->children())
        if (child.get() != panel->flyObj.get() && child->name() == panel->flyObj->name() && child->activeSelf())
            ++flyingIcons;
    EXPECT_GT(flyingIcons, 0) << "clones of the hidden icon are on their way";
    EXPECT_FALSE(panel->flyObj->activeSelf()) << "the original stays hidden";
    // This makes 1.5 s since the tap, past the last landing at about 1.3 s.
    Seconds(0.4);
    EXPECT_FLOAT_EQ(Cash("coin") - before, kCoinAmount);
    EXPECT_EQ(a->calls, std::vector<std::string>{"finish true"});
}

// Two events in a row: each panel answers the screen whose event opened it.
TEST_F(CollectPanel, EachPanelReportsToTheSenderOfItsOwnEvent) {
    // No video is needed although PPPuzzle is the video event, as the second panel will be
    // declined.
    adapter->reward = false;
    CollectPanelCtrl_PP* first = Send(a, "coin", "FreePP");
    CollectPanelCtrl_PP* second = Send(b, "coin", "PPPuzzle");
    ASSERT_TRUE(first && second && first != second);
    // The facade remembers a single player, and the second event has replaced the first. A panel
    // that asked the facade at its end would answer b for a's event, so each panel must keep its
    // own player.
    EXPECT_EQ(facade->curPlayer.get(), b) << "the facade's current player is the latest sender";
    EXPECT_EQ(first->Player().get(), a);
    EXPECT_EQ(second->Player().get(), b);
    eng->Step();
    first->collectBtn->Press();
    Seconds(2);
    EXPECT_EQ(a->calls, std::vector<std::string>{"finish true"});
    EXPECT_TRUE(b->calls.empty());
    // The two seconds spent on the first panel also cover this panel's delay, so its decline
    // button can be pressed by now.
    second->noTanksBtn->Press();
    eng->Step();
    EXPECT_EQ(b->calls, std::vector<std::string>{"no thanks"});
    EXPECT_EQ(a->calls.size(), 1u);
}

// Taps and video reports that come twice change nothing the second time.
TEST_F(CollectPanel, ACollectIsBookedOnceWhateverComesTwice) {
    struct Case {
        const char* name;
        const char* event;
        bool video;
    };
    for (const Case c : {Case{"collect tapped twice in a frame", "FreePP", false},
                         Case{"the video's close arrives twice", "PPPuzzle", true}}) {
        SCOPED_TRACE(c.name);
        a->calls.clear();
        refreshed.clear();
        adapter->shownRewards.clear();
        adapter->reward = true;
        const float before = Cash("coin");
        CollectPanelCtrl_PP* panel = Send(a, "coin", c.event);
        ASSERT_NE(panel, nullptr);
        eng->Step();
        // Calls the panel's method directly. A second Press would be stopped by the button, which
        // is locked after the first tap, and would not show that the panel itself refuses a second
        // collect.
        panel->ClickCollect();
        panel->ClickCollect();
        if (c.video) {
            EXPECT_EQ(adapter->shownRewards.size(), 1u) << "one video for one collect";
            adapter->CloseReward(true);
            adapter->CloseReward(true);
            // About a third of a second later the icons are still flying, so the repeated close
            // and the late failure reach a panel that has been rewarded but has not booked yet.
            eng->Step(20);
            adapter->CloseReward(true);
            adapter->rewardListener->onRewardedVideoAdPlayFail("unit", "-1", "late");
        }
        Seconds(2);
        // A late report after the panel went reaches nobody.
        if (c.video) adapter->CloseReward(true);
        // The panel has closed by now, so the pointer is dropped and not used again.
        panel = nullptr;
        eng->Step(2);
        EXPECT_FLOAT_EQ(Cash("coin") - before, kCoinAmount);
        EXPECT_EQ(a->calls, std::vector<std::string>{"finish true"});
        DeliverPosted();
        EXPECT_EQ(refreshed, std::vector<std::string>{"coin"});
    }
}

TEST_F(CollectPanel, ThePanelShowsTheAmountTheVideoMarkerAndALateDeclineButton) {
    struct Case {
        const char* currency;
        const char* event;
        const char* counter;
        WalletType wallet;
        bool marker;
        const char* money;
    };
    // The three rows cover both wallets and both kinds of coin event. The marker is expected only
    // where a video has to be watched, and the amounts show two decimals: 0.5 as $0.50.
    const Case cases[] = {
        {"coin", "FreePP", "PPPaypalIcon", WalletType::PayPal, false, "$1.25"},
        {"coin", "PPPuzzle", "PPPaypalIcon", WalletType::PayPal, true, "$1.25"},
        {"Amazon", "FreeAm", "PPAmazonIcon", WalletType::Amazon, false, "$0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        adapter->reward = true;
        CollectPanelCtrl_PP* panel = Send(a, c.currency, c.event);
        ASSERT_NE(panel, nullptr);
        // Read before any frame has run: the wallet and the number of icons are there as soon as
        // the panel opens, while the money text is checked after a step.
        EXPECT_EQ(panel->walletType, c.wallet) << "the template fixes the wallet";
        EXPECT_EQ(panel->count, 10);
        eng->Step();
        EXPECT_EQ(panel->moneyText->text, c.money);
        EXPECT_EQ(panel->adImage->activeSelf(), c.marker);
        EXPECT_FALSE(panel->flyObj->activeSelf());
        EXPECT_FALSE(panel->noTanksBtn->gameObject()->activeSelf());
        Seconds(1);
        // Collected before the decline button shows: it still shows, but cannot be pressed.
        panel->collectBtn->Press();
        if (c.marker) {
            // With the second before the tap this makes 2.1 s, so the delay runs out while the
            // panel waits for its video. The button appears but has to keep the lock it got from
            // the collect.
            Seconds(1.1);
            EXPECT_TRUE(panel->waitingForVideo());
            EXPECT_TRUE(panel->noTanksBtn->gameObject()->activeSelf());
            EXPECT_FALSE(panel->noTanksBtn->interactable);
            panel->noTanksBtn->Press();
            EXPECT_TRUE(panel->IsRunning()) << "a decline button that cannot be pressed does nothing";
            adapter->CloseReward(true);
        }
        // The icons fly to the wallet's own counter.
        eng->Step(20);
        engine::Vec3 towards = engine::GameObject::Find(c.counter)->transform().position();
        bool anyNearer = false;
        for (auto& child : panel->flyObj->parent()->children())
            if (child.get() != panel->flyObj.get() && child->activeSelf() && child->name() == panel->flyObj->name()) {
                const engine::Vec3 p = child->transform().position(), s = panel->flyObj->transform().position();
                // Compares a clone's distance to the counter with that of the hidden original,
                // which marks the start. One nearer clone is enough, because the icons leave one
                // after another and some may not have moved yet.
                anyNearer = anyNearer || engine::Vec3::Distance(p, towards) < engine::Vec3::Distance(s, towards);
            }
        EXPECT_TRUE(anyNearer);
        Seconds(2);
        EXPECT_EQ(OpenPanels(), 0);
    }
    // The coin rows were collected twice, 2 x 1.25 = 2.50, and the Amazon row once, 0.50, so each
    // wallet got its own cash and nothing of the other's.
    EXPECT_FLOAT_EQ(Cash("coin"), 2 * kCoinAmount);
    EXPECT_FLOAT_EQ(Cash("Amazon"), kAmazonAmount);
}

// The icons fly to the world origin without a counter; a panel that goes while its icons fly
// (the scene is left) still books what was collected, once.
TEST_F(CollectPanel, WithoutACounterTheIconsFlyToTheOriginAndAPanelGoneMidFlightBooksOnce) {
    // Removed immediately and not at the end of a frame, so the counter is already gone when the
    // panel opens.
    engine::GameObject::DestroyImmediate(engine::GameObject::Find("PPPaypalIcon"));
    CollectPanelCtrl_PP* panel = Send(a, "coin", "FreePP");
    ASSERT_NE(panel, nullptr);
    const float before = Cash("coin");
    eng->Step();
    panel->collectBtn->Press();
    Seconds(2);
    EXPECT_FLOAT_EQ(Cash("coin") - before, kCoinAmount);

    panel = Send(a, "coin", "FreePP");
    ASSERT_NE(panel, nullptr);
    eng->Step();
    panel->collectBtn->Press();
    // One second after the tap the last icon has not landed, so nothing is booked yet when the
    // panel is destroyed.
    Seconds(1.0);
    // What the sender has heard so far is dropped, so the check below covers only the time after
    // the panel went.
    a->calls.clear();
    engine::GameObject::Destroy(panel->gameObject());
    Seconds(2);
    // `before` dates from before the first collect, so the sum covers both: 2 x 1.25 = 2.50. A
    // lost booking would leave 1.25 and a double one would give 3.75.
    EXPECT_FLOAT_EQ(Cash("coin") - before, 2 * kCoinAmount);
    EXPECT_TRUE(a->calls.empty()) << "a panel that went tells nobody";
    EXPECT_FALSE(eng->log().contains("Exception")) << eng->log().dump();
}

}  // namespace
}  // namespace collecttest
