// The reward boxes from their real template on a scene of their own: keys that must land before
// a box opens, one key per box, the video for three keys, what the cash facade's answers do to a
// box and to the progress bar, the booking of a burst cut short, the headline amount and final
// reward by level, and the ways the panel closes after the ninth box.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PPSDK/IKovPPAds.h"
#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/rewards/BoxRewardItem_P.h"
#include "cash_screens/rewards/BoxReward_P.h"
#include "cash_screens/rewards/BoxReward_PTween.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/FrameworkSeams.h"
#include "framework/boot/GameLoader.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "framework/util/Utility.h"
#include "game/data/DataManager.h"
#include "game/win/PlayWin.h"
#include "game/win/WinPanelad.h"
#include "platform/core/Object.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/resources/Texture.h"
#include "services/AudioManager.h"
#include "services/GameUtility.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/PanelTaps.h"
#include "support/RecordingAudio.h"
#include "support/FakeCashPort.h"
#include "support/TestEngine.h"

namespace {

using KovNS::PickCondition;

// Adds nothing to its base; it exists so that SetUp has a scene type of its own to attach.
class BoxTestScene : public Vorelle::UniformScene {};

// Answers reward events as a test scripts it, per event name: refused, a collect panel (whose
// outcome the test reports later to the remembered player), in place (the sender's ShowNopop with
// a booking that counts), or "doubleRule".
class ScriptedFacade : public testsupport::FakeCashFacade {
public:
    // Filled with braces in the order canShow, pick, value, so reordering the fields changes what
    // the tests script. The defaults describe an answer in place worth 0.35.
    struct Answer {
        bool canShow = true;
        PickCondition pick = PickCondition::nopop;
        float value = 0.35f;
    };
    std::map<std::string, Answer> answers;  // by event name; others are refused
    std::map<std::string, int> booked;      // bookings by event name
    // Names in the order asked, refused ones included, so its size counts requests and not grants.
    std::vector<std::string> sent;
    PPSDK::RewardSender panelPlayer;  // the sender of the last answer that opened a collect panel

