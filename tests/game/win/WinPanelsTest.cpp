// The level-win panels: the win panel's timeline, fireworks and cash hand-over, and the "next"
// and "back" buttons of all three panels.
#include <deque>
#include <filesystem>
#include <map>

#include "game/screens/AddPowAD.h"
#include "game/screens/PowCtrl.h"
#include "game/win/NomeWinPanel.h"
#include "game/win/PanelsFixture.h"
#include "game/win/PlayWin.h"
#include "game/win/WinPanelad.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/ui/widgets/Text.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace wintest {
namespace {

// Stands in for the reward-box panel of the cash layer: keeps what it was given.
class BoxProbe : public UIMonoBehaviour {
public:
    std::map<std::string, int> given;
    void Init(const std::any& param) override {
        UIMonoBehaviour::Init(param);
        // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a
        // parameter of another type leaves the map empty. The type must match exactly: a map with
        // other key or value types does not count.
        if (auto* m = std::any_cast<std::map<std::string, int>>(&param)) given = *m;
    }
};
// Makes the class available under the name that the JSON template in the cash test uses as its
// component type.
REGISTER_COMPONENT(BoxProbe)

engine::Button* ButtonIn(UIMonoBehaviour* panel, const std::string& name) {
    // A missing panel, child or button component all end in null. Visible accepts that and reports
    // false, but a caller that reads the button must know it exists.
    GameObject* go = panel ? panel->gameObject()->FindChild(name) : nullptr;
    return go ? go->GetComponent<engine::Button>() : nullptr;
}

// Looks at direct children only and skips those already destroyed but still listed. The rfind call
// with position 0 is a prefix test, so "FIRE" matches "FIRE0" and "FIRE3".
int CountNamed(GameObject* root, const std::string& prefix) {
    int n = 0;
    for (auto& c : root->children())
        if (!c->destroyed() && c->name().rfind(prefix, 0) == 0) ++n;
    return n;
}

// The colour tag is left open here; the test appends the number and the closing tag.
const std::string kWinLine = " You have completed <color=#FFE156>image ";

}  // namespace

// Follows the timeline with the cash layer closed: the picture zooms for half a second, its
// decoration appears, and five seconds later the buttons and the energy row come up.
TEST_F(PanelsTest, WinPanelZoomsThePictureThenOffersItsButtonsFiveSecondsLater) {
    const engine::SpritePtr picture = Picture();
    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(picture));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->gameObject()->tag(), "Win");
    auto* image = win->ShowImage->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite, picture);
    // The fixture's picture is 104 by 89, so this size shows that the panel sets the frame itself
    // instead of taking the sprite's own size.
    EXPECT_EQ(GameUtility::UI::GetSize(win->ShowImage.get()), (Vec2{1042, 893}));
    GameObject* decoration = win->ShowImage->transform().GetChild(0)->gameObject();

    EXPECT_FALSE(Visible(win->ReturnBtn.get()));
    EXPECT_FALSE(Visible(win->NextBtn.get()));
    EXPECT_FALSE(Visible(win->curPowCtrl.get()));
    // 24 frames in, the zoom is still under way, so the scale must be below its end value and the
    // decoration still off.
    Seconds(0.4);
    EXPECT_LT(win->ShowImage->transform().localScale().x, 0.8f);
    EXPECT_FALSE(decoration->activeSelf());
    // Nine more frames make 0.55 s, just past the end of the zoom.
    Seconds(0.15);
    EXPECT_FLOAT_EQ(win->ShowImage->transform().localScale().x, 0.8f);
    EXPECT_TRUE(decoration->activeSelf());

    // The clock now stands at 5.35 s. The buttons are due at about 5.5 s, half a second of zoom
    // plus the wait, so they must still be hidden; the next step brings it to 5.65 s.
    Seconds(4.8);  // 5 s after the zoom has not passed yet
    EXPECT_FALSE(Visible(win->NextBtn.get()));
    Seconds(0.3);
    EXPECT_TRUE(Visible(win->ReturnBtn.get()));
    EXPECT_TRUE(Visible(win->NextBtn.get()));
    EXPECT_TRUE(win->BtnFPX->activeSelf());
    EXPECT_TRUE(Visible(win->curPowCtrl.get()));
    // With the cash layer closed the panel stays open after its timeline and leaves the next step
    // to the player, so the board has not been asked for anything.
    EXPECT_TRUE(win->IsRunning());
    EXPECT_EQ(board->nextLevels, 0);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

