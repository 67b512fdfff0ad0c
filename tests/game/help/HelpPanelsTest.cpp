// The hint and help panels: the first-picture help, the picture view, the one-time hint offer
// and the hint video offer, with the stand-in board and with the game's own board.
#include <memory>

#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/help/AddTipPanelCtrl.h"
#include "game/help/GetSecondTip.h"
#include "game/help/GivePlayerHelp.h"
#include "game/help/ShowTipImage.h"
#include "game/win/PanelsFixture.h"
#include "platform/core/Settings.h"
#include "services/Alert.h"

using engine::GameObject;
using engine::Vec2;

namespace wintest {
namespace {

// Records the board state at the moment the hint button is pressed.
class StatusBoard : public FakeBoard {
public:
    GameStaus statusAtTipClick = GameStaus::GS_None;
    void GetTipBtnClick() override {
        statusAtTipClick = DataManager::Instance().gameStatu;
        FakeBoard::GetTipBtnClick();
    }
};

class HelpPanelsTest : public PanelsTest {
protected:
    // A 150 x 150 show-picture button, by default near the top left of the screen.
    GameObject* AddPictureButton(Vec2 anchor = {0, 1}, Vec2 at = {200, -300}, Vec2 size = {150, 150}) {
        GameObject* go = GameObject::Create("CurImageBtn", canvas);
        auto& t = go->transform();
        // Both anchors are the same point, so the size delta below is the button's real size, and
        // with the pivot in the middle `at` is the offset of its centre. On the 1080 x 1920 screen
        // the defaults put that centre at (200, 1620).
        t.SetAnchorMin(anchor);
        t.SetAnchorMax(anchor);
        t.SetPivot({0.5f, 0.5f});
        t.SetAnchoredPosition(at);
        t.SetSizeDelta(size);
        go->AddComponent<engine::Image>();
        go->AddComponent<engine::Button>();
        // Lays the canvas out now rather than at the next frame, so a panel opened straight after
        // this call can measure where the button really is.
        engine::Canvas::UpdateCanvases();
        return go;
    }

    // The game's board in place of the stand-in: the real GameCtrl on the tagged object (no
    // pieces: its picture template is left empty).
    GameCtrl* UseGameCtrl() {
        GameObject::DestroyImmediate(boardObject);
        board = nullptr;
        Data().HadHelp();  // keeps the board's own first-picture help out of these tests
        GameObject* go = GameObject::Create("GameCtrl", canvas);
        go->SetTag(PanelBoard::kTag);
        boardObject = go;
        return go->AddComponent<GameCtrl>();
    }

    // Videos are watched to their reward at once.
    void InstallWatchedVideos() {
        // The reward callback runs before this returns. A test that needs a gap between the start
        // of the video and its reward installs its own function and keeps the callback.
        cash.rewarded = [this](GameObject* ppk, std::function<void()> onReward) {
            ++videos;
            lastPpk = ppk;
            onReward();
        };
    }
    int videos = 0;
    GameObject* lastPpk = nullptr;
};

}  // namespace

// Follows the help through its stages. The picture fades in at full size, shrinks into the button,
// and canClick turns true after about 1.6 s; the tap tried before that is ignored. The next tap
// closes the help, sets GS_Play and opens the picture view, and the idle hint waits until that
// view is closed.
TEST_F(HelpPanelsTest, FirstHelpShrinksThePictureIntoTheButtonThenHandsTheBoardOver) {
    GameObject* pictureButton = AddPictureButton();
    board->pictureButton = pictureButton;
    Data().gameStatu = GameStaus::GS_Tween;
    const engine::SpritePtr picture = Picture();

    // Held in a Ref because the tap that closes the panel may also destroy it. The Ref then tests
    // false, so `help && help->IsRunning()` can be evaluated for a closed panel.
    engine::Ref<GivePlayerHelp> help(OpenAs<GivePlayerHelp>(GivePlayerHelp::kPath, std::any(picture), PanelMaskMode::None));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->mask, nullptr);
    // Over the board's own button, wherever the scene put it.
    const Vec2 over = engine::ScriptedPointer::ScreenPointOf(help->CloseBtn->gameObject());
    const Vec2 button = engine::ScriptedPointer::ScreenPointOf(pictureButton);
    EXPECT_NEAR(over.x, button.x, 0.5f);
    EXPECT_NEAR(over.y, button.y, 0.5f);
    EXPECT_EQ(help->CloseBtn->transform().rect().size(), (Vec2{150, 150}));
    // It wears the board button's look, which never takes the tap.
    GameObject* look = help->CloseBtn->gameObject()->FindChild("BoardButton");
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_EQ(help->curImage->sprite, picture);
    EXPECT_EQ(GameUtility::UI::GetSize(help->curImage->gameObject()), (Vec2{1042, 893}));
    EXPECT_EQ(help->curImage->color, (engine::Color{1, 1, 1, 0}));
    EXPECT_EQ(help->MaskImage->color, (engine::Color{1, 1, 1, 0}));
    GameObject* highlight = help->CloseBtn->transform().GetChild(0)->gameObject();
    EXPECT_FALSE(highlight->activeSelf());

