// The loading screen of the first scene: it waits for the cash layer's outcome, goes on to
// StartScene exactly once, gives up on a cash layer that never started, and marks the phone
// prize reached when the opened configuration says so.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPSDKHub.h"
#include "cash_screens/loading/PPLoadingPanel.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/FrameworkSeams.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Scene.h"
#include "platform/net/NetConfig.h"
#include "platform/ui/widgets/Text.h"
#include "platform/vendor/AttributionVendor.h"
#include "redeem_sdk/KovSdk.h"
#include "services/AudioManager.h"
#include "support/FakeCash.h"
#include "support/RecordingAudio.h"
#include "support/TestEngine.h"

namespace {

// Plays the loading screen against a fake cash facade and checks when it leaves for a small start
// scene. A test sets `facade->status`, shows the panel, and then either calls the hub's callbacks
// by hand or lets frames run until the wait ends; scene loads, music, hook calls and prize events
// are recorded in the fixture. The status has to be set before the matching callback, as the real
// layer's state would be. This empty scene type is there to give the scene controller a current
// scene, whose update delivers posted events.
class LoadingTestScene : public Vorelle::BaseScene {};

struct PrizeWatcher {
    int events = 0;
    void OnEvent(PPSDK::ADEventBase&) { ++events; }
};

// Time is counted in frames of 1/60 s, and the frame run by Show() counts too: Show() and
// Step(110) make 111 frames, or 1.85 s.
class LoadingScreen : public ::testing::Test {
protected:
    // The content root goes into the engine's options because the start scene is looked up there.
    // The hooks, the audio source and the load listener all capture this fixture, which is why
    // TearDown has to take the hooks and audio out again.
    void SetUp() override {
        // A start scene of our own: only its arrival matters here.
        content.Write("Scenes/StartScene.json", R"({ "name": "StartScene", "objects": [ { "name": "StartMarker" } ] })");
        testsupport::TestEngine::Options o;
        o.extraAssetRoots = {content.path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
        engine::NetConfig::Reset();
        FrameworkSeams::InstallAudioManager([this]() -> IAudioManager* { return &audio; });
        // Attribution never comes: nothing starts the redeem SDK unless a test says so.
        engine::vendor::AttributionVendor::Answer never;
        never.fail = true;
        engine::vendor::AttributionVendor::Configure(never);
        testsupport::InstallFakeAdapter();
        Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<LoadingTestScene>());
        PPSDK::PPSDKHub::InstallGameHooks({[this] { return hide; }, [this] { ++hides; }});
        facade = testsupport::InstallCashFacade();
        // Not started is the state in which the screen has to wait; tests that need another
        // outcome change it before or after Show().
        facade->status = KovNS::KovStatus::NOT_INIT;
        GI::EventCtrl()->AddEvent<PPSDK::ADEventBase>(
            Vorelle::EventHandler::Bind(&prize, &PrizeWatcher::OnEvent, "OnEvent"));
        loads = engine::SceneManager::AddSceneLoaded(engine::Owner::Process(), [this](const std::string& name) { loaded.push_back(name); });
    }
    // The engine goes first, while the hooks and the audio source are still in place for anything
    // its objects do on the way out. Only then are the globals set back, so nothing keeps pointing
    // into this fixture.
    void TearDown() override {
        eng.reset();
        engine::vendor::AttributionVendor::Reset();
        engine::NetConfig::Reset();
        PPSDK::PPSDKHub::InstallGameHooks({});
        FrameworkSeams::InstallAudioManager([] { return AudioManager::Instance(); });
    }

    // A fresh start for the next case of a table.
    void Restart() {
        // `hide`, `hides` and `prize.events` are left as they are, so a table that reads them
        // resets them itself. SetUp also makes a new facade and resets NetConfig: items, statuses
        // and options must be set after this call, or they are lost.
        TearDown();
        loaded.clear();
        audio.music.clear();
        SetUp();
    }
    PPLoadingPanel* Show() {
        auto* panel = engine::GameObject::Create("PPLoadingPanel")->AddComponent<PPLoadingPanel>();
        eng->Step();  // its first update
        return panel;
    }
    PPSDK::PPSDKHub& Hub() { return PPSDK::PPSDKHub::Instance(); }
    // True only once the scene change has been carried out, which takes a frame after the outcome
    // is reported.
    bool AtStart() const { return engine::SceneManager::ActiveSceneName() == "StartScene"; }
    // The posted prize event is delivered by the scene's update.
    void DeliverPosted() {
        // Without a current scene nothing is delivered and the event count stays as it was.
        if (auto* scene = GI::SceneCtrl().CurScene()) scene->Update();
    }