// ---- "next" and "back" on every panel that has them ----

struct NextCase {
    const char* path;
};

// Every TEST_P below runs once for each panel path in the instantiation, so what they check has to
// hold for all three panels alike.
class NextButtonTest : public PanelsTest, public ::testing::WithParamInterface<NextCase> {
protected:
    // The panel with its buttons on screen.
    UIMonoBehaviour* OpenReady() {
        UIMonoBehaviour* panel = Open(GetParam().path, std::any(Picture()));
        if (!panel) return nullptr;
        engine::Button* next = ButtonIn(panel, "NextBtn");
        // The panels show their buttons at different times, so this waits for the button itself
        // instead of a fixed time. It is an EXPECT because the fatal ASSERT macros cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(StepUntil([&] { return Visible(next); }, 600)) << GetParam().path;
        return panel;
    }
};

// The energy goes at the tap, but the board is asked only when the icon has landed. Both moments
// are checked apart, so moving either one shows up here.
TEST_P(NextButtonTest, SpendsOneEnergyFliesTheIconThenAsksForTheNextPicture) {
    ASSERT_EQ(Data().CurPow, 5);
    UIMonoBehaviour* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    engine::Button* next = ButtonIn(panel, "NextBtn");
    auto* pow = panel->gameObject()->GetComponentInChildren<PowCtrl>(true);
    ASSERT_NE(pow, nullptr);

    Tap(next);
    EXPECT_EQ(Data().CurPow, 4);
    // The new value must reach the settings as well as memory. The default of -1 tells a key that
    // was not written from a stored number.
    EXPECT_EQ(engine::Settings::GetInt("CurPow", -1), 4);
    // Both buttons lock during the flight; otherwise a second tap could spend another point or
    // leave for the start scene half way.
    EXPECT_FALSE(next->interactable);
    EXPECT_FALSE(ButtonIn(panel, "ReturnBtn")->interactable);
    // The board waits for the icon to land on the button.
    EXPECT_NE(pow->flyingIcon(), nullptr);
    EXPECT_EQ(board->nextLevels, 0);
    EXPECT_TRUE(panel->IsRunning());

    // The panel may be destroyed while frames run, so the raw pointer is not used past this point.
    // The check below accepts both a panel that is gone and one that has merely closed.
    engine::Ref<UIMonoBehaviour> open(panel);
    ASSERT_TRUE(StepUntil([&] { return board->nextLevels > 0; }, 60));
    EXPECT_FALSE(open && open->IsRunning());
    // Another half second of frames would reveal a second request or a second charge.
    Step(30);
    EXPECT_EQ(board->nextLevels, 1);
    EXPECT_EQ(Data().CurPow, 4);
}

TEST_P(NextButtonTest, WithoutEnergyOpensTheEnergyPanelAndStays) {
    UIMonoBehaviour* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    // Drained only after the panel is ready, so it opens with full energy and first meets the
    // shortage at the tap.
    DrainEnergy();
    engine::Button* next = ButtonIn(panel, "NextBtn");

    Tap(next);
    EXPECT_NE(TopPanel<AddPowAD>(), nullptr);
    EXPECT_TRUE(panel->IsRunning());
    // The button must stay usable so that the player can try again after getting energy.
    EXPECT_TRUE(next->interactable);
    // A full second, longer than the icon's flight is allowed to take in the test above, so a
    // delayed request would be noticed.
    Step(60);
    EXPECT_EQ(board->nextLevels, 0);
    EXPECT_EQ(Data().CurPow, 0);
}

TEST_P(NextButtonTest, BackLoadsTheStartScene) {
    UIMonoBehaviour* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    Tap(ButtonIn(panel, "ReturnBtn"));
    // The target scene is set during the tap itself, while the active scene changes only in the
    // frames that follow. Going back costs no energy.
    EXPECT_EQ(Vorelle::SceneController::Instance().loadSceneType().Name(), "StartScene");
    Step(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "StartScene");
    EXPECT_EQ(Data().CurPow, 5);
}

