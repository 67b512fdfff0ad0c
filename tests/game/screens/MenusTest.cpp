// The board's menu, the settings panel and the rating panel: the switches they flip are kept
// across a restart and shown the same way by both panels.
#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>

#include "ScreensFixture.h"
#include "game/ports/CashPort.h"
#include "game/screens/Appraise64.h"
#include "game/screens/MenuPanelCtrl.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/widgets/Image.h"
#include "services/AudioManager.h"
#include "services/GameUtility.h"
#include "services/Visrator.h"

namespace {

using screenstest::ScreensTest;

// Holds the three switches in the order music, effects, vibration, which the brace-initialised
// values in the tests rely on.
struct Switches {
    bool music, effects, vibration;
    bool operator==(const Switches&) const = default;
};

std::string Str(Switches s) {
    return std::string("music ") + (s.music ? "on" : "off") + ", effects " + (s.effects ? "on" : "off") +
           ", vibration " + (s.vibration ? "on" : "off");
}

// Reads the same three switches in three ways: Stored asks the services, SettingsShows looks at
// the settings panel and MenuShows at the board's menu. A test flips a switch in one panel and
// compares the readings.
class MenusTest : public ScreensTest {
protected:
    void BootStart() {
        Boot("StartScene");
        Step(1);  // the audio manager reads its switches at its first update
    }
    static Switches Stored() {
        return {GI::AudioMgr()->SwitchBGM(), GI::AudioMgr()->SwitchEffectAudio(), Visrator::Instance().IsOn()};
    }
    SetPanelCtrl* OpenSettings() {
        Tap("Canvas/SetBtn/Face");
        return OpenPanel<SetPanelCtrl>();
    }
    MenuPanelCtrl* OpenMenu() {
        // The manager creates the menu directly, with no button tapped, so this works in the start
        // scene as well as in the picture list scene. The cast gives null if the created panel is
        // of another type.
        auto* menu = dynamic_cast<MenuPanelCtrl*>(GI::UIMgr()->Create(MenuPanelCtrl::kPath));
        Step(1);
        return menu;
    }
    // What the settings panel shows: the "on" look (child 1) alone, or the "off" look alone.
    static std::optional<bool> SettingsLook(engine::Button* b) {
        const bool off = b->transform().GetChild(0)->gameObject()->activeSelf();
        const bool on = b->transform().GetChild(1)->gameObject()->activeSelf();
        // Both looks shown, or neither, is not a state of the switch, so it gives nothing rather
        // than a guess.
        if (off == on) return std::nullopt;
        return on;
    }
    static Switches SettingsShows(SetPanelCtrl* p) {
        // An unclear look counts as off here, which is why the test also checks has_value on the
        // buttons themselves.
        return {SettingsLook(p->MusicBtn.get()).value_or(false), SettingsLook(p->EffBtn.get()).value_or(false),
                SettingsLook(p->ShakeBtn.get()).value_or(false)};
    }
    static bool MenuLook(engine::Button* b) {
        const engine::Color c = b->GetComponent<engine::Image>()->color;
        // White when on, grey (119/255) when off.
        const bool white = c == engine::Color{1, 1, 1, 1};
        // Reading the look also checks it: the colour has to be one of the two known ones, and the
        // Off mark has to show exactly when the colour is not white.
        EXPECT_TRUE(white || c == (engine::Color{0.46666667f, 0.46666667f, 0.46666667f, 1})) << "colour of a switch";
        EXPECT_EQ(b->gameObject()->FindChild("Off")->activeSelf(), !white) << "the mark agrees with the colour";
        return white;
    }
    static Switches MenuShows(MenuPanelCtrl* m) {
        return {MenuLook(m->MusicBtn.get()), MenuLook(m->EffectBtn.get()), MenuLook(m->ShakeBtn.get())};
    }
    static engine::AudioSource* Music() { return AudioManager::InstanceComponent()->audioBackground.get(); }
};

// Takes the switches through three runs. They start on; the settings panel turns music and
// vibration off, leaving off, on, off. After a restart the menu turns music on and effects off,
// leaving on, off, off, which the settings panel must show in the third run.
TEST_F(MenusTest, SwitchesFlippedInEitherPanelSurviveARestart) {
    BootStart();
    EXPECT_EQ(Stored(), (Switches{true, true, true})) << "first launch";
    GI::AudioMgr()->PlayBGM("BGMPiano01.mp3", true);  // as the loading screen starts it
    EXPECT_TRUE(Music()->isPlaying());
    SetPanelCtrl* set = OpenSettings();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SettingsShows(set), (Switches{true, true, true}));
    EXPECT_EQ(set->UidText->text, "Player ID: " + CashPort::Get().UserId());

    Tap(set->MusicBtn->gameObject());
    Tap(set->ShakeBtn->gameObject());
    EXPECT_EQ(SettingsShows(set), (Switches{false, true, false}));
    for (auto* b : {set->MusicBtn.get(), set->EffBtn.get(), set->ShakeBtn.get()})
        EXPECT_TRUE(SettingsLook(b).has_value()) << "the two looks never show together";
    EXPECT_EQ(Stored(), (Switches{false, true, false}));
    EXPECT_FALSE(Music()->isPlaying()) << "switching music off pauses it";
    Tap(set->CloseBtn->gameObject());
    EXPECT_EQ(GI::UIMgr()->GetPanelCount(), 0);