    // Notes the name, then looks up the script. An in-place answer calls back into the sender
    // before this method returns, so the sender must cope with ShowNopop arriving ahead of the
    // result. The count in booked rises when the sender runs the callback, not when the offer is
    // made. That callback keeps a plain pointer to this facade, which therefore has to outlive
    // pending bursts.
    KovNS::CanShowResult SendEvent(engine::Owner owner, PPSDK::IKovPPAdsPlayer* player, const std::string& currency,
                                   const std::string& eventName) override {
        sent.push_back(eventName);
        KovNS::CanShowResult r;
        r.currency = currency;
        auto it = answers.find(eventName);
        // A name without a script is refused here, and the short circuit keeps the end iterator
        // from being read.
        r.canShow = it != answers.end() && it->second.canShow;
        if (!r.canShow) {
            r.reason = "declined";
            return r;
        }
        r.pickCondition = it->second.pick;
        r.value = it->second.value;
        if (r.pickCondition == PickCondition::nopop && player)
            player->ShowNopop(currency, r.value, [this, eventName] { ++booked[eventName]; });
        // Nothing is reported to the player here: a test fetches it from panelPlayer and calls
        // OnCollectAdFinish or OnNoThanks itself.
        if (r.pickCondition == PickCondition::ad || r.pickCondition == PickCondition::direct) panelPlayer = {owner, player};
        return r;
    }
};

// Builds the engine, the fakes and a canvas for a test, and offers helpers that tap, wait and
// count. Tests with several cases call TearDown and SetUp by hand between rounds, so both must
// work repeatedly on one fixture object.
class BoxRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here and not just at its declaration, because a test that loops over cases reuses
        // the same fixture. The audio recorder is not reset, so its counts run on across such
        // rounds.
        closedCalls = 0;
        eng = std::make_unique<testsupport::TestEngine>();
        FrameworkSeams::InstallAudioManager([this]() -> IAudioManager* { return &audio; });
        adapter = testsupport::InstallFakeAdapter();
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        auto& scenes = Vorelle::SceneController::Instance();
        // CurScene below is the scene attached here, so attaching has to come before Init.
        scenes.AttachScene(Vorelle::SceneType::Of<BoxTestScene>());
        GameLoader::CreateSceneCoroutineObject();
        scenes.CurScene()->Init();
        facade = std::make_shared<ScriptedFacade>();
        // The hub and the fixture share one facade, which lets a test change the answers after
        // SetUp and still reach the panel.
        PPSDK::PPSDKHub::Instance().PPAds = facade;
        engine::Canvas::UpdateCanvases();
    }
    void TearDown() override {
        // The engine goes first, while the audio recorder and the facade that its objects may
        // still call are alive.
        eng.reset();
        // The shuffle test installs a source that refers to its own local counter. That counter is
        // gone once the test body returns, so the source must not stay for the next test.
        Vorelle::Utility::Random::SetSourceForTests({});
        // The getter from SetUp captures this fixture, which gtest destroys after the test, so the
        // seam goes back to the process-wide manager.
        FrameworkSeams::InstallAudioManager([] { return AudioManager::Instance(); });
    }

    // Creates the panel without waiting for its keys. The parameters travel in a std::any, which
    // can be read back only as exactly the type stored, so the map type is part of the agreement
    // with the panel.
    BoxReward_P* Open(int keyCount = 3, int curLevel = 0) {
        PanelTemplate t = GameUtility::LoadPrefab(PPSDK::PPWidgetConfig::PPBoxReward);
        // EXPECT and an explicit return, because gtest's ASSERT macros do not compile in a
        // function that returns a value.
        EXPECT_TRUE(t) << eng->log().dump();
        if (!t) return nullptr;
        const std::map<std::string, int> param{{"keyCount", keyCount}, {"curLevel", curLevel}};
        // The cast gives null if the template carries some other panel class. The callback at the
        // end feeds closedCalls, by which tests tell that the panel was closed.
        auto* panel = dynamic_cast<BoxReward_P*>(UIManager::Instance().Create(
            engine::Owner::Process(), t, std::any(param), PanelMaskMode::Block, [this](const std::any&) { ++closedCalls; }));
        EXPECT_NE(panel, nullptr);
        engine::Canvas::UpdateCanvases();
        return panel;
    }
    // Open and wait until the keys have landed.
    BoxReward_P* OpenReady(int keyCount = 3, int curLevel = 0) {
        // Needs at least one key: with none, canClick stays false and the wait below would fail.
        // The limit of 240 steps is 4 s, well past the 1.6 s that three keys take.
        BoxReward_P* panel = Open(keyCount, curLevel);
        if (panel) {
            EXPECT_TRUE(eng->StepUntil([&] { return panel->canClick; }, 240));
        }
        return panel;
    }
    // Turns seconds into whole steps at 60 a second. Adding 0.5 rounds to the nearest step, so
    // 0.35 s gives 21 steps even if the product comes out a hair below 21.
    void Seconds(double s) { eng->Step(static_cast<int>(s * 60 + 0.5)); }
    // Sends a tap through the test engine, unlike a direct ClickItem call. On null the assertion
    // leaves this helper alone, and the calling test runs on.
    void Tap(const engine::Component* c) {
        ASSERT_NE(c, nullptr);
        testsupport::TapOn(*eng, c->gameObject());
    }
    // Takes parents into account, so a shown button under a hidden node is not visible. Null
    // counts as not visible as well, so an expectation that something is hidden also holds when it
    // does not exist.
    static bool Visible(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Visible(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    // Reads each key's own active flag, not its parents', so the count does not depend on whether
    // the node around the keys is shown.
    static int LitKeys(const BoxReward_P* panel) {
        int n = 0;
        for (int k = 0; k < panel->keyNor->transform().childCount(); ++k)
            n += panel->keyNor->transform().GetChild(k)->gameObject()->activeSelf();
        return n;
    }
    // The boxes not opened yet, in grid order.
    static std::vector<BoxRewardItem_P*> Closed(const BoxReward_P* panel) {
        // A snapshot: boxes opened later stay in a list taken earlier, so callers ask again before
        // picking the next one.
        std::vector<BoxRewardItem_P*> out;
        for (BoxRewardItem_P* box : panel->Boxes())
            if (!box->opened()) out.push_back(box);
        return out;
    }
    // Opens the first closed box with a tap and lets its flip, event and burst play out.
    void OpenOne(BoxReward_P* panel) {
        auto closed = Closed(panel);
        ASSERT_FALSE(closed.empty());
        Tap(closed.front());
        Seconds(2.0);
    }
    void WatchVideo(BoxReward_P* panel, bool reward = true) {
        // This flag says that a video is available. The reward parameter is something else:
        // whether the video, once closed, was watched to its reward.
        adapter->reward = true;
        Tap(panel->getKeyBtn.get());
        ASSERT_TRUE(panel->waitingForVideo());
        adapter->CloseReward(reward);
        eng->Step();
    }
    // Scripts both box events alike, since the shuffle decides which of them a given place in the
    // grid sends. The final reward's event is left as it was, refused unless a test adds it.
    void AnswerBoxes(PickCondition pick, float value = 0.35f, bool canShow = true) {
        facade->answers["ChestPP"] = {canShow, pick, value};
        facade->answers["ChestAm"] = {canShow, pick, value};
    }
    // Looks up without inserting, so asking about an event that was not booked gives 0 and leaves
    // the map unchanged.
    int Booked(const std::string& event) const {
        auto it = facade->booked.find(event);
        return it == facade->booked.end() ? 0 : it->second;
    }
    // Summed over both kinds, because a test that taps a box by its place cannot know which kind
    // it got.
    int BoxBookings() const { return Booked("ChestPP") + Booked("ChestAm"); }

    // Held by pointer so that TearDown can drop it ahead of the other members and a loop can build
    // a new one.
    std::unique_ptr<testsupport::TestEngine> eng;
    testsupport::RecordingAudio audio;
    std::shared_ptr<testsupport::FakeAdapter> adapter;
    std::shared_ptr<ScriptedFacade> facade;
    engine::GameObject* canvas = nullptr;
    int closedCalls = 0;
};

// ---- boxes and keys ----

TEST_F(BoxRewardTest, NineShuffledBoxesThreeGiftCardsAndSixCashCards) {
    // Draws that swap the first and the last box once, then leave everything in place.
    int draws = 0;
    // Draw 0 returns 0, draw 1 returns max - 1 and later draws return 0. With nine boxes this one
    // swap puts index 8 in front and index 0 at the back, as checked below. The counter is held by
    // reference so that the test can also see that the source was asked.
    Vorelle::Utility::Random::SetSourceForTests([&draws](int32_t, int32_t max) {
        const int32_t v = draws < 2 ? (draws == 0 ? 0 : max - 1) : 0;
        ++draws;
        return v;
    });
    BoxReward_P* panel = Open();
    ASSERT_NE(panel, nullptr);
    auto boxes = panel->Boxes();
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
    ASSERT_EQ(boxes.size(), 9u);
    ASSERT_EQ(panel->data.size(), 9u);
    int amazon = 0;
    for (size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(k);
        const BoxData& d = boxes[k]->data;
        // The grid and the panel's data must share one order after the shuffle.
        EXPECT_EQ(d.index, panel->data[k].index);
        const bool gift = d.type == WalletType::Amazon;
        amazon += gift;
        // The kind belongs to the data index and not to the place in the grid: indexes 0 to 2 are
        // gift cards and 3 to 8 cash, wherever the shuffle put them.
        EXPECT_EQ(gift, d.index < 3);
        EXPECT_EQ(d.PPEvent, gift ? "ChestAm" : "ChestPP");
        EXPECT_EQ(d.currency, gift ? "Amazon" : "coin");
        EXPECT_EQ(boxes[k]->iconImage->sprite->name(), gift ? "amazonka" : "paypalka");
        EXPECT_FALSE(Visible(boxes[k]->iconImage.get()));
    }
    EXPECT_EQ(amazon, 3);
    EXPECT_EQ(boxes.front()->data.index, 8);  // the shuffle's swap
    EXPECT_EQ(boxes.back()->data.index, 0);
    EXPECT_GT(draws, 0);
}

TEST_F(BoxRewardTest, BoxesWaitForTheKeysToLandThenEachTakesExactlyOneKey) {
    BoxReward_P* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(LitKeys(panel), 3);
    auto boxes = panel->Boxes();
    eng->Step();
    // The tap must be dropped without spending a key, as the two checks after it show; it is not
    // kept for when the keys land.
    Tap(boxes[0]);  // keys still flying
    EXPECT_FALSE(boxes[0]->opened());
    EXPECT_EQ(panel->keyCount, 3);

    ASSERT_TRUE(eng->StepUntil([&] { return panel->canClick; }, 240));
    // Last key leaves at 0.8 s and flies 0.8 s.
    EXPECT_NEAR(engine::Time::time(), 1.6, 0.1);
    EXPECT_EQ(audio.count("key.mp3"), 3);
    for (int k = 0; k < 3; ++k) {
        // World positions, because the keys and their slots hang under different parents and their
        // local coordinates cannot be compared.
        const engine::Vec3 key = panel->keyNor->transform().GetChild(k)->position();
        const engine::Vec3 slot = panel->keyDis->transform().GetChild(k)->position();
        EXPECT_NEAR(key.x, slot.x, 0.5f);
        EXPECT_NEAR(key.y, slot.y, 0.5f);
    }

    Tap(boxes[0]);
    EXPECT_TRUE(boxes[0]->opened());
    EXPECT_EQ(panel->keyCount, 2);
    EXPECT_EQ(panel->useKey, 1);
    EXPECT_EQ(LitKeys(panel), 2);
    Tap(boxes[0]);  // during its flip
    // Calls the handler directly, past the button, so the guard against opening twice has to sit
    // in the box itself.
    boxes[0]->ClickItem();
    EXPECT_EQ(panel->keyCount, 2);
    // Two taps on one box in the same frame.
    boxes[1]->ClickItem();
    boxes[1]->ClickItem();
    EXPECT_EQ(panel->keyCount, 1);
    EXPECT_EQ(panel->useKey, 2);
    // Two boxes opened and two sounds: the ignored clicks make none.
    EXPECT_EQ(audio.count("duang.mp3"), 2);
}

TEST_F(BoxRewardTest, AnOpenedBoxShowsItsCardAndSendsItsEventOnceTheFlipIsOver) {
    AnswerBoxes(PickCondition::nopop, 0.35f);
    BoxReward_P* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    BoxRewardItem_P* box = panel->Boxes()[4];
    Tap(box);
    EXPECT_TRUE(facade->sent.empty());
    // Together with the 0.35 s further down this brackets the flip. After 0.3 s the card's face is
    // up but the event is not sent; by 0.65 s it is.
    Seconds(0.3);
    EXPECT_TRUE(Visible(box->iconImage.get()));
    EXPECT_FALSE(Visible(box->boxImage.get()));
    EXPECT_FALSE(box->itemBtn->interactable);
    EXPECT_TRUE(facade->sent.empty());
    Seconds(0.35);
    ASSERT_EQ(facade->sent, std::vector<std::string>{box->data.PPEvent});
    EXPECT_TRUE(Visible(box->moneyBg.get()));
    EXPECT_EQ(box->moneyText->text, "$0.35");
    // The flip must leave the box at its normal width with no tween still running on it.
    EXPECT_FLOAT_EQ(box->transform().localScale().x, 1.0f);
    EXPECT_FALSE(box->boxTweener.IsActive());
}

TEST_F(BoxRewardTest, OutOfKeysTheVideoButtonShowsAndTheLeaveButtonOneSecondLater) {
    BoxReward_P* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    // Three clicks without a step between them work only because a click marks its box opened at
    // once; otherwise front() would return the same box again.
    for (int i = 0; i < 3; ++i) Closed(panel).front()->ClickItem();
    eng->Step();
    EXPECT_EQ(panel->keyCount, 0);
    EXPECT_FALSE(Visible(panel->keyNode.get()));
    EXPECT_TRUE(Visible(panel->getKeyBtn.get()));
    EXPECT_FALSE(Visible(panel->noThanksBtn.get()));
    // 0.9 s and then 0.2 s put the checks on either side of the one-second delay.
    Seconds(0.9);
    EXPECT_FALSE(Visible(panel->noThanksBtn.get()));
    Seconds(0.2);
    EXPECT_TRUE(Visible(panel->noThanksBtn.get()));
    // No key, no box.
    BoxRewardItem_P* next = Closed(panel).front();
    next->ClickItem();
    EXPECT_FALSE(next->opened());
    // Leaving with boxes still closed is allowed, and the close callback runs once.
    Tap(panel->noThanksBtn.get());
    EXPECT_EQ(closedCalls, 1);
}

TEST_F(BoxRewardTest, WithoutKeysNoKeyFliesAndTheChoiceShowsAtOnce) {
    // Open and not OpenReady, because no key lands and canClick therefore does not turn true.
    BoxReward_P* panel = Open(0);
    ASSERT_NE(panel, nullptr);
    eng->Step();
    EXPECT_EQ(LitKeys(panel), 0);
    EXPECT_FALSE(Visible(panel->keyNode.get()));
    EXPECT_TRUE(Visible(panel->getKeyBtn.get()));
    EXPECT_FALSE(Visible(panel->noThanksBtn.get()));
    Seconds(1.05);
    EXPECT_TRUE(Visible(panel->noThanksBtn.get()));
    Seconds(2);
    EXPECT_EQ(audio.count("key.mp3"), 0);
    EXPECT_FALSE(panel->canClick);
}

// ---- the video for keys ----

TEST_F(BoxRewardTest, AVideoWatchedToItsRewardGivesThreeKeysWhateverTheOpenerPassed) {
    // One key from the opener, so the three counted after the video cannot come from the number
    // passed in.
    BoxReward_P* panel = OpenReady(1);
    ASSERT_NE(panel, nullptr);
    Closed(panel).front()->ClickItem();
    Seconds(1.1);
    ASSERT_TRUE(Visible(panel->getKeyBtn.get()));

    // No video available: the tap must neither show one nor leave the panel waiting, and the
    // button stays for another try.
    adapter->reward = false;
    Tap(panel->getKeyBtn.get());
    EXPECT_EQ(eng->log().count("no ads"), 0) << "the toast is the panel manager's, not a log line";
    EXPECT_TRUE(adapter->shownRewards.empty());
    EXPECT_TRUE(Visible(panel->getKeyBtn.get()));
    EXPECT_FALSE(panel->waitingForVideo());

    WatchVideo(panel);
    EXPECT_EQ(adapter->shownRewards, std::vector<std::string>{"PPBoxReward"});
    EXPECT_EQ(panel->keyCount, 3);
    EXPECT_EQ(LitKeys(panel), 3);
    EXPECT_TRUE(panel->canClick);
    EXPECT_TRUE(Visible(panel->keyNode.get()));
    EXPECT_FALSE(Visible(panel->getKeyBtn.get()));
    EXPECT_FALSE(Visible(panel->noThanksBtn.get()));
    EXPECT_EQ(audio.count("get_use_key.mp3"), 1);
    // The leave button of the earlier out-of-keys state does not come back on its own.
    Seconds(1.5);
    EXPECT_FALSE(Visible(panel->noThanksBtn.get()));

    // The network repeats the close after a key was used: no keys for nothing.
    Closed(panel).front()->ClickItem();
    // One of the three keys is spent, so the count must stay at 2. A repeat that granted keys
    // again would show as 3 or 5.
    adapter->CloseReward(true);
    EXPECT_EQ(panel->keyCount, 2);
}

TEST_F(BoxRewardTest, AVideoThatFailsOrEndsEarlyLeavesThePlayerOutOfKeys) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "closed early");
        // gtest calls SetUp and TearDown once per test, so the loop renews the fixture itself. The
        // first round throws away the one gtest has just built, and gtest's own TearDown clears up
        // the last.
        TearDown();
        SetUp();
        BoxReward_P* panel = Open(0);
        ASSERT_NE(panel, nullptr);
        Seconds(1.1);
        adapter->reward = true;
        Tap(panel->getKeyBtn.get());
        // While the video is up the key node is back and both buttons are hidden, so neither can
        // be pressed a second time.
        EXPECT_TRUE(Visible(panel->keyNode.get()));
        EXPECT_FALSE(Visible(panel->getKeyBtn.get()));
        EXPECT_FALSE(Visible(panel->noThanksBtn.get()));
        if (fail)
            adapter->rewardListener->onRewardedVideoAdPlayFail("unit", "5", "no fill");
        else
            adapter->CloseReward(false);
        // No step since the listener was called: the panel has to return to its out-of-keys state
        // within the call.
        EXPECT_EQ(panel->keyCount, 0);
        EXPECT_FALSE(panel->canClick);
        EXPECT_FALSE(Visible(panel->keyNode.get()));
        EXPECT_TRUE(Visible(panel->getKeyBtn.get()));
        EXPECT_TRUE(Visible(panel->noThanksBtn.get()));
        EXPECT_EQ(closedCalls, 0);
    }
}