TEST_P(NextButtonTest, WithoutABoardRefusesBeforeSpendingEnergy) {
    // From here on the fixture's board and boardObject pointers are dead, so this test must not
    // read them.
    engine::GameObject::DestroyImmediate(boardObject);
    UIMonoBehaviour* panel = OpenReady();
    ASSERT_NE(panel, nullptr);
    Tap(ButtonIn(panel, "NextBtn"));
    // The order matters: the board is looked up before the energy is spent, so a refusal leaves
    // all five points and the panel open.
    EXPECT_EQ(Data().CurPow, 5);
    EXPECT_TRUE(panel->IsRunning());
    EXPECT_EQ(eng->log().count("no board tagged \"GameCtrl\"", engine::LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(WinPanels, NextButtonTest,
                         ::testing::Values(NextCase{PlayWin::kPath}, NextCase{WinPanelad::kPath},
                                           NextCase{NomeWinPanel::kPath}),
                         [](const auto& test) {
                             // Test names may not contain a slash, so only the part after the
                             // first one is kept. Without a slash, find gives npos, npos + 1 wraps
                             // to 0 and the whole path is used.
                             std::string name = test.param.path;
                             return name.substr(name.find('/') + 1);
                         });

// ---- the level-complete panel ----

TEST_F(PanelsTest, LevelCompleteLineStartsWithASpaceAndCountsFromOne) {
    // The stored index counts from zero and the line from one: 0 reads as image 1, 41 as 42 and
    // 125 as 126.
    for (int index : {0, 41, 125}) {
        SCOPED_TRACE(index);
        // Set before the panel opens, since the text is checked right after opening without a
        // frame in between.
        Data().curImageIndex = index;
        auto* panel = OpenAs<WinPanelad>(WinPanelad::kPath, std::any(Picture()));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->LevelText);
        EXPECT_EQ(panel->LevelText->text, kWinLine + std::to_string(index + 1) + "</color>");
        // The plain text is what the player reads, with the colour tags removed and the leading
        // space kept.
        EXPECT_EQ(panel->LevelText->plainText(), " You have completed image " + std::to_string(index + 1));
        panel->Close();
        Step(1);
    }
}

TEST_F(PanelsTest, LevelCompleteHandsOverToThePlainPanelWhenTheCashLayerIsHidden) {
    // Set before opening: the panel finds the layer hidden while it is being created and hands
    // over at once.
    Data().SetHide();
    const engine::SpritePtr picture = Picture();
    UIMonoBehaviour* panel = Open(WinPanelad::kPath, std::any(picture));
    ASSERT_NE(panel, nullptr);
    // No frame has run since Open returned, so the pointer can still be read although the panel
    // has already closed.
    EXPECT_FALSE(panel->IsRunning());
    auto* plain = TopPanel<NomeWinPanel>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ShowImage->GetComponent<engine::Image>()->sprite, picture);
    // The count shows that the plain panel replaced the level panel instead of lying on top of it.
    EXPECT_EQ(OpenCount(), 1);
}

TEST_F(PanelsTest, ClosingTheEnergyPanelRechecksTheHiddenCashLayer) {
    // The round with false is the control: closing the energy panel alone must leave the level
    // panel open, so the hand-over in the second round comes from the hidden layer.
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        // A new engine and data store for each round, so neither spent energy nor the hidden state
        // carries over.
        Begin({});
        const engine::SpritePtr picture = Picture();
        engine::Ref<WinPanelad> panel(OpenAs<WinPanelad>(WinPanelad::kPath, std::any(picture)));
        ASSERT_TRUE(panel);
        // Without energy the tap on "next" opens the energy panel, which is the way to reach the
        // check made on its closing.
        DrainEnergy();
        Tap(panel->NextBtn.get());
        auto* energy = TopPanel<AddPowAD>();
        ASSERT_NE(energy, nullptr);
        // Hidden while the energy panel is up, after the level panel has already passed its own
        // check at opening.
        if (hide) Data().SetHide();
        Tap(energy->colseBtn.get());
        EXPECT_EQ(TopPanel<AddPowAD>(), nullptr);
        EXPECT_EQ(panel && panel->IsRunning(), !hide);
        auto* plain = TopPanel<NomeWinPanel>();
        EXPECT_EQ(plain != nullptr, hide);
        if (plain) {
            EXPECT_EQ(plain->ShowImage->GetComponent<engine::Image>()->sprite, picture);
        }
    }
}

// ---- the plain picture panel ----