    testsupport::TempDir content;
    std::unique_ptr<testsupport::TestEngine> eng;
    testsupport::RecordingAudio audio;
    std::shared_ptr<testsupport::FakeCashFacade> facade;
    PrizeWatcher prize;
    int loads = 0;
    std::vector<std::string> loaded;
    // The answer the first game hook gives: whether the phone prize is already hidden. The second
    // hook counts its calls in `hides`.
    bool hide = false;
    int hides = 0;
};

TEST_F(LoadingScreen, EitherOutcomeOfTheCashLayerLeadsToTheStartSceneOnce) {
    struct Case {
        const char* name;
        bool ready;
    };
    for (const Case c : {Case{"ready", true}, Case{"failed", false}}) {
        SCOPED_TRACE(c.name);
        Restart();
        Show();
        EXPECT_EQ(audio.music, std::vector<std::string>{"play BGMPiano01.mp3 loop"});
        // Half a second is far below the default wait, so a start scene here could not come from
        // the time running out.
        eng->Step(30);
        EXPECT_FALSE(AtStart()) << "it waits for the outcome";
        ASSERT_TRUE(Hub().InitPPComplated && Hub().InitFailed) << "both hub callbacks are set";

        facade->status = c.ready ? KovNS::KovStatus::KOV_OPEN : KovNS::KovStatus::KOV_CLOSE;
        if (c.ready) Hub().InitPPComplated();
        else Hub().InitFailed();
        // A second report in the same frame changes nothing.
        if (Hub().InitPPComplated) Hub().InitPPComplated();
        // The callbacks are tested before each call because the first report may already have
        // removed them, and calling an empty std::function throws.
        if (Hub().InitFailed) Hub().InitFailed();
        eng->Step();
        EXPECT_TRUE(AtStart());
        EXPECT_EQ(loaded, std::vector<std::string>{"StartScene"});
        EXPECT_EQ(eng->log().contains("++++OnInitFailed+++"), !c.ready);
        EXPECT_EQ(eng->log().contains("PPLoadingPanel: the cash layer is open"), c.ready);
        EXPECT_FALSE(Hub().InitPPComplated || Hub().InitFailed) << "the screen left and took its callbacks";
        // More frames give a second, delayed load the chance to show up in `loaded`.
        eng->Step(5);
        EXPECT_EQ(loaded.size(), 1u);
    }
}

TEST_F(LoadingScreen, ACashLayerThatNeverStartedIsWaitedForOnlyTheSetTime) {
    ASSERT_TRUE(engine::NetConfig::ApplyOption("--cash-wait", "2"));
    // A Ref turns false once its object is destroyed, which lets the test ask about the panel
    // after its scene is gone. A plain pointer would dangle.
    engine::Ref<PPLoadingPanel> panel(Show());
    eng->Step(110);  // just under 2 s
    EXPECT_FALSE(AtStart());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->decided());
    // Now 123 frames have run, or 2.05 s, just past the 2 s wait.
    eng->Step(12);
    EXPECT_FALSE(panel) << "the screen went with its scene";
    EXPECT_TRUE(eng->log().contains("did not start within 2 s; going on without it")) << eng->log().dump();
    EXPECT_TRUE(eng->log().contains("++++OnInitFailed+++"));
    // The hub reports late, while the start scene is on its way: ignored.
    facade->status = KovNS::KovStatus::KOV_OPEN;
    // A phone prize without conditions counts as reached, so if the late report ran the ready
    // path, `hides` would become 1. Without this item the check below would prove nothing.
    facade->items["iPhone12Pro"] = {KovNS::KovItem{"iPhone12Pro", "iPhone12Pro", engine::Cents(10000), {}}};
    if (Hub().InitPPComplated) Hub().InitPPComplated();
    eng->Step(3);
    EXPECT_TRUE(AtStart());
    EXPECT_EQ(loaded, std::vector<std::string>{"StartScene"});
    EXPECT_EQ(hides, 0) << "a late ready does not run the ready path";
    EXPECT_FALSE(eng->log().contains("the cash layer is open"));
}