// ---- what the facade answers for a box ----

TEST_F(BoxRewardTest, AnAnswerInPlaceFliesTheIconsBooksOnceAndMovesTheBar) {
    AnswerBoxes(PickCondition::nopop, 1.5f);
    BoxReward_P* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    BoxRewardItem_P* box = panel->Boxes()[0];
    Tap(box);
    // Long enough for the flip and the event, and early enough that the burst is still on its way.
    Seconds(0.65);
    ASSERT_EQ(facade->sent.size(), 1u);
    EXPECT_EQ(box->moneyText->text, "$1.50");
    auto bursts = panel->gameObject()->GetComponentsInChildren<BoxReward_PTween>();
    ASSERT_EQ(bursts.size(), 1u);
    // The reference turns false once the burst is destroyed, which is what the check after the
    // landing relies on; a plain pointer could not tell.
    engine::Ref<BoxReward_PTween> burst(bursts.front());
    EXPECT_EQ(burst->count, 8);
    EXPECT_NEAR(burst->transform().position().x, box->transform().position().x, 0.5f);
    const std::string icon = box->data.type == WalletType::Amazon ? "AmazonTargetPos" : "PPTargetPos";
    EXPECT_EQ(burst->transform().GetChild(0)->gameObject()->GetComponent<engine::Image>()->sprite->name(), icon);
    // The amount is already on the box, but the booking and the bar wait for the last icon.
    EXPECT_EQ(BoxBookings(), 0);
    EXPECT_FLOAT_EQ(panel->progressSlider->value(), 0);

    // The last icon lands 0.2 + 0.1 * 7 + 0.3 + 0.3 s after the burst began.
    ASSERT_TRUE(eng->StepUntil([&] { return BoxBookings() > 0; }, 120));
    EXPECT_EQ(BoxBookings(), 1);
    // One box of nine.
    EXPECT_NEAR(panel->progressSlider->value(), 1.0f / 9.0f, 1e-5f);
    eng->Step(2);
    EXPECT_FALSE(burst) << "an ended burst goes";
    EXPECT_EQ(BoxBookings(), 1);
    EXPECT_EQ(audio.count("effect.mp3"), 1);
    EXPECT_EQ(audio.count("get_pp_am.mp3"), 8);
}