    Seconds(0.6);
    EXPECT_FLOAT_EQ(help->curImage->color.a, 1.0f);
    // Too early: the tap does nothing while the picture is still on its way.
    Tap(help->CloseBtn.get());
    EXPECT_TRUE(help->IsRunning());
    EXPECT_EQ(TopPanel<ShowTipImage>(), nullptr);
    EXPECT_FALSE(help->canClick);

    ASSERT_TRUE(StepUntil([&] { return help->canClick; }, 120));
    // A lower limit: the help must not accept taps before 1.6 s, with 0.05 s of slack. The frame
    // limit in the line above guards the other side.
    EXPECT_GE(engine::Time::time(), 1.6 - 0.05);
    EXPECT_FALSE(help->curImage->gameObject()->activeSelf());
    EXPECT_EQ(help->curImage->transform().parent(), &help->CloseBtn->transform());
    EXPECT_EQ(help->curImage->transform().localPosition(), (engine::Vec3{-67, -67, 0}));
    // ... which is the middle of the board's button.
    EXPECT_NEAR(help->curImage->transform().position().x, button.x, 0.5f);
    EXPECT_NEAR(help->curImage->transform().position().y, button.y, 0.5f);
    EXPECT_EQ(help->MaskImage->color, (engine::Color{0, 0, 0, 0.64f}));
    EXPECT_TRUE(highlight->activeSelf());
    EXPECT_EQ(Data().gameStatu, GameStaus::GS_Tween);

    Tap(help->CloseBtn.get());
    EXPECT_FALSE(help && help->IsRunning());
    EXPECT_EQ(Data().gameStatu, GameStaus::GS_Play);
    auto* view = TopPanel<ShowTipImage>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mask, nullptr);
    auto* shown = view->transform().GetChild(0)->gameObject()->GetComponent<engine::Image>();
    EXPECT_EQ(shown->sprite, picture);
    EXPECT_EQ(board->tips, 0);

    // A tap on the picture itself closes it too; the idle hint follows at once.
    Step(5);
    Tap(shown);
    EXPECT_EQ(TopPanel<ShowTipImage>(), nullptr);
    EXPECT_EQ(board->tips, 1);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