TEST_F(LoadingScreen, ARedeemSdkThatIsLoadingIsWaitedForPastTheSetTime) {
    ASSERT_TRUE(engine::NetConfig::ApplyOption("--cash-wait", "1"));
    facade->status = KovNS::KovStatus::INITING;  // its own passes decide
    Show();
    // Ten seconds pass against a wait of one: while the status is INITING the time limit does not
    // apply, and only the hub's report ends the wait.
    eng->Step(600);
    EXPECT_FALSE(AtStart());
    facade->status = KovNS::KovStatus::KOV_CLOSE;
    Hub().InitFailed();
    eng->Step();
    EXPECT_TRUE(AtStart());
}

TEST_F(LoadingScreen, AnOutcomeThatCameBeforeTheScreenIsTakenAtOnce) {
    // No hub callback is called in this test, so the panel has to read the outcome from the status
    // itself. A report made before the screen existed would otherwise be missed.
    facade->status = KovNS::KovStatus::KOV_CLOSE;
    Show();
    eng->Step();
    EXPECT_TRUE(AtStart());
    EXPECT_TRUE(eng->log().contains("++++OnInitFailed+++"));
}

TEST_F(LoadingScreen, AnOpenedLayerMarksThePhonePrizeReachedWhenItsConditionsHold) {
    using Cond = KovNS::KovItemCondition;
    struct Case {
        const char* name;
        // An empty list and no value differ: the first makes an item that has no conditions and
        // counts as reached, the second leaves the item out altogether.
        std::optional<std::vector<Cond>> conditions;  // none: no phone-prize item
        bool hiddenBefore;
        int hides;
    };
    // The two conditions differ only in their number: the ad count of a fresh start satisfies >= 0
    // but not >= 5.
    const Case cases[] = {
        {"no conditions count as reached", std::vector<Cond>{}, false, 1},
        {"a condition not met", std::vector<Cond>{{"show_ad_number", 5, "", ">="}}, false, 0},
        {"a condition met", std::vector<Cond>{{"show_ad_number", 0, "", ">="}}, false, 1},
        {"no item", std::nullopt, false, 0},
        {"already hidden", std::vector<Cond>{}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        hide = c.hiddenBefore;
        hides = 0;
        prize.events = 0;
        if (c.conditions)
            facade->items["iPhone12Pro"] = {KovNS::KovItem{"iPhone12Pro", "iPhone12Pro", engine::Cents(10000), *c.conditions}};
        Show();
        facade->status = KovNS::KovStatus::KOV_OPEN;
        Hub().InitPPComplated();
        // Read before any frame runs: the mark is made inside the ready callback, whereas the
        // event is only posted and needs a scene update to arrive.
        EXPECT_EQ(hides, c.hides);
        DeliverPosted();
        EXPECT_EQ(prize.events, c.hides) << "the prize event goes with the mark";
        eng->Step();
        EXPECT_TRUE(AtStart());
    }
}

TEST_F(LoadingScreen, AWaitPastAMomentSaysWhatItWaitsForAndWhatComesNext) {
    struct Case {
        const char* name;
        KovNS::KovStatus status;
        const char* first;   // the next line 3.3 s in
        const char* later;   // and one second later
    };
    // Show() and 200 steps make 201 frames, or 3.35 s; of the 10 s wait 6.65 s are left, shown as
    // 7. Sixty frames later 5.65 s are left, shown as 6. While the SDK is loading no end is known,
    // so that text has no number and stays the same.
    const Case cases[] = {
        {"never started: the end of the wait is known", KovNS::KovStatus::NOT_INIT,
         "No answer yet: the puzzle starts\nwithout cash rewards in 7 s",
         "No answer yet: the puzzle starts\nwithout cash rewards in 6 s"},
        {"loading: its own passes decide", KovNS::KovStatus::INITING,
         "If no answer comes, the puzzle starts\nwithout cash rewards",
         "If no answer comes, the puzzle starts\nwithout cash rewards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--cash-wait", "10"));
        facade->status = c.status;
        // The panel finds this text by its object name, so it has to exist before the panel is
        // shown.
        engine::Ref<engine::Text> note(
            engine::GameObject::Create(PPLoadingPanel::kNoteObject)->AddComponent<engine::Text>());
        Show();
        // With the frame from Show() this is 171 frames, or 2.85 s.
        eng->Step(170);  // under 3 s: nothing to explain yet
        EXPECT_EQ(note->text, "");
        eng->Step(30);
        EXPECT_EQ(note->text, std::string("Connecting ...\n") + c.first);
        eng->Step(60);
        EXPECT_EQ(note->text, std::string("Connecting ...\n") + c.later);
        EXPECT_FALSE(AtStart());
    }
}

}  // namespace