TEST_F(BoxRewardTest, ADeclinedOrPanelAnswerLeavesTheBoxOpenAndTheBarWhereItWas) {
    struct Case {
        const char* name;
        bool canShow;
        PickCondition pick;
    };
    // In none of these cases does the facade call ShowNopop, so no amount reaches the box. Its
    // money background shows with an empty text, no burst starts, and the key stays spent.
    for (const Case& c : {Case{"declined", false, PickCondition::nopop}, Case{"collect panel", true, PickCondition::direct},
                          Case{"double rule", true, PickCondition::doubleRule}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AnswerBoxes(c.pick, 0.2f, c.canShow);
        BoxReward_P* panel = OpenReady();
        ASSERT_NE(panel, nullptr);
        BoxRewardItem_P* box = panel->Boxes()[2];
        Tap(box);
        Seconds(2);
        EXPECT_EQ(facade->sent.size(), 1u);
        EXPECT_TRUE(box->opened());
        EXPECT_TRUE(Visible(box->iconImage.get()));
        EXPECT_TRUE(Visible(box->moneyBg.get()));
        EXPECT_EQ(box->moneyText->text, "");
        EXPECT_FLOAT_EQ(panel->progressSlider->value(), 0);
        EXPECT_TRUE(panel->gameObject()->GetComponentsInChildren<BoxReward_PTween>().empty());
        EXPECT_EQ(panel->keyCount, 2);
        EXPECT_TRUE(panel->IsRunning());
    }
}

TEST_F(BoxRewardTest, ABurstCutShortStillBooksOnceButDoesNotMoveTheBar) {
    enum class Cut { Burst, Panel };
    for (Cut cut : {Cut::Burst, Cut::Panel}) {
        SCOPED_TRACE(cut == Cut::Burst ? "burst destroyed" : "panel left");
        TearDown();
        SetUp();
        AnswerBoxes(PickCondition::nopop, 0.5f);
        BoxReward_P* panel = OpenReady();
        ASSERT_NE(panel, nullptr);
        engine::Ref<BoxReward_P> alive(panel);
        Tap(panel->Boxes()[0]);
        Seconds(0.8);  // the burst is under way, no icon has landed
        auto bursts = panel->gameObject()->GetComponentsInChildren<BoxReward_PTween>();
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(BoxBookings(), 0);
        if (cut == Cut::Burst)
            engine::GameObject::Destroy(bursts.front()->gameObject());
        else
            panel->ClickThanks();
        // Steps for the destruction to take effect. The booking must come from the burst's end,
        // whatever ended it, since no icon has landed to cause it.
        eng->Step(2);
        EXPECT_EQ(BoxBookings(), 1);
        // With the panel gone there is no bar left to read, so that case checks the reference and
        // the close callback instead.
        if (cut == Cut::Burst) {
            ASSERT_TRUE(alive);
            EXPECT_FLOAT_EQ(panel->progressSlider->value(), 0);
        } else {
            EXPECT_FALSE(alive);
            EXPECT_EQ(closedCalls, 1);
        }
        // Goes past the moment when the undisturbed burst would have finished, to catch a second
        // booking.
        Seconds(2);
        EXPECT_EQ(BoxBookings(), 1);
    }
}

// ---- the headline and the final reward ----

TEST(BoxRewardLevels, HeadlineIndexByDisplayLevel) {
    struct Case {
        int32_t level, index;
    };
    // Both sides of the edges: levels 1 to 5 give index 0, then new indexes start at 6, 21, 51,
    // 101 and 201. There is no further step at 501, so index 5 is the last.
    for (const Case& c : {Case{1, 0}, Case{5, 0}, Case{6, 1}, Case{20, 1}, Case{21, 2}, Case{50, 2}, Case{51, 3},
                          Case{100, 3}, Case{101, 4}, Case{200, 4}, Case{201, 5}, Case{500, 5}, Case{501, 5},
                          Case{100000, 5}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(BoxReward_P::GiveMoneyIndex(c.level), c.index);
    }
    // Event names count from 1 and indexes from 0.
    EXPECT_EQ(BoxReward_P::FinalEvent(0), "OpenPP1");
    EXPECT_EQ(BoxReward_P::FinalEvent(5), "OpenPP6");
}

TEST(BoxRewardLevels, MoneyShowsDollarsWithTwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.019 rounds up to two cents instead of being cut to one, and 1234.567 shows that thousands
    // get no separator.
    for (const Case& c : {Case{0.35f, "$0.35"}, Case{0, "$0.00"}, Case{1, "$1.00"}, Case{12.5f, "$12.50"},
                          Case{0.019f, "$0.02"}, Case{1234.567f, "$1234.57"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BoxRewardItem_P::MoneyLabel(c.value), c.text);
    }
}

TEST_F(BoxRewardTest, TheHeadlineAndTheFinalEventFollowTheLevelTheOpenerPassed) {
    struct Case {
        int curLevel;
        const char* headline;
        const char* final;
    };
    // curLevel counts from 0 while the headline index goes by a level counted from 1. A curLevel
    // of 4 is thus level 5 with index 0 and OpenPP1, and 5 is level 6 with index 1 and OpenPP2.
    // Likewise 20 is level 21, index 2, OpenPP3.
    for (const Case& c : {Case{0, "Open 9 boxes to get $20 paypal", "OpenPP1"},
                          Case{1, "Open 9 boxes to get $20 paypal", "OpenPP1"},
                          Case{4, "Open 9 boxes to get $20 paypal", "OpenPP1"},
                          Case{5, "Open 9 boxes to get $15 paypal", "OpenPP2"},
                          Case{20, "Open 9 boxes to get $10 paypal", "OpenPP3"},
                          Case{499, "Open 9 boxes to get $2 paypal", "OpenPP6"},
                          Case{777, "Open 9 boxes to get $2 paypal", "OpenPP6"}}) {
        SCOPED_TRACE(c.curLevel);
        TearDown();
        SetUp();
        // Nine keys, so all the boxes can be opened in one go without a video.
        BoxReward_P* panel = OpenReady(9, c.curLevel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->moneyText->text, c.headline);
        for (BoxRewardItem_P* box : panel->Boxes()) box->ClickItem();
        EXPECT_EQ(panel->useKey, 9);
        EXPECT_FALSE(panel->canClick);
        // At 2.4 s the nine box events are in but the final one is not; 0.2 s later it must be.
        // The two waits pin down the delay before the final reward.
        Seconds(2.4);
        const size_t boxEvents = facade->sent.size();
        EXPECT_EQ(boxEvents, 9u);
        Seconds(0.2);
        // Refused (nothing configured here), so the panel has closed itself by now.
        ASSERT_EQ(facade->sent.size(), boxEvents + 1);
        EXPECT_EQ(facade->sent.back(), c.final);
    }
}

TEST_F(BoxRewardTest, AfterTheNinthBoxThePanelClosesWhicheverWayTheFinalRewardGoes) {
    struct Case {
        const char* name;
        bool canShow;
        PickCondition pick;
        bool panelOpens;
        bool collected;  // the collect panel's outcome
    };
    for (const Case& c : {Case{"refused", false, PickCondition::ad, false, false},
                          Case{"nopop", true, PickCondition::nopop, false, false},
                          Case{"doubleRule", true, PickCondition::doubleRule, false, false},
                          Case{"collect panel, collected", true, PickCondition::ad, true, true},
                          Case{"collect panel, declined", true, PickCondition::direct, true, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The box events stay refused, so no burst or booking of theirs mixes with the final
        // reward.
        facade->answers["OpenPP1"] = {c.canShow, c.pick, 2.0f};
        BoxReward_P* panel = OpenReady(9);
        ASSERT_NE(panel, nullptr);
        engine::Ref<BoxReward_P> alive(panel);
        for (BoxRewardItem_P* box : panel->Boxes()) box->ClickItem();
        Seconds(2.6);
        ASSERT_EQ(facade->sent.back(), "OpenPP1");
        eng->Step(2);
        if (c.panelOpens) {
            EXPECT_TRUE(alive && alive->IsRunning()) << "the collect panel reports back first";
            EXPECT_EQ(closedCalls, 0);
            // The panel's pointer is converted to the interface first, since that is the type the
            // facade stored. It shows that the panel itself sent the final event and will receive
            // the outcome.
            ASSERT_EQ(facade->panelPlayer.get(), static_cast<PPSDK::IKovPPAdsPlayer*>(panel));
            if (c.collected)
                facade->panelPlayer.get()->OnCollectAdFinish(true);
            else
                facade->panelPlayer.get()->OnNoThanks();
            eng->Step(2);
        }
        EXPECT_FALSE(alive);
        EXPECT_EQ(closedCalls, 1);
        // This covers the nopop case too, where the facade hands over a booking through ShowNopop:
        // the panel closes without running it.
        EXPECT_EQ(Booked("OpenPP1"), 0) << "the panel shows no final reward in place";
        EXPECT_EQ(UIManager::Instance().GetPanelCount(), 0);
    }
}

TEST_F(BoxRewardTest, NineBoxesWithVideosForKeysBookEveryBoxOnce) {
    AnswerBoxes(PickCondition::nopop, 0.1f);
    // A collect panel's answer, which this test leaves unreported, keeps the panel open after the
    // final event. A refusal would close it, and the checks at the end could no longer read its
    // bar and keys.
    facade->answers["OpenPP1"] = {true, PickCondition::direct, 2.0f};
    BoxReward_P* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    int videos = 0;
    // Three keys to begin with and three per video: 3 + 3 + 3 opens the nine boxes with exactly
    // two videos.
    while (!Closed(panel).empty()) {
        if (panel->keyCount == 0) {
            Seconds(1.1);
            WatchVideo(panel);
            ++videos;
            // Also ends the loop if videos stop yielding keys.
            ASSERT_LE(videos, 2);
            continue;
        }
        OpenOne(panel);
    }
    EXPECT_EQ(videos, 2);
    ASSERT_TRUE(eng->StepUntil([&] { return panel->finalSent(); }, 300));
    EXPECT_EQ(BoxBookings(), 9);
    EXPECT_FLOAT_EQ(panel->progressSlider->value(), 1.0f);
    EXPECT_EQ(panel->keyCount, 0);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

}  // namespace

namespace {

// The cash path of a finished picture: the win panel hands over to the real reward boxes with the
// level, and the level-complete panel follows them with the picture.
TEST_F(BoxRewardTest, AFinishedPictureGoesThroughTheBoxesToTheLevelCompletePanel) {
    testsupport::FakeCashPort cash;
    cash.open = true;
    cash.Install();
    DataManager::ResetInstance();
    // Level 21 as counted for the headline, which gives the $10 text and OpenPP3 checked below.
    DataManager::Instance().curLevel = 20;
    auto texture = std::make_shared<engine::Texture>(104, 89, engine::Color{0.2f, 0.6f, 0.9f, 1});
    const engine::SpritePtr picture = engine::Sprite::Create(texture);
    PanelTemplate win = GameUtility::LoadPrefab(PlayWin::kPath);
    ASSERT_TRUE(win);
    ASSERT_NE(UIManager::Instance().Create(win, std::any(picture), PanelMaskMode::Block), nullptr);

    ASSERT_TRUE(eng->StepUntil([] { return testsupport::TopPanel<BoxReward_P>() != nullptr; }, 600));
    BoxReward_P* boxes = testsupport::TopPanel<BoxReward_P>();
    EXPECT_EQ(boxes->moneyText->text, "Open 9 boxes to get $10 paypal");
    EXPECT_EQ(boxes->keyCount, 3);
    ASSERT_TRUE(eng->StepUntil([&] { return boxes->canClick; }, 240));
    int videos = 0;
    // The bound on videos keeps a panel that hands out no keys from looping for good; the check
    // after the loop then reports it.
    while (!Closed(boxes).empty() && videos <= 2) {
        if (boxes->keyCount == 0) {
            Seconds(1.1);
            WatchVideo(boxes);
            ++videos;
        }
        // Runs in the same pass as the video, with no wait for flips or bursts, so boxes open
        // while earlier ones are still turning.
        Closed(boxes).front()->ClickItem();
    }
    ASSERT_TRUE(Closed(boxes).empty());
    // Nothing configured for the final reward: refused, so the boxes close on their own.
    ASSERT_TRUE(eng->StepUntil([] { return testsupport::TopPanel<WinPanelad>() != nullptr; }, 400));
    EXPECT_EQ(facade->sent.back(), "OpenPP3");
    EXPECT_EQ(testsupport::TopPanel<BoxReward_P>(), nullptr);
    // The very same sprite that went into the win panel, so the picture has survived the detour
    // through the boxes.
    EXPECT_EQ(testsupport::TopPanel<WinPanelad>()->NomoSprite, picture);
    // The level set above lives in a process-wide object and must not reach other tests.
    DataManager::ResetInstance();
}

}  // namespace