// Places the button at the top left, top right, bottom middle and bottom right in turn. The hint
// text must keep 48 pixels from the left and right edges and lie towards the middle of the screen.
// In the first case the button's centre is at y = 1920 - 100 = 1820, above 960, so the text
// belongs below it; in the third it is at 200, so the text belongs above.
TEST_F(HelpPanelsTest, TheHintTextStaysOnScreenOnTheSideOfTheScreenMiddle) {
    struct Case {
        Vec2 anchor, at, size;
    };
    for (const Case& c : {Case{{0, 1}, {100, -100}, {150, 150}}, Case{{1, 1}, {-80, -80}, {120, 120}},
                          Case{{0.5f, 0}, {0, 200}, {320, 140}}, Case{{1, 0}, {-90, 90}, {140, 140}}}) {
        SCOPED_TRACE(testing::Message() << c.anchor.x << "," << c.anchor.y);
        // From the second round on, the previous help is still open here, so the fixture is
        // started again before the next button is added.
        Begin({});
        board->pictureButton = AddPictureButton(c.anchor, c.at, c.size);
        auto* help = OpenAs<GivePlayerHelp>(GivePlayerHelp::kPath, std::any(Picture()), PanelMaskMode::None);
        ASSERT_NE(help, nullptr);
        GameObject* hint = help->CloseBtn->gameObject()->FindChild("Highlight/Hint");
        ASSERT_NE(hint, nullptr);
        engine::Vec3 corners[4];
        // Corner 0 is the lower left and corner 2 the upper right, so these two are enough for the
        // bounds and the middle.
        hint->transform().GetWorldCorners(corners);
        EXPECT_GE(corners[0].x, 48 - 0.5f);
        EXPECT_LE(corners[2].x, 1080 - 48 + 0.5f);
        EXPECT_GE(corners[0].y, 0.0f);
        EXPECT_LE(corners[2].y, 1920.0f);
        const float buttonY = engine::ScriptedPointer::ScreenPointOf(board->pictureButton.get()).y;
        const float hintY = (corners[0].y + corners[2].y) / 2;
        if (buttonY > 960)
            EXPECT_LT(hintY, buttonY);
        else
            EXPECT_GT(hintY, buttonY);
    }
}

TEST_F(HelpPanelsTest, PictureViewShowsThePictureAtBoardSizeAndClosesOnAnyTap) {
    const engine::SpritePtr picture = Picture();
    for (Vec2 where : {Vec2{540, 1000}, Vec2{40, 40}}) {
        engine::Ref<ShowTipImage> view(OpenAs<ShowTipImage>(ShowTipImage::kPath, std::any(picture), PanelMaskMode::ClickDisappear));
        ASSERT_TRUE(view);
        GameObject* first = view->transform().GetChild(0)->gameObject();
        EXPECT_EQ(first->GetComponent<engine::Image>()->sprite, picture);
        EXPECT_EQ(GameUtility::UI::GetSize(first), (Vec2{1042, 893}));
        TapAt(where);
        EXPECT_FALSE(view && view->IsRunning()) << where.x << "," << where.y;
    }
    // Nothing to show: the placeholder stays, with a line in the log.
    auto* empty = OpenAs<ShowTipImage>(ShowTipImage::kPath, std::any(), PanelMaskMode::ClickDisappear);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(eng->log().count("no picture sprite given", engine::LogLevel::Warning), 1);
}

TEST_F(HelpPanelsTest, HintOfferPressesTheHintButtonOnceAndIsItsOnlyWayOut) {
    GameObject::DestroyImmediate(boardObject);
    boardObject = GameObject::Create("Board");
    boardObject->SetTag(PanelBoard::kTag);
    auto* statusBoard = boardObject->AddComponent<StatusBoard>();
    // Not GS_Play, so the GS_Play recorded at the press shows that the panel changed the status
    // first and pressed the button afterwards.
    Data().gameStatu = GameStaus::GS_Tween;

    engine::Ref<GetSecondTip> offer(OpenAs<GetSecondTip>(GetSecondTip::kPath));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->ctrl.get(), boardObject);
    TapAt({30, 30});  // the mask swallows taps beside the panel
    EXPECT_TRUE(offer->IsRunning());

    Tap(offer->tipBtn.get());
    EXPECT_FALSE(offer && offer->IsRunning());
    EXPECT_EQ(statusBoard->tipClicks, 1);
    EXPECT_EQ(statusBoard->statusAtTipClick, GameStaus::GS_Play);
}

