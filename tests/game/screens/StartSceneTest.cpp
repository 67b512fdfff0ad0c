// The start scene and the energy display: play pays one point and leads to the picture list,
// no energy opens the energy panel, the countdown label follows the stored recovery time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <typeindex>
#include <vector>

#include "ScreensFixture.h"
#include "framework/scenes/EventLoop.h"
#include "game/data/TimeEvent.h"
#include "game/screens/AddPowAD.h"
#include "game/screens/PowCtrl.h"
#include "game/screens/StartSceneCtrl.h"
#include "support/FakeCash.h"
#include "game/screens/TimeMove.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/widgets/Text.h"
#include "redeem_sdk/KovSdk.h"
#include "services/Alert.h"

namespace {

using screenstest::ScreensTest;
using std::chrono::milliseconds;

// What the ad layer sends after a watched video, as the screens see it.
class VideoWatched : public Vorelle::BaseEvent {};

// Puts the start scene into a chosen energy state and checks the countdown label, the five icons,
// the play button and the panels it opens. StoreEnergy() has to run before Boot() so that the
// scene starts from the stored values, and the other helpers need the booted scene, since they
// look their objects up by path and use them without a null check.
class StartSceneTest : public ScreensTest {
protected:
    // Writes the two stored values and then replaces the DataManager, so the next access reads
    // them afresh. A DataManager reference taken before this call must not be used after it.
    static void StoreEnergy(int pow, UtcDateTime next) {
        engine::Settings::SetInt("CurPow", pow);
        engine::Settings::SetString("NextRecoverTime", next.ToString());
        DataManager::ResetInstance();
    }
    static std::string Label() { return Get<engine::Text>("Canvas/PowBar/NextIn")->text; }
    // How many of the five icons show an available point.
    static int LitIcons() {
        auto* pow = Get<PowCtrl>("Canvas/PowBar");
        int lit = 0;
        // A lit icon is recognised by carrying the OnPow sprite; each match adds one to the count.
        for (const auto& icon : pow->PowImages) lit += icon->sprite == pow->OnPow;
        return lit;
    }
    static engine::Button* PlayBtn() { return Get<engine::Button>("Canvas/PlayBtn"); }
};

TEST_F(StartSceneTest, LabelShowsTheTimeToTheNextPoint) {
    struct Case {
        const char* what;
        int pow;
        double secondsAhead;
        const char* label;
    };
    // The label works in whole seconds: 60.2 becomes 60 and prints as 1 M 0 S, while 299.9 becomes
    // 299, which is 4 times 60 plus 59. With full energy secondsAhead is not used.
    const Case cases[] = {
        {"full energy shows nothing", 5, 0, ""},
        {"a whole minute keeps its minutes", 4, 60.2, "next in:1 M 0 S "},
        {"under a minute drops them", 4, 59.5, "next in:59 S "},
        {"seconds are truncated", 0, 299.9, "next in:4 M 59 S "},
        {"a point due now", 3, 0.4, "next in:0 S "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left behind. The privacy settings go with it, so this loop
        // reads labels and icons and taps nothing.
        engine::Settings::DeleteAll();
        const auto ahead = milliseconds(static_cast<int64_t>(c.secondsAhead * 1000));
        // Full energy has no next point to wait for, and MinValue() is the time that stands for an
        // idle countdown.
        StoreEnergy(c.pow, c.pow < 5 ? UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + ahead) : UtcDateTime::MinValue());
        // Restarting after the values are stored makes the scene work from the settings on disk
        // and not from objects still in memory.
        Restart();
        Boot("StartScene");
        EXPECT_EQ(Label(), c.label);
        EXPECT_EQ(LitIcons(), c.pow);
    }
}

TEST_F(StartSceneTest, SpendingFromFullStartsTheCountAtFiveMinutes) {
    Boot("StartScene");
    EXPECT_EQ(Label(), "");
    ASSERT_TRUE(Data().UsePow());  // as a win panel's "next" pays
    Step(31);                      // the event arrives, then half a second of countdown
    // Recovery takes 300 seconds. Once any part of the first second has passed, truncation leaves
    // 299, shown as 4 M 59 S.
    EXPECT_EQ(Label(), "next in:4 M 59 S ");
    EXPECT_EQ(LitIcons(), 4);
}

TEST_F(StartSceneTest, ACountdownThatRunsOutCreditsOnePointAndGoesIdleAtFull) {
    StoreEnergy(4, UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + milliseconds(500)));
    Boot("StartScene");
    EXPECT_EQ(Label(), "next in:0 S ");
    // Moves the UTC clock 600 ms, past the recovery time set 500 ms ahead, without running a
    // frame. The 40 frames after it let the countdown notice and the display follow.
    eng->clock().Advance(milliseconds(600));
    Step(40);
    EXPECT_EQ(Data().CurPow, 5);
    // The fifth point fills the energy, so the recovery time goes back to the idle value and no
    // further point is counted down.
    EXPECT_TRUE(Data().NextRecoverTime.IsMin());
    EXPECT_EQ(Label(), "");
    EXPECT_EQ(LitIcons(), 5);
}

