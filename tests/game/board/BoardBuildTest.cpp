// Building a board: the saved progress replayed, the tray filled, the layers and the piece
// images; bad content and bad saved data; a restart in the middle of a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "BoardFixture.h"
#include "game/board/BoardHeader.h"
#include "platform/ui/widgets/Text.h"
#include "platform/core/Application.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/resources/Resources.h"

namespace boardtest {
namespace {

using engine::Vec2;

// The grid is 7 wide and 6 high, one character per cell, so 20 placed pieces leave 42 - 20 = 22
// for the tray.
TEST_F(BoardTest, FreshPictureZeroPlacesThePatternAndFillsTheTray) {
    OpenBoard(0);
    const std::string progress = engine::Settings::GetString("image0");
    ASSERT_EQ(progress.size(), 42u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // Cells are saved row by row: x 3, y 2 is character 2 * 7 + 3 = 17. Only '1' means
            // placed; a cell with any other mark has its piece in the tray.
            GirdItem* item = Item(x, y);
            if (progress[static_cast<size_t>(y * 7 + x)] == '1') {
                EXPECT_EQ(item->status(), GirdStatus::GS_Over) << x << "," << y;
                EXPECT_EQ(Local(item), Home(item)) << x << "," << y;
                EXPECT_EQ(item->gameObject()->parent(), ctrl->boardLayer());
            } else {
                EXPECT_EQ(item->status(), GirdStatus::GS_Scroll) << x << "," << y;
                // The cash layer is closed: no icons, though the saved cells keep their marks.
                EXPECT_EQ(item->kind(), GirdType::GT_None);
                // An icon would hang under the piece as a child, so no children means no icon.
                EXPECT_EQ(item->gameObject()->transform().childCount(), 0);
            }
        }
    EXPECT_EQ(WithStatus(GirdStatus::GS_Over).size(), 20u);
    engine::Transform& tray = ctrl->ScrollTransform->transform();
    ASSERT_EQ(tray.childCount(), 22);
    for (int k = 0; k < 22; ++k) {
        // Child order runs from right to left: child 0 lies at 230 * 21 = 4830 and child 21 at 0.
        EXPECT_FLOAT_EQ(tray.GetChild(k)->localPosition().x, 230.0f * static_cast<float>(21 - k));
        // Each tray child is a slot that wraps one piece as its own first child and takes its name
        // from that piece.
        EXPECT_EQ(tray.GetChild(k)->gameObject()->name(), tray.GetChild(k)->GetChild(0)->gameObject()->name() + "Parent");
    }
    // With 22 slots this is 5060 + 200 - 1080 = 4180.
    EXPECT_FLOAT_EQ(tray.sizeDelta().x, 230.0f * 22 + 200 - 1080);
    for (auto& [cell, outline] : ctrl->outlines()) EXPECT_FALSE(outline->activeSelf());
    for (auto& [cell, marker] : ctrl->markers()) EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(ctrl->KeyTransform->activeSelf());
    EXPECT_TRUE(ctrl->model().groups().empty());
    EXPECT_EQ(engine::Settings::GetString("image0"), progress);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();
}

TEST_F(BoardTest, TrayOrderComesFromTheShuffle) {
    // With every draw 0 the shuffle rotates the list by one: the last row-order cell comes first.
    GameUtility::SetRandomSource([](int lo, int) { return lo; });
    // The shuffle runs while the board is built, so the random source has to be set before this
    // call.
    OpenBoard(0);
    engine::Transform& tray = ctrl->ScrollTransform->transform();
    std::vector<GirdCell> rowOrder;
    const std::string progress = engine::Settings::GetString("image0");
    // Marks '2' and '3' count as unplaced too, so only '1' is left out. Index 17 turns back into x
    // 17 % 7 = 3, y 17 / 7 = 2.
    for (int i = 0; i < 42; ++i)
        if (progress[static_cast<size_t>(i)] != '1') rowOrder.push_back({i % 7, i / 7});
    std::vector<GirdCell> want{rowOrder.back()};
    want.insert(want.end(), rowOrder.begin(), rowOrder.end() - 1);
    ASSERT_EQ(tray.childCount(), static_cast<int>(want.size()));
    // Compared by child index, not by place on screen: the first entry of the shuffled list is
    // child 0, the rightmost slot.
    for (int k = 0; k < tray.childCount(); ++k)
        EXPECT_EQ(tray.GetChild(k)->GetChild(0)->gameObject()->GetComponent<GirdItem>()->curPos, want[static_cast<size_t>(k)]) << k;
}

TEST_F(BoardTest, CashLayerOpenShowsIconsMarkersAndTheKeyBar) {
    cash.open = true;
    Data().HadHelp();
    Data().HadSecondHelp();
    // LoadBoard instead of OpenBoard, because the next checks need the board before its pieces are
    // distributed.
    LoadBoard(0);
    // One frame into the build the bar is already there, still empty; the build's end fills it.
    ASSERT_FALSE(ctrl->distributed());
    ASSERT_TRUE(ctrl->KeyTransform->activeSelf());
    EXPECT_FLOAT_EQ(ctrl->KeyTransform->transform().GetChild(0)->GetChild(0)->sizeDelta().x, 0.0f);
    // Distribution and the return to play are both awaited; checking sooner could catch the bar
    // unfilled or icons still on their way.
    ASSERT_TRUE(StepUntil([&] { return ctrl->distributed() && Playing(); }, 600)) << eng->log().dump();
    Settle();
    const std::string progress = engine::Settings::GetString("image0");
    for (int i = 0; i < 42; ++i) {
        GirdItem* item = Item(i % 7, i / 7);
        // Looking up with at() also proves that a marker exists for each of the 42 cells,
        // including those whose marker stays hidden.
        engine::GameObject* marker = ctrl->markers().at({i % 7, i / 7}).get();
        const char c = progress[static_cast<size_t>(i)];
        // '2' gives GT_PP and '3' gives GT_AM. '0' and '1' give GT_None, so a pre-placed piece has
        // no icon even with the cash layer open.
        EXPECT_EQ(item->kind(), c == '2' ? GirdType::GT_PP : c == '3' ? GirdType::GT_AM : GirdType::GT_None) << i;
        EXPECT_EQ(marker->activeSelf(), c == '2' || c == '3') << i;
        if (c == '2' || c == '3') {
            // The icon flew onto the marker, which then showed.
            engine::GameObject* icon = marker->FindChild(c == '2' ? "pp" : "am");
            ASSERT_NE(icon, nullptr) << i;
            EXPECT_EQ(icon->transform().localPosition(), engine::Vec3(0, 0, 0));
            EXPECT_EQ(marker->GetComponent<engine::Graphic>()->color, engine::Color::white());
            // The tray piece carries the icon above its centre.
            engine::GameObject* carried = item->gameObject()->FindChild(c == '2' ? "pp" : "am");
            ASSERT_NE(carried, nullptr) << i;
            EXPECT_EQ(carried->transform().anchoredPosition(), Vec2(0, 120));
        }
    }
    // 20 pre-placed pieces: the fill shows 20/42 and the first box is open.
    ASSERT_TRUE(ctrl->KeyTransform->activeSelf());
    engine::Transform& bar = *ctrl->KeyTransform->transform().GetChild(0);
    // The width is a float and comes first, so the expression is worked out in floats; 20 / 42 on
    // its own would be integer division and give 0.
    EXPECT_FLOAT_EQ(bar.GetChild(0)->sizeDelta().x, bar.sizeDelta().x * 20 / 42);
    EXPECT_EQ(ctrl->cash().shownKeys(), 20);
    // Child 0 of the key bar holds the fill, so the boxes start at child 1. In each box child 1
    // shows when it is open and child 0 when it is not, never both.
    for (int box = 1; box <= 3; ++box) {
        engine::Transform& b = *ctrl->KeyTransform->transform().GetChild(box);
        EXPECT_EQ(b.GetChild(1)->gameObject()->activeSelf(), box == 1) << box;
        EXPECT_EQ(b.GetChild(0)->gameObject()->activeSelf(), box != 1) << box;
    }
}

TEST_F(BoardTest, PieceImagesAreCutFromThePicture) {
    OpenBoard(0);
    auto picture = engine::Resources::LoadTexture("Tu/0");
    ASSERT_NE(picture, nullptr);
    // Two opposite corners of the grid and one cell inside it, so both border pieces and an inner
    // piece are covered.
    for (GirdCell cell : {GirdCell{0, 0}, GirdCell{3, 2}, GirdCell{6, 5}}) {
        GirdItem* item = Item(cell.x, cell.y);
        auto* image = item->GetComponent<engine::Image>();
        const auto& tex = image->sprite->texture();
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(image->sprite->pivot(), Vec2(0, 0));
        // One texture pixel equals one board unit. The colour check below relies on this when it
        // adds pixel offsets to a home position.
        EXPECT_EQ(Vec2(static_cast<float>(tex->width()), static_cast<float>(tex->height())), item->transform().sizeDelta());
        // Column 0 and row 0 must be fully transparent, whatever the shape of the piece. ASSERT
        // stops at the first bad pixel instead of reporting a whole edge.
        for (int y = 0; y < tex->height(); ++y) ASSERT_EQ(tex->GetPixel(0, y).a, 0);
        for (int x = 0; x < tex->width(); ++x) ASSERT_EQ(tex->GetPixel(x, 0).a, 0);
        // The centre pixel shows the picture under the piece's centre.
        const int i = tex->width() / 2, j = tex->height() / 2;
        const float fi = static_cast<float>(i), fj = static_cast<float>(j);
        const float fw = static_cast<float>(tex->width()), fh = static_cast<float>(tex->height());
        const Vec2 home = Home(item);
        // Home is the piece's centre, so adding the pixel's offset from the middle gives its board
        // position, and dividing by 1042 and 893 turns that into 0 to 1 picture coordinates. The
        // offset is 0 for an even width and -0.5 for an odd one: at width 301, i is 150 and 150 -
        // 150.5 = -0.5.
        const engine::Color want = picture->GetPixelBilinear((home.x + fi - fw * 0.5f) / 1042,
                                                             (home.y + fj - fh * 0.5f) / 893);
        const engine::Color got = tex->GetPixel(i, j);
        // Colour channels may differ by 0.01, about two and a half steps of 255, while alpha has
        // to be exactly 1.
        EXPECT_NEAR(got.r, want.r, 0.01f);
        EXPECT_NEAR(got.g, want.g, 0.01f);
        EXPECT_NEAR(got.b, want.b, 0.01f);
        EXPECT_EQ(got.a, 1);
    }
}

// The generated content without the pictures.
class MissingPictureTest : public BoardTest {
protected:
    // Replaces BoardTest's SetUp without calling it, so the engine is created here, with asset
    // roots of its own.
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string generated = testsupport::GenDir() + "/Resources";
        // A fatal failure in SetUp keeps the test body from running, so absent generated content
        // is reported here by its path.
        ASSERT_TRUE(fs::exists(generated + "/Prefabs/Jigsaw.json")) << "generated content missing: " << generated;
        fs::create_directories(content.path() + "/Resources");
        // Pictures are loaded from "Tu/", which is not among the copied folders, so every picture
        // lookup comes up empty while prefabs and piece shapes still load.
        for (const char* dir : {"Prefabs", "Jigsaw", "Materials", "UI"})
            fs::copy(generated + "/" + dir, content.path() + "/Resources/" + dir, fs::copy_options::recursive);
        eng = std::make_unique<testsupport::TestEngine>([&] {
            testsupport::TestEngine::Options o;
            o.assetRoots = {testsupport::SourceDir() + "/assets", content.path()};
            return o;
        }());
        ResetServices();
    }
    // A member rather than a local of SetUp, because the engine reads from this folder while the
    // test body runs.
    testsupport::TempDir content;
};

TEST_F(MissingPictureTest, BoardStillBuildsAndPlays) {
    OpenBoard(5);
    // Logged once for the picture, not once for each of the 42 pieces.
    EXPECT_EQ(eng->log().count("找不到对应图片", engine::LogLevel::Error), 1) << eng->log().dump();
    EXPECT_EQ(ctrl->picture(), nullptr);
    // Uncut pieces keep their plain shapes.
    auto shape = engine::Resources::LoadSprite("Jigsaw/piece_0");
    // This compares sprite pointers, not pixels: the piece must hold the very sprite the loader
    // returns, not a copy.
    EXPECT_EQ(Item(0, 0)->GetComponent<engine::Image>()->sprite, shape);
    EXPECT_EQ(WithStatus(GirdStatus::GS_Over).size(), 20u);
    EXPECT_EQ(ctrl->SlotCount(), 22);
    GirdItem* item = TrayLeftToRight().front();
    // Dropped exactly on its own home, the piece must become fixed, so play does not depend on the
    // picture.
    LiftTo(item, Board(Home(item)));
    EXPECT_EQ(item->status(), GirdStatus::GS_Over);
}

TEST_F(BoardTest, TamperedProgressIsLoggedAndThePictureOpensFresh) {
    // Wrong in two ways: 6 characters where 42 are needed, and an 'x' among the marks.
    engine::Settings::SetString("image0", "11111x");
    // The services are reset after the store is changed, so that they start from the damaged
    // string.
    ResetServices();
    Data().curImageIndex = 0;
    Data().HadHelp();
    Data().HadSecondHelp();
    engine::SceneManager::LoadScene("GameScene");
    Step(1);
    ctrl = engine::GameObject::FindWithTag("GameCtrl")->GetComponent<GameCtrl>();
    ASSERT_TRUE(StepUntil([&] { return ctrl->distributed() && Playing(); }));
    EXPECT_TRUE(eng->log().contains("picture 0 has no progress yet")) << eng->log().dump();
    // The damaged string must also be replaced in the store by one valid for 42 cells, or the next
    // start would meet it again.
    EXPECT_TRUE(BoardModel::CheckProgress(engine::Settings::GetString("image0"), 42));
    EXPECT_EQ(WithStatus(GirdStatus::GS_Over).size(), 20u);
    EXPECT_EQ(ctrl->SlotCount(), 22);
}

TEST_F(BoardTest, AllPlacedOnOpeningLogsAndStartsTheWin) {
    // The second argument is the progress to open with; here all 42 cells are already placed, so
    // no drop is left to trigger the win.
    OpenBoard(40, std::string(42, '1'));
    EXPECT_EQ(eng->log().count("流程异常", engine::LogLevel::Warning), 1);
    EXPECT_EQ(Data().curLevel, 1);
    EXPECT_EQ(engine::Settings::GetInt("Max40"), 100);
    // The finished picture got a fresh string.
    EXPECT_NE(engine::Settings::GetString("image40"), std::string(42, '1'));
    EXPECT_EQ(sounds.count("allsecc.mp3"), 1);
}

TEST_F(BoardTest, RestartBringsFixedPiecesHomeAndEveryOtherPieceBackToTheTray) {
    OpenBoard(0);
    std::vector<GirdCell> fixed;
    for (int i = 0; i < 3; ++i) {
        // Fetched anew on each pass, since the piece just fixed has left the tray and another one
        // is now leftmost.
        GirdItem* item = TrayLeftToRight().front();
        // The miss of (12, -8) is about 14 units long, close enough to snap, so the piece must end
        // exactly on its home.
        LiftTo(item, Board(Home(item) + Vec2{12, -8}));
        ASSERT_EQ(item->status(), GirdStatus::GS_Over);
        fixed.push_back(item->curPos);
    }
    // Loose pieces and a group on the board are not kept.
    GirdItem* loose = TrayLeftToRight().front();
    LiftTo(loose, CanvasToScreen({-250, -700}));
    ASSERT_EQ(loose->status(), GirdStatus::GS_Move);
    // Pieces are remembered by cell, not by pointer, because after the restart they are looked up
    // afresh through Item.
    const GirdCell looseCell = loose->curPos;
    // Read after the loose drop, so the comparison below shows that reopening leaves the string as
    // it was.
    const std::string saved = engine::Settings::GetString("image0");

    Restart();
    OpenBoard(0);
    EXPECT_EQ(engine::Settings::GetString("image0"), saved);
    for (GirdCell c : fixed) {
        EXPECT_EQ(Item(c.x, c.y)->status(), GirdStatus::GS_Over);
        EXPECT_EQ(Local(Item(c.x, c.y)), Home(Item(c.x, c.y)));
    }
    // 20 pre-placed and 3 fixed by hand make 23; the other 42 - 23 = 19 are in the tray, the loose
    // piece among them.
    EXPECT_EQ(WithStatus(GirdStatus::GS_Over).size(), 23u);
    EXPECT_EQ(WithStatus(GirdStatus::GS_Scroll).size(), 19u);
    EXPECT_EQ(Item(looseCell.x, looseCell.y)->status(), GirdStatus::GS_Scroll);
    EXPECT_EQ(ctrl->SlotCount(), 19);
    EXPECT_TRUE(ctrl->model().groups().empty());
}

// The header names the picture (from the content's name list) and counts the pieces home.
TEST_F(BoardTest, HeaderShowsThePicturesNameAndThePlacedCount) {
    OpenBoard(7);
    engine::GameObject* title = engine::GameObject::Find("Title");
    ASSERT_NE(title, nullptr);
    auto* text = title->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    // Counted from the board rather than written as a number, so the header is checked against the
    // pieces themselves.
    const std::string placedAtStart = std::to_string(WithStatus(GirdStatus::GS_Over).size());
    EXPECT_EQ(text->text, "Sunset lakes 2\n" + placedAtStart + "/42");
    GirdItem* item = TrayLeftToRight().front();
    LiftTo(item, Board(Home(item)));
    ASSERT_EQ(item->status(), GirdStatus::GS_Over);
    // The header gets a frame to pick up the new count before its text is read.
    Step();
    EXPECT_EQ(text->text, "Sunset lakes 2\n" + std::to_string(WithStatus(GirdStatus::GS_Over).size()) + "/42");
}

// Lines are counted from 0 but the fallback number from 1, so index 5 gives "Picture 6" and -1
// gives "Picture 0". A blank line keeps its place in the list and falls back as well, and a
// carriage return is not part of the name.
TEST(BoardHeaderNames, LineOfTheListElseTheNumber) {
    struct Case {
        const char* names;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {"Meadows 1\nMeadows 2\n", 1, "Meadows 2"},
        {"Meadows 1\r\nMeadows 2\r\n", 0, "Meadows 1"},
        {"Meadows 1\n", 5, "Picture 6"},
        {"Meadows 1\n\nMeadows 3", 1, "Picture 2"},
        {"", 0, "Picture 1"},
        {"Meadows 1", -1, "Picture 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoardHeader::PictureName(c.names, c.index), c.name) << c.names;
}

}  // namespace
}  // namespace boardtest