    Restart();
    BootStart();
    // Checked before a panel is opened, so the values come from what was saved in the previous run
    // and not from a panel.
    EXPECT_EQ(Stored(), (Switches{false, true, false})) << Str(Stored());
    MenuPanelCtrl* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuShows(menu), (Switches{false, true, false}));
    Tap(menu->MusicBtn->gameObject());
    Tap(menu->EffectBtn->gameObject());
    EXPECT_EQ(MenuShows(menu), (Switches{true, false, false}));
    // Nothing in this test has asked for the music since the restart, so after the switch is
    // turned on the right clip has to be there, looping and playing.
    ASSERT_TRUE(Music()->clip);
    EXPECT_EQ(Music()->clip->name(), AudioManager::ClipEntry("BGMPiano01.mp3"));
    EXPECT_TRUE(Music()->loop);
    EXPECT_TRUE(Music()->isPlaying());

    Restart();
    BootStart();
    EXPECT_EQ(Stored(), (Switches{true, false, false}));
    set = OpenSettings();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SettingsShows(set), (Switches{true, false, false}));
}

TEST_F(MenusTest, TheMenuLeavesTheBoardStateAsItIs) {
    for (GameStaus before : {GameStaus::GS_Play, GameStaus::GS_Tween}) {
        SCOPED_TRACE(static_cast<int>(before));
        Boot("PlayScene");
        Data().gameStatu = before;
        MenuPanelCtrl* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Data().gameStatu, before);
        engine::Ref<MenuPanelCtrl> ref(menu);
        Tap(menu->ContinueBtn->gameObject());
        EXPECT_FALSE(ref) << "continue closes it";
        EXPECT_EQ(Data().gameStatu, before);

        menu = OpenMenu();
        Tap(menu->ReturnBtn->gameObject());
        Step(1);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "StartScene");
        EXPECT_EQ(Data().gameStatu, before);
    }
}

TEST_F(MenusTest, RatingReturnsTheChosenStars) {
    BootStart();
    struct Case {
        const char* what;
        std::vector<int> taps;  // stars tapped, 1-based, in order
        bool rate;              // leave with the rate button (else the close button)
        int32_t result;
    };
    const Case cases[] = {
        {"third star, then rate", {3}, true, 3},
        {"five then two", {5, 2}, true, 2},
        {"closed before any star", {}, false, 0},
        {"a star, then closed", {4}, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays empty until the panel calls back, which tells "no answer yet" apart from the
        // answer 0 of a panel closed without a star.
        std::optional<std::any> result;
        auto* panel = dynamic_cast<Appraise64*>(GI::UIMgr()->Create(engine::Owner::Process(),
                                                                   GameUtility::LoadPrefab(Appraise64::kPath), std::any(),
                                                                   PanelMaskMode::Block,
                                                                   [&](const std::any& r) { result = r; }));
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->AppraiseBtn->interactable);
        Tap(panel->AppraiseBtn->gameObject());
        EXPECT_FALSE(result.has_value()) << "no rating without a star";
        for (int star : c.taps) Tap(panel->stars[static_cast<size_t>(star - 1)].get());
        if (!c.taps.empty()) {
            EXPECT_TRUE(panel->AppraiseBtn->interactable);
            // The last tap decides. After five then two, stars 0 and 1 have starSprites[1] and
            // stars 2 to 4 are back to starSprites[0].
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(panel->stars[i]->GetComponent<engine::Image>()->sprite,
                          panel->starSprites[static_cast<int>(i) < c.taps.back() ? 1 : 0]) << "star " << i;
        }
        Tap(c.rate ? panel->AppraiseBtn->gameObject() : panel->CloseBtn->gameObject());
        ASSERT_TRUE(result.has_value());
        // any_cast throws unless the type matches exactly, so a result of another integer type is
        // reported here as a plain failure.
        ASSERT_EQ(result->type(), typeid(int32_t));
        EXPECT_EQ(std::any_cast<int32_t>(*result), c.result);
    }
}

}  // namespace

namespace {

// An id longer than 8 characters is cut to its first and last four; letters are lowered, and o
// becomes a and l becomes d. LOOLolol is loololol in lower case and then daadadad, so capitals are
// replaced too. An empty id stays empty.
TEST(UserIdTest, ShortFormOfTheDeviceId) {
    struct Case {
        const char* id;
        const char* shown;
    };
    const Case cases[] = {
        {"0123456789abcdefo", "0123defa"},  // 17 characters: first and last four
        {"LOOLolol", "daadadad"},          // 8: all of it, lowered, o -> a, l -> d
        {"abcdefghi", "abcdfghi"},         // 9 is already long
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CashPort::ShortUserId(c.id), c.shown) << c.id;
}

}  // namespace