TEST_F(StartSceneTest, PlayPaysOnePointFliesItAndOpensThePictureList) {
    Boot("StartScene");
    Tap("Canvas/PlayBtn");
    EXPECT_EQ(Data().CurPow, 4);
    // The payment must reach the settings too, not just memory. The default of -1 tells a missing
    // key from a stored number.
    EXPECT_EQ(engine::Settings::GetInt("CurPow", -1), 4);
    EXPECT_FALSE(PlayBtn()->interactable);
    auto* pow = Get<PowCtrl>("Canvas/PowBar");
    ASSERT_NE(pow->flyingIcon(), nullptr);
    // Going from 5 points to 4 spends the fifth icon, which has index 4, the same number as the
    // energy left.
    EXPECT_EQ(pow->flyingIcon()->parent(), pow->PowImages[4]->gameObject()) << "leaves from the spent point's slot";

    Tap("Canvas/PlayBtn");  // the button is off during the flight
    EXPECT_EQ(Data().CurPow, 4);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "StartScene");

    // The scene changes after the flight, so the test waits up to 40 frames, two thirds of a
    // second, instead of expecting it at once.
    ASSERT_TRUE(StepUntil([] { return engine::SceneManager::ActiveSceneName() == "PlayScene"; }, 40));
    EXPECT_EQ(Data().CurPow, 4);
}

TEST_F(StartSceneTest, TheIconLandsOnThePlayButtonsEnergyMark) {
    Boot("StartScene");
    auto* pow = Get<PowCtrl>("Canvas/PowBar");
    bool arrived = false;
    engine::Vec3 landed;
    // The position is copied inside the callback because the flying copy is gone a frame later.
    // The callback refers to local variables of this test, so it has to run before the test ends.
    pow->SetFlyTarget(engine::Owner::Process(), Find("Canvas/PlayBtn/PowTarget"), [&] {
        arrived = true;
        landed = pow->flyingIcon()->transform().position();
    });
    // Spends the point directly and starts the flight by hand below, so the play button's own
    // sequence is not involved.
    ASSERT_TRUE(Data().UsePow());
    engine::Canvas::UpdateCanvases();
    // Where the mark is when the flight starts (the button's pulse moves it a little meanwhile).
    const engine::Vec3 target = Find("Canvas/PlayBtn/PowTarget")->transform().position();
    pow->StartFly();
    ASSERT_TRUE(StepUntil([&] { return arrived; }, 40));
    EXPECT_NEAR(landed.x, target.x, 1.0f);
    EXPECT_NEAR(landed.y, target.y, 1.0f);
    Step(1);
    EXPECT_EQ(pow->flyingIcon(), nullptr) << "the copy is gone once it arrived";
}

TEST_F(StartSceneTest, WithoutEnergyPlayOpensTheEnergyPanelAndNothingElse) {
    StoreEnergy(0, UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + std::chrono::minutes(3)));
    Boot("StartScene");
    Tap("Canvas/PlayBtn");
    auto* panel = OpenPanel<AddPowAD>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->mask) << "opened with a blocking mask";
    EXPECT_EQ(Data().CurPow, 0);
    EXPECT_TRUE(PlayBtn()->interactable);
    // A full second, longer than the 40 frames in which the paid play test expects the picture
    // list, so a scene change started by mistake would have shown.
    Step(60);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "StartScene");
}