TEST_F(PanelsTest, PlainPanelRevealsItsButtonsOnceThePictureHasZoomedIn) {
    const engine::SpritePtr picture = Picture();
    auto* panel = OpenAs<NomeWinPanel>(NomeWinPanel::kPath, std::any(picture));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ShowImage->GetComponent<engine::Image>()->sprite, picture);
    EXPECT_EQ(GameUtility::UI::GetSize(panel->ShowImage.get()), (Vec2{1042, 893}));
    // Unlike the win panel, this one has no five-second wait: the buttons are hidden at 0.4 s and
    // there at 0.55 s, as soon as the zoom is over.
    EXPECT_FALSE(Visible(panel->NextBtn.get()));
    Seconds(0.4);
    EXPECT_FALSE(Visible(panel->ReturnBtn.get()));
    Seconds(0.15);
    EXPECT_FLOAT_EQ(panel->ShowImage->transform().localScale().x, 0.8f);
    EXPECT_TRUE(Visible(panel->ReturnBtn.get()));
    EXPECT_TRUE(Visible(panel->NextBtn.get()));
}

TEST_F(PanelsTest, AParameterThatIsNoSpriteKeepsThePlaceholders) {
    for (const char* path : {PlayWin::kPath, NomeWinPanel::kPath}) {
        SCOPED_TRACE(path);
        // The fresh engine brings an empty log, so the warning is counted for each panel
        // separately.
        Begin({});
        // The string names a picture path, yet the panel must not load it: only a sprite in the
        // parameter counts.
        UIMonoBehaviour* panel = Open(path, std::any(std::string("Tu/3")));
        ASSERT_NE(panel, nullptr);
        auto* image = panel->gameObject()->FindChild("ShowImage")->GetComponent<engine::Image>();
        ASSERT_TRUE(image->sprite);
        // The sprite that the template came with stays in place, recognised by its name.
        EXPECT_EQ(image->sprite->name(), "picture");
        EXPECT_EQ(eng->log().count("no picture sprite given", engine::LogLevel::Warning), 1);
        // Still a way out.
        EXPECT_TRUE(StepUntil([&] { return Visible(ButtonIn(panel, "NextBtn")); }, 600));
    }
}

// ---- the cash hand-over ----

TEST_F(PanelsTest, WithTheCashLayerOpenTheBoxesTakeOverAndTheLevelPanelFollowsWithThePicture) {
    // The type has to be registered before the template is loaded, or its component name could not
    // be resolved.
    wintest::RegisterComponent_BoxProbe();
    testsupport::TempDir content;
    content.Write("Resources/PPPrefabs/PPBoxReward.json",
                  R"({ "name": "Boxes", "rect": { "sizeDelta": [600, 600] }, "components": [ { "type": "BoxProbe" } ] })");
    // Asset roots are fixed when the engine is built, hence the second Begin. It also resets the
    // data store, so the level number has to be set after it.
    Begin({content.path()});
    cash.open = true;
    Data().curLevel = 7;

    engine::SpritePtr picture = Picture();
    // Watches the sprite without owning it. Once the local pointer is reset, the sprite survives
    // only as long as something else holds it.
    std::weak_ptr<engine::Sprite> alive = picture;
    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(picture));
    ASSERT_NE(win, nullptr);
    engine::Ref<PlayWin> winRef(win);
    picture.reset();  // from here on only the panels hold it

    // Remembers across frames whether a button was ever seen. A look at the end would miss one
    // that showed briefly before the boxes opened.
    bool buttonsSeen = false;
    ASSERT_TRUE(StepUntil([&] {
        buttonsSeen = buttonsSeen || (winRef && (Visible(winRef->NextBtn.get()) || Visible(winRef->ReturnBtn.get())));
        return TopPanel<BoxProbe>() != nullptr;
    }, 600));
    EXPECT_FALSE(buttonsSeen);
    // Half a second of zoom plus five seconds of wait; the 0.05 allows for three frames of
    // rounding.
    EXPECT_GE(engine::Time::time(), 5.5 - 0.05);
    EXPECT_FALSE(winRef && winRef->IsRunning());
    BoxProbe* boxes = TopPanel<BoxProbe>();
    // The level number set above must arrive as the 7 here, together with a key count of 3.
    EXPECT_EQ(boxes->given, (std::map<std::string, int>{{"keyCount", 3}, {"curLevel", 7}}));

    Step(5);  // the win panel is gone for good
    EXPECT_FALSE(winRef);
    EXPECT_EQ(GameObject::FindWithTag("Win"), nullptr);
    // Closing the boxes opens the level panel within the same call, so no frame is stepped before
    // looking for it.
    boxes->Close();
    auto* level = TopPanel<WinPanelad>();
    ASSERT_NE(level, nullptr);
    // The win panel was destroyed before the boxes closed, so the picture must have been kept
    // alive during the hand-over.
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(level->NomoSprite, alive.lock());
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(PanelsTest, WithoutTheBoxPanelTheLevelPanelOpensStraightAway) {
    // A box template that cannot be read stands for a missing one.
    testsupport::TempDir content;
    content.Write("Resources/PPPrefabs/PPBoxReward.json", "{ not a template");
    Begin({content.path()});
    cash.open = true;
    engine::Ref<PlayWin> win(OpenAs<PlayWin>(PlayWin::kPath, std::any(Picture())));
    ASSERT_TRUE(win);
    // The win panel still runs its own timeline first; what falls away is the stop at the boxes,
    // so the same limit of 600 frames applies.
    ASSERT_TRUE(StepUntil([&] { return TopPanel<WinPanelad>() != nullptr; }, 600));
    EXPECT_FALSE(win && win->IsRunning());
    // A failed box panel is a warning, not an error, because the player still gets on to the level
    // panel.
    EXPECT_EQ(eng->log().count("the reward boxes did not open", engine::LogLevel::Warning), 1);
}