TEST_F(HelpPanelsTest, HintVideoOfferNeedsAWatchedVideo) {
    engine::Ref<AddTipPanelCtrl> offer(OpenAs<AddTipPanelCtrl>(AddTipPanelCtrl::kPath));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->addCountText->text, "x3");
    EXPECT_EQ(offer->gameObj.get(), boardObject);

    // No ad layer: no video is ever ready.
    Tap(offer->GetVideoBtn.get());
    auto* toast = TopPanel<Alert>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->info->text, "No ads!");
    EXPECT_TRUE(offer->IsRunning());
    EXPECT_EQ(board->videoRewards, 0);

    GameObject* ppk = GameObject::Create("PPK");
    ppk->SetTag(AddTipPanelCtrl::kAdTag);
    // Opened again so that the offer starts with the tagged object and the watched video both in
    // place.
    offer->Close();
    InstallWatchedVideos();
    offer = OpenAs<AddTipPanelCtrl>(AddTipPanelCtrl::kPath);
    ASSERT_TRUE(offer);
    Tap(offer->GetVideoBtn.get());
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(lastPpk, ppk);
    EXPECT_EQ(board->videoRewards, 1);
    EXPECT_FALSE(offer && offer->IsRunning());

    offer = OpenAs<AddTipPanelCtrl>(AddTipPanelCtrl::kPath);
    ASSERT_TRUE(offer);
    Tap(offer->colseBtn.get());
    EXPECT_FALSE(offer && offer->IsRunning());
    EXPECT_EQ(videos, 1);
}

// The video sets the stock instead of adding to it. From 0, 1 and 5 the result is 3 each time,
// where adding would give 3, 4 and 8, so a stock of 5 goes down.
TEST_F(HelpPanelsTest, HintVideoSetsTheStockToThreeWhateverItWas) {
    InstallWatchedVideos();
    UseGameCtrl();
    for (int before : {0, 1, 5}) {
        SCOPED_TRACE(before);
        Data().SetNewTipCount(before);
        auto* offer = OpenAs<AddTipPanelCtrl>(AddTipPanelCtrl::kPath);
        ASSERT_NE(offer, nullptr);
        Tap(offer->GetVideoBtn.get());
        EXPECT_EQ(Data().tipCount, 3);
        EXPECT_EQ(engine::Settings::GetInt("tipCount", -1), 3);
    }
}

TEST_F(HelpPanelsTest, AVideoWatchedAfterTheBoardWentStillGivesTheHints) {
    std::function<void()> pending;
    // Keeps the callback instead of calling it, which stands for a video still playing while the
    // board object is destroyed. The reward then has to reach the stored hint count without a
    // board to go through.
    cash.rewarded = [&](GameObject*, std::function<void()> onReward) { pending = onReward; };
    Data().SetNewTipCount(0);
    auto* offer = OpenAs<AddTipPanelCtrl>(AddTipPanelCtrl::kPath);
    ASSERT_NE(offer, nullptr);
    Tap(offer->GetVideoBtn.get());
    ASSERT_TRUE(pending);
    GameObject::DestroyImmediate(boardObject);
    pending();
    EXPECT_EQ(Data().tipCount, 3);
    EXPECT_EQ(engine::Settings::GetInt("tipCount", -1), 3);
    EXPECT_FALSE(offer->IsRunning());
}

TEST_F(HelpPanelsTest, FirstDropOffersTheHintOnceThroughTheGameBoard) {
    GameCtrl* ctrl = UseGameCtrl();
    ASSERT_NE(ctrl, nullptr);
    Data().SetNewTipCount(0);
    ASSERT_EQ(Data().IsSecond, 0);

    ctrl->hints().CheckSecondHelp();
    engine::Ref<GetSecondTip> offer(TopPanel<GetSecondTip>());
    ASSERT_TRUE(offer);
    // The flag is set and stored when the offer opens, not when its button is tapped, so leaving
    // the game with the offer open does not bring it back.
    EXPECT_EQ(Data().IsSecond, 1);
    EXPECT_EQ(engine::Settings::GetInt("IsSecond", 0), 1);
    // CheckSecondHelp opened the panel directly and no frame has been stepped since, so the layout
    // is brought up to date before the tap looks for the button.
    engine::Canvas::UpdateCanvases();
    // With an empty stock the hint button offers the video.
    Tap(offer->tipBtn.get());
    EXPECT_FALSE(offer && offer->IsRunning());
    EXPECT_NE(TopPanel<AddTipPanelCtrl>(), nullptr);
    TopPanel<AddTipPanelCtrl>()->Close();

    ctrl->hints().CheckSecondHelp();
    EXPECT_EQ(TopPanel<GetSecondTip>(), nullptr);
    EXPECT_EQ(OpenCount(), 0);
}

}  // namespace wintest