TEST_F(StartSceneTest, EnergyPanelWithoutAVideoSaysSoAndStaysOpen) {
    StoreEnergy(0, UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + std::chrono::minutes(3)));
    Boot("StartScene");
    Tap("Canvas/PlayBtn");
    auto* panel = OpenPanel<AddPowAD>();
    ASSERT_NE(panel, nullptr);
    // Becomes false once the panel is destroyed, so closing can be checked without touching a dead
    // pointer.
    engine::Ref<AddPowAD> ref(panel);
    EXPECT_EQ(panel->ppkT.get(), Find("Canvas/PPK"));
    Tap(panel->GetVideoBtn->gameObject());
    auto* toast = OpenPanel<Alert>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->info->text, "No ads!");
    // A missing video must cost the player nothing: the panel is still running and the energy is
    // still 0.
    EXPECT_TRUE(panel->IsRunning());
    EXPECT_EQ(Data().CurPow, 0);
    Tap(panel->colseBtn->gameObject());
    EXPECT_FALSE(ref) << "the close button closes it";
}

TEST_F(StartSceneTest, AWatchedVideoRefillsAndClosesTheEnergyPanel) {
    StoreEnergy(1, UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + std::chrono::minutes(3)));
    // The scene's own ad controller over a network whose video is ready.
    auto network = testsupport::InstallFakeAdapter();
    // Set before the scene boots, so the ad controller finds a video ready from the start.
    network->reward = true;
    Boot("StartScene");
    // Created directly because one point is left: a tap on play would spend it instead of opening
    // this panel.
    auto* panel = dynamic_cast<AddPowAD*>(GI::UIMgr()->Create(AddPowAD::kPath));
    ASSERT_NE(panel, nullptr);
    engine::Ref<AddPowAD> ref(panel);
    Tap(panel->GetVideoBtn->gameObject());
    EXPECT_EQ(network->shownRewards, std::vector<std::string>{"customReward"});
    // False ends the video without its reward. The energy stays at 1 and the panel stays open, so
    // the same button can be tapped again.
    network->CloseReward(false);
    Step(2);
    EXPECT_EQ(Data().CurPow, 1) << "nothing before a video ends with its reward";
    EXPECT_TRUE(ref);
    Tap(panel->GetVideoBtn->gameObject());
    network->CloseReward(true);
    Step(2);
    // The reward fills the energy from 1 to 5 instead of adding a single point, which also ends
    // the countdown.
    EXPECT_EQ(Data().CurPow, 5);
    EXPECT_TRUE(Data().NextRecoverTime.IsMin());
    EXPECT_FALSE(ref);
    EXPECT_EQ(Label(), "");
    EXPECT_EQ(LitIcons(), 5);
}

TEST_F(StartSceneTest, OneCountdownForTheWholeRun) {
    Boot("PPLoading");
    TimeMove* first = TimeMove::Current();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject()->persistent());
    // Two visits, so that both coming from the loading scene and reloading the start scene are
    // shown to keep the one object.
    for (int visit = 0; visit < 2; ++visit) {
        Boot("StartScene");
        EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Time").size(), 1u);
        EXPECT_EQ(Get<PowCtrl>("Canvas/PowBar")->sceneTime.get(), first);
    }
    // The display logs this when it finds no countdown and makes its own; here it must have picked
    // up the one from the loading scene.
    EXPECT_FALSE(eng->log().contains("creating one"));

    // A second countdown would credit every point twice: it removes itself.
    StoreEnergy(3, UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + milliseconds(200)));
    // StoreEnergy() changed the data behind the running countdown, so it is started again to take
    // up the new recovery time.
    first->StartMove();
    engine::GameObject* extra = engine::GameObject::Create("TimeMove");
    extra->SetTag("Time");
    extra->AddComponent<TimeMove>();
    Step(30);
    // Thirty frames are half a second, well past the 200 ms. One countdown takes 3 to 4; two at
    // work would have reached 5.
    EXPECT_EQ(Data().CurPow, 4);
    EXPECT_EQ(TimeMove::Current(), first);
    EXPECT_TRUE(eng->log().contains("a second energy countdown removes itself"));
}

TEST_F(StartSceneTest, StartedWithoutTheLoadingSceneTheDisplayMakesItsCountdown) {
    StoreEnergy(2, UtcDateTime::FromTimePoint(engine::Clock::UtcNow() + std::chrono::minutes(2)));
    Boot("StartScene");
    ASSERT_NE(TimeMove::Current(), nullptr);
    // The tag is how a countdown is looked up, so one made by the display needs it as much as the
    // loading scene's own.
    EXPECT_EQ(TimeMove::Current()->gameObject()->tag(), "Time");
    EXPECT_EQ(Label(), "next in:2 M 0 S ");
    Boot("PlayScene");
    EXPECT_NE(TimeMove::Current(), nullptr) << "kept across scene loads";
}