// ---- fireworks ----

TEST_F(PanelsTest, FireworksBurstEveryHalfSecondAboveThePictureAndLiveFiveSeconds) {
    testsupport::TempDir content;
    // Empty objects under the names the panel loads are enough, since the test looks only at their
    // number, names and positions.
    for (int i = 0; i < 4; ++i)
        content.Write("Resources/Prefabs/FIRE" + std::to_string(i) + ".json",
                      R"({ "name": "FIRE)" + std::to_string(i) + R"(", "components": [] })");
    Begin({content.path()});
    // Draws in the order the panel makes them: which firework, x draw, y draw.
    std::deque<int> draws{3, 0, 500, 1, 999, 999};
    GameUtility::SetRandomSource([&draws](int lo, int hi) {
        // Once the six scripted values are used up, every draw gives the lowest value, so later
        // bursts stay predictable.
        if (draws.empty()) return lo;
        const int v = draws.front();
        draws.pop_front();
        // Each scripted value must lie in the range the panel asks for, low end included and high
        // end excluded. This catches a change in the order of the draws or in their limits.
        EXPECT_GE(v, lo);
        EXPECT_LT(v, hi);
        return v;
    });

    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(Picture()));
    ASSERT_NE(win, nullptr);
    GameObject* root = win->gameObject();
    // The first burst goes off while the panel opens, before any frame has run.
    ASSERT_EQ(CountNamed(root, "FIRE"), 1);
    // A new firework is added as the last child, so the latest one is found at the end.
    GameObject* first = root->transform().GetChild(root->transform().childCount() - 1)->gameObject();
    EXPECT_EQ(first->name(), "FIRE3");
    // The x draw is shifted by -500 and the y draw taken as it is: draws 0 and 500 give (-500,
    // 500), and 999 and 999 for the second burst give (499, 999).
    EXPECT_EQ(first->transform().localPosition(), (Vec3{-500, 500, -8}));
    engine::Ref<GameObject> firstRef(first);

    Seconds(0.55);
    ASSERT_EQ(CountNamed(root, "FIRE"), 2);
    GameObject* second = root->transform().GetChild(root->transform().childCount() - 1)->gameObject();
    EXPECT_EQ(second->name(), "FIRE1");
    EXPECT_EQ(second->transform().localPosition(), (Vec3{499, 999, -8}));

    // The clock stands at 4.95 s. Bursts at 0, 0.5 and so on up to 4.5 s make ten, and the first
    // has not yet reached its five seconds.
    Seconds(4.4);
    EXPECT_TRUE(firstRef);
    EXPECT_EQ(CountNamed(root, "FIRE"), 10);
    // At 5.15 s the eleventh burst has come and the first has gone, which leaves ten again.
    Seconds(0.2);
    EXPECT_FALSE(firstRef);  // 5 s after it went off
    EXPECT_EQ(CountNamed(root, "FIRE"), 10);  // one goes, one comes every half second
    EXPECT_EQ(eng->log().count("firework"), 0);
}