TEST_F(StartSceneTest, NextPPCountComesFromTheFirstLevelRule) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> currencies;  // event names of each currency's pop rules
        int expect;
    };
    // Currencies are searched in order, and the rules of each in order, until LevelPP1 gives 3 or
    // LevelPP2 gives 5. In the first row FreePP is skipped and LevelPP2 comes before LevelPP1, so
    // the result is 5.
    const Case cases[] = {
        {"LevelPP2 before LevelPP1", {{"FreePP", "LevelPP2", "LevelPP1"}}, 5},
        {"LevelPP1 first", {{"LevelPP1"}, {"LevelPP2"}}, 3},
        {"a later currency", {{"PPPuzzle"}, {"AmPuzzle", "LevelPP2"}}, 5},
        {"neither keeps the value", {{"PPPuzzle", "WoodPP"}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* sdkObject = engine::GameObject::Create("KovSdk");
        auto* sdk = sdkObject->AddComponent<KovNS::KovSdk>();
        KovNS::KovConfig config;
        int n = 0;
        for (const auto& events : c.currencies) {
            KovNS::CurrencyConfig cc;
            for (const auto& e : events) {
                KovNS::PopRule rule;
                rule.eventName = e;
                cc.popRules.push_back(rule);
            }
            // Appended in the order of the row, as c0, c1 and so on, because the order of the
            // currencies decides which rule is found first.
            config.currencyMap.emplace_back("c" + std::to_string(n++), cc);
        }
        sdk->kovConfig = config;
        // Seven is neither of the two values a rule can set, so an untouched count can be told
        // from a written one.
        Data().nextPPCount = 7;
        Boot("StartScene");
        EXPECT_EQ(Data().nextPPCount, c.expect);
        // Removed at once, so the next row starts with its own SDK object and the check after the
        // loop runs without a configuration.
        engine::GameObject::DestroyImmediate(sdkObject);
    }
    // No configuration loaded: unchanged.
    Data().nextPPCount = 7;
    Boot("StartScene");
    EXPECT_EQ(Data().nextPPCount, 7);
}

TEST_F(StartSceneTest, TheHideFlagSwapsTheAlternativeElements) {
    // Names the event the screen should listen for, and does so before the scene boots and its
    // controller starts.
    cash.adEventType = std::type_index(typeid(VideoWatched));
    Boot("StartScene");
    auto* ctrl = Get<StartSceneCtrl>("Canvas/StartSceneCtrl");
    ASSERT_NE(ctrl, nullptr);
    VideoWatched ev;
    GI::EventCtrl()->SendEvent(ev);
    EXPECT_TRUE(ctrl->truth1->activeSelf()) << "a video without the flag changes nothing";
    EXPECT_FALSE(ctrl->truth2->activeSelf());

    Data().SetHide();
    // The same event as before, now with the flag set. The swap is expected straight away, with no
    // frame in between.
    GI::EventCtrl()->SendEvent(ev);
    EXPECT_FALSE(ctrl->truth1->activeSelf());
    EXPECT_TRUE(ctrl->truth2->activeSelf());

    // Already set when the scene opens.
    Boot("StartScene");
    // Loading the scene again replaced its objects, so the controller is looked up anew.
    ctrl = Get<StartSceneCtrl>("Canvas/StartSceneCtrl");
    EXPECT_FALSE(ctrl->truth1->activeSelf());
    EXPECT_TRUE(ctrl->truth2->activeSelf());
}

TEST_F(StartSceneTest, TheDecorationGivesWayToTheCashLayer) {
    Boot("StartScene");
    EXPECT_TRUE(Get<StartSceneCtrl>("Canvas/StartSceneCtrl")->jigImage->activeSelf());
    // The scene is booted again after the change, so the decoration is decided from the new state
    // as the scene opens.
    cash.open = true;
    Boot("StartScene");
    EXPECT_FALSE(Get<StartSceneCtrl>("Canvas/StartSceneCtrl")->jigImage->activeSelf());
}

TEST_F(StartSceneTest, SettingsButtonOpensTheSettingsPanel) {
    Boot("StartScene");
    Tap("Canvas/SetBtn/Face");
    auto* ui = GI::UIMgr();
    // Exactly one panel also means that no privacy question is open, thanks to the answer the
    // fixture stores in SetUp().
    ASSERT_EQ(ui->GetPanelCount(), 1);
    EXPECT_EQ(ui->GetAllPanel().back()->gameObject()->name(), "SetPanel");
    EXPECT_TRUE(ui->GetAllPanel().back()->mask);
}

}  // namespace