TEST_F(PanelsTest, MissingFireworksAreReportedOnceAndTheWinGoesOn) {
    // The program's own templates and the generated sprites and fonts, without the effects.
    testsupport::TempDir content;
    std::filesystem::create_directories(content.path() + "/Resources");
    // Only the UI folder is linked instead of all of Resources, which leaves the firework
    // templates out while the sprites are still found.
    std::filesystem::create_directory_symlink(testsupport::GenDir() + "/Resources/UI", content.path() + "/Resources/UI");
    std::filesystem::create_directory_symlink(testsupport::GenDir() + "/Fonts", content.path() + "/Fonts");
    // The second argument replaces the usual roots instead of adding to them; added roots would
    // still let the fireworks be found.
    Begin({}, {testsupport::SourceDir() + "/assets", content.path()});
    // Two openings of 1.5 s each let several bursts fall due, so a report for each missed burst
    // would exceed the limit of one below.
    for (int i = 0; i < 2; ++i) {
        auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(Picture()));
        ASSERT_NE(win, nullptr);
        Seconds(1.5);
        EXPECT_EQ(CountNamed(win->gameObject(), "FIRE"), 0);
        win->Close();
        Step(1);
    }
    EXPECT_LE(eng->log().count("no firework template"), 1);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
    // A third panel runs on until its buttons show, to prove that the missing effects do not stop
    // the timeline.
    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(Picture()));
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(StepUntil([&] { return Visible(win->NextBtn.get()); }, 600));
}

TEST_F(PanelsTest, DuringItsWaitTheWinCardShowsThePicturesTotals) {
    // The seconds are cut, not rounded: 125.7 s reads 2:05. The cash is kept in cents, so 42 reads
    // $0.42.
    board->totals = PictureTotals{125.7, 12, 42};
    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(Picture()));
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->TotalsText);
    // One second in, the zoom is over and the five-second wait has begun, which is when the totals
    // show.
    eng->Step(60);
    EXPECT_TRUE(win->TotalsText->gameObject()->activeInHierarchy());
    EXPECT_EQ(win->TotalsText->text, "Time 2:05    Joins 12\nCash earned $0.42");
    // A reward booked while the card is up still counts.
    board->totals->cashCents = 142;
    // A single frame is enough for the new amount, so the card reads the totals again while it
    // waits instead of keeping those from its opening.
    eng->Step();
    EXPECT_EQ(win->TotalsText->text, "Time 2:05    Joins 12\nCash earned $1.42");
    // The energy row and the buttons take the place.
    eng->Step(300);
    // 361 frames have passed, about 6 s, so the wait is over.
    ASSERT_TRUE(win->NextBtn->gameObject()->activeInHierarchy());
    EXPECT_FALSE(win->TotalsText->gameObject()->activeInHierarchy());
}

TEST_F(PanelsTest, WinCardTotalsWithoutABoardThatKeepsThemStayHidden) {
    auto* win = OpenAs<PlayWin>(PlayWin::kPath, std::any(Picture()));
    ASSERT_NE(win, nullptr);
    // The same moment at which the test above finds the totals on screen; the fake board returns
    // none here, so the text must stay hidden.
    eng->Step(60);
    EXPECT_FALSE(win->TotalsText->gameObject()->activeInHierarchy());
}

TEST(WinTotalsLine, TimeJoinsAndCash) {
    struct Case {
        PictureTotals totals;
        const char* line;
    };
    // Covers the edges of the format: 59.99 s stays 0:59, hours appear only when needed (3725 s is
    // 1:02:05), and a negative time counts as zero. Cash of zero still prints $0.00, while no cash
    // value drops the second line.
    const Case cases[] = {
        {{0.4, 0, std::nullopt}, "Time 0:00    Joins 0"},
        {{59.99, 3, std::nullopt}, "Time 0:59    Joins 3"},
        {{600, 41, 0}, "Time 10:00    Joins 41\nCash earned $0.00"},
        {{3725, 7, 1205}, "Time 1:02:05    Joins 7\nCash earned $12.05"},
        {{-3, 0, std::nullopt}, "Time 0:00    Joins 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayWin::TotalsLine(c.totals), c.line);
}

}  // namespace wintest
