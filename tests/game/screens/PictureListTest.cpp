// The picture list: 21 groups of 6 with the best progress of each picture, reduced copies of the
// pictures, and opening a picture behind the shared transition overlay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "../ProgressEdit.h"
#include "ScreensFixture.h"
#include "game/board/GameCtrl.h"
#include "game/board/PieceCutter.h"
#include "game/screens/LoadPress.h"
#include "game/screens/LoadResourTu.h"
#include "game/screens/PictureThumbs.h"
#include "game/screens/PlaySceneCtrl.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/widgets/Text.h"

namespace {

using screenstest::ScreensTest;

// Finds the list's buttons by picture number and reads what they show from fixed child positions.
// In a picture button child 0 is the picture, child 1 the finished mark and child 2 the badge,
// whose own child 0 is its text, so the order of children in the scene matters here.
class PictureListTest : public ScreensTest {
protected:
    static LoadResourTu* List() { return Get<LoadResourTu>("Canvas/Scroll/Viewport/Content"); }
    // Picture button n (group n / 6, position n % 6).
    static engine::GameObject* Button(int n) {
        // Groups are named from 1 but positions count from 0: picture 13 is "Level
        // 3/Images/Picture1", since 13 / 6 = 2 and 13 % 6 = 1. The list scene has to be loaded.
        return List()->gameObject()->FindChild("Level " + std::to_string(n / 6 + 1) + "/Images/Picture" + std::to_string(n % 6));
    }
    static engine::GameObject* Child(engine::GameObject* go, int i) { return go->transform().GetChild(i)->gameObject(); }

    struct Look {
        bool done = false;
        std::string badge;  // empty: no badge
        bool operator==(const Look&) const = default;
    };
    static Look LookOf(int n) {
        engine::GameObject* b = Button(n);
        Look l;
        l.done = Child(b, 1)->activeSelf();
        if (Child(b, 2)->activeSelf()) l.badge = Child(Child(b, 2), 0)->GetComponent<engine::Text>()->text;
        return l;
    }
};

TEST_F(PictureListTest, TwentyOneGroupsOfSixInPictureOrder) {
    Boot("PlayScene");
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(List()->transform().childCount(), 21);
    for (int a = 0; a < 21; ++a) {
        engine::GameObject* group = List()->transform().GetChild(a)->gameObject();
        EXPECT_EQ(group->name(), "Level " + std::to_string(a + 1));
        EXPECT_EQ(group->FindChild("Name")->GetComponent<engine::Text>()->text, "Level " + std::to_string(a + 1));
    }
    // The sprite's name is the picture index, and a tapped button takes its picture from that
    // name.
    for (int n = 0; n < 126; ++n)
        EXPECT_EQ(Child(Button(n), 0)->GetComponent<engine::Image>()->sprite->name(), std::to_string(n));
}

// The badge is the best count of placed pieces out of 42 as a whole percentage, cut off and not
// rounded: 20 of 42 is 47.6 and shows 47%, 41 of 42 is 97.6 and shows 97%. Zero shows no badge. A
// finished picture shows the mark instead, and keeps it while it is being played again.
TEST_F(PictureListTest, BadgesAndMarksFollowTheBestProgress) {
    struct Prep {
        const char* what;
        int picture;
        std::function<void()> play;  // on the prepared store, with curImageIndex = picture
        Look look;
    };
    // PlayCell and DelProgress are given no picture number, so curImageIndex has to be set first
    // to say which picture they change.
    auto open = [](int n) { Data().curImageIndex = n; Data().GenNewData(n); };
    const Prep preps[] = {
        {"opened once: its 20 pre-placed pieces", 0, [&] { open(0); }, {false, "47%"}},
        {"opened once: 14 pre-placed", 6, [&] { open(6); }, {false, "33%"}},
        {"opened once: 10 pre-placed", 13, [&] { open(13); }, {false, "23%"}},
        {"opened once: 6 pre-placed", 23, [&] { open(23); }, {false, "14%"}},
        {"opened with nothing pre-placed", 30, [&] { open(30); }, {}},
        {"41 of 42 placed is truncated", 40, [&] {
             open(40);
             for (int cell = 0; cell < 41; ++cell) PlayCell(Data(), cell);
         }, {false, "97%"}},
        {"finished", 77, [&] { open(77); Data().DelProgress(); }, {true, ""}},
        {"finished and partly replayed", 125, [&] {
             open(125);
             Data().DelProgress();
             for (int cell = 0; cell < 10; ++cell) PlayCell(Data(), cell);
         }, {true, ""}},
    };
    for (const auto& p : preps) p.play();
    ResetGameData();  // the list reads what was stored
    Boot("PlayScene");
    std::map<int, Look> expected;
    for (const auto& p : preps) expected[p.picture] = p.look;
    for (int n = 0; n < 126; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        // Pictures without an entry expect the default look, so progress that ended up on a
        // neighbouring picture fails here too.
        const Look want = expected.count(n) ? expected[n] : Look{};
        EXPECT_EQ(LookOf(n), want) << LookOf(n).badge;
    }
}

// One tap goes through fixed stages: the picture's data is made at once, the overlay fades in, its
// loading visuals appear at full alpha, and the scene change is then pending and takes effect
// within two frames. The energy count is the same at the end as before.
TEST_F(PictureListTest, APictureOpensForFreeBehindTheOverlay) {
    Boot("PlayScene");
    const int pow = Data().CurPow;
    engine::GameObject* overlay = engine::GameObject::FindWithTag(LoadPress::kOverlayTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->persistent());
    EXPECT_FALSE(Child(overlay, 0)->activeSelf());
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag(LoadPress::kOverlayTag).size(), 1u) << "one for all 126 buttons";

    Tap(Button(3));
    EXPECT_EQ(Data().curImageIndex, 3);
    EXPECT_EQ(engine::Settings::GetInt("Max3", -1), 47);
    EXPECT_EQ(std::count(Data().imagesProgress[3].begin(), Data().imagesProgress[3].end(), '1'), 20);
    engine::GameObject* fade = Child(overlay, 0);
    EXPECT_TRUE(fade->activeSelf());
    EXPECT_FALSE(Child(fade, 0)->activeSelf()) << "the loading visuals wait for the fade";

    // Once the fade is complete the visuals come on and the puzzle scene loads.
    ASSERT_TRUE(StepUntil([&] { return Child(fade, 0)->activeSelf(); }, 40));
    EXPECT_TRUE(Child(fade, 1)->activeSelf());
    EXPECT_NEAR(fade->GetComponent<engine::Image>()->color.a, 1.0f, 1e-4f);
    EXPECT_TRUE(engine::SceneManager::HasPendingLoad());
    ASSERT_TRUE(StepUntil([] { return engine::SceneManager::ActiveSceneName() == "GameScene"; }, 2));
    EXPECT_EQ(Data().CurPow, pow);
}

// The shapes' masks are made while the list shows, so the first board cuts with kept masks.
TEST_F(PictureListTest, TheListPreparesThePieceMasksForTheBoards) {
    // The mask cache is shared and outlives a scene, so it is emptied first and again at the end;
    // otherwise the count could be 42 before the list has made any.
    PieceCutter::ForgetMasks();
    Boot("PlayScene");
    // A few shapes a frame, so the list's first frames stay short.
    EXPECT_LT(PieceCutter::CachedMaskCount(), 42u);
    ASSERT_TRUE(StepUntil([] { return PieceCutter::CachedMaskCount() == 42u; }, 120));
    auto* ctrl = Get<PlaySceneCtrl>("Canvas/PlaySceneCtrl");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->pendingMasks(), 0u);
    // The mask kept for one shape, as the board will ask for it.
    engine::GameObject* pieces = engine::Instantiate(PlaySceneCtrl::kPiecesPath);
    ASSERT_NE(pieces, nullptr);
    auto* image = pieces->transform().GetChild(17)->gameObject()->GetComponent<engine::Image>();
    ASSERT_TRUE(image && image->sprite);
    // The shared pointer keeps the texture alive after the pieces are destroyed below, so it can
    // still be used to look up its mask.
    const std::shared_ptr<const engine::Texture> shape = image->sprite->texture();
    engine::GameObject::DestroyImmediate(pieces);
    const auto kept = PieceCutter::CachedMask(shape);

    Tap(Button(0));
    ASSERT_TRUE(StepUntil([] { return engine::SceneManager::ActiveSceneName() == "GameScene"; }, 60));
    engine::GameObject* board = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (board = engine::GameObject::FindWithTag("GameCtrl")) != nullptr; }, 10));
    ASSERT_TRUE(StepUntil([&] { return board->GetComponent<GameCtrl>()->picture() != nullptr; }, 60));
    Step(2);
    EXPECT_EQ(PieceCutter::CachedMask(shape), kept) << "the board's cut made no new mask";
    EXPECT_EQ(PieceCutter::CachedMaskCount(), 42u);
    PieceCutter::ForgetMasks();
}

TEST_F(PictureListTest, TheLastPictureAfterScrollingDown) {
    Boot("PlayScene");
    auto* scroll = Get<engine::ScrollRect>("Canvas/Scroll");
    ASSERT_NE(scroll, nullptr);
    // Position 0 is the bottom of the list. The step after it lets the content move before the tap
    // looks for the button.
    scroll->SetVerticalNormalizedPosition(0);
    Step(1);
    Tap(Button(125));
    EXPECT_EQ(Data().curImageIndex, 125);
    EXPECT_FALSE(Data().imagesProgress[125].empty());
}

TEST_F(PictureListTest, AnOpenedPictureKeepsItsProgress) {
    Data().curImageIndex = 5;
    Data().GenNewData(5);
    // Picture 5 starts with 20 placed pieces, so this one makes 21 of 42, the 50% expected below.
    // Had the tap generated the data again, this piece would be lost.
    PlayCell(Data(), 0);  // cell 0 is not pre-placed
    const std::string before = Data().imagesProgress[5];
    Boot("PlayScene");
    Tap(Button(5));
    EXPECT_EQ(Data().imagesProgress[5], before);
    EXPECT_EQ(LookOf(5).badge, "50%");
}

TEST_F(PictureListTest, AButtonWithoutAPictureNameDoesNothing) {
    Boot("PlayScene");
    List()->FinishPictures();  // else the thumbnail fill-in may put the real picture back first
    auto* image = Child(Button(2), 0)->GetComponent<engine::Image>();
    image->sprite = engine::Sprite::Create(std::make_shared<engine::Texture>(2, 2));
    image->sprite->SetName("sunset");
    Tap(Button(2));
    Step(40);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "PlayScene");
    EXPECT_TRUE(Data().imagesProgress[2].empty());
    EXPECT_TRUE(eng->log().contains("picture name \"sunset\" is not a picture index"));
}

// The list shows every picture at once: buttons draw reduced copies, made once per run.
TEST_F(PictureListTest, ButtonsShowReducedCopiesSharedAcrossVisits) {
    Boot("PlayScene");
    // Makes the remaining copies now instead of over many frames, so the loop below sees no
    // placeholders.
    List()->FinishPictures();
    std::set<const engine::Texture*> textures;
    for (int n = 0; n < 126; ++n) {
        auto* image = Child(Button(n), 0)->GetComponent<engine::Image>();
        const auto& tex = image->sprite->texture();
        EXPECT_LE(tex->width() * tex->height(), 300 * 260) << n;
        EXPECT_EQ(image->sprite->name(), std::to_string(n));
        // Collects addresses. 126 different ones show that no two pictures share a texture, and
        // finding the same addresses on the second visit shows that the copies were reused. The
        // cache holds the textures across the scene change, so an address cannot be taken by a new
        // one.
        textures.insert(tex.get());
    }
    EXPECT_EQ(textures.size(), 126u);
    EXPECT_GE(PictureThumbs::CachedCount(), 126u);

    Boot("StartScene");
    Boot("PlayScene");
    EXPECT_EQ(List()->pendingPictures(), 0u) << "the second visit needs no reading";
    for (int n = 0; n < 126; ++n)
        EXPECT_EQ(textures.count(Child(Button(n), 0)->GetComponent<engine::Image>()->sprite->texture().get()), 1u) << n;
}

TEST_F(PictureListTest, PicturesOnScreenAreMadeFirst) {
    PictureThumbs::Clear();
    // No time to spare: one copy every other frame, so the order shows.
    struct NoBudget {
        double was = LoadResourTu::thumbBudgetSeconds;
        NoBudget() { LoadResourTu::thumbBudgetSeconds = 0; }
        // Puts the static budget back, so later tests get the usual value even when an ASSERT
        // leaves this test early.
        ~NoBudget() { LoadResourTu::thumbBudgetSeconds = was; }
    } noBudget;
    Boot("PlayScene");
    // The placeholder is one pixel wide, so a wider texture means the real copy has arrived.
    auto filled = [](int n) { return Child(Button(n), 0)->GetComponent<engine::Image>()->sprite->texture()->width() > 1; };
    std::set<int> before;
    for (int n = 0; n < 126; ++n)
        if (filled(n)) before.insert(n);
    // 18 is three groups of six. After the scroll to the bottom the counterpart is 126 - 18 = 108,
    // the start of the last three groups.
    for (int n : before) EXPECT_LT(n, 18) << "only the top of the list is on screen at first";
    EXPECT_LE(before.size(), 2u);
    Get<engine::ScrollRect>("Canvas/Scroll")->SetVerticalNormalizedPosition(0);
    Step(2);
    int made = 0;
    for (int n = 0; n < 126; ++n)
        if (!before.count(n) && filled(n)) {
            ++made;
            EXPECT_GE(n, 108) << "picture " << n << " is off screen at the bottom of the list";
        }
    // Without this count the loop above would also pass when no copy was made after the scroll.
    EXPECT_GT(made, 0);
    List()->FinishPictures();
    for (int n = 0; n < 126; ++n) EXPECT_TRUE(filled(n)) << n;
}

// The shipped reduced copy stands in for the picture only when it was made from that picture:
// the same content root, not older than the picture, at least the size asked for, readable.
TEST(PictureThumbsTest, AReducedCopyServesOnlyWhereItMatchesThePicture) {
    namespace fs = std::filesystem;
    // The picture is saved red and its reduced copy blue, so the colour of the thumbnail tells
    // which of the two files it was made from.
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    auto save = [](const std::string& file, int w, int h, engine::Color c) {
        fs::create_directories(fs::path(file).parent_path());
        engine::Texture t(w, h, c);
        ASSERT_TRUE(t.SavePNG(file)) << file;
    };
    struct Case {
        const char* name;
        bool reducedInOtherRoot, reducedOlder, reducedCorrupt;
        int askW, askH;
        engine::Color expected;
    } cases[] = {
        {"a fitting copy beside the picture", false, false, false, 10, 8, blue},
        {"a copy older than the picture", false, true, false, 10, 8, red},
        {"a copy smaller than asked", false, false, false, 30, 20, red},
        {"a copy of another content root", true, false, false, 10, 8, red},
        {"an unreadable copy", false, false, true, 10, 8, red},
    };
    for (const Case& c : cases) {
        testsupport::TempDir front, back;
        const std::string full = front / "Resources/Tu/7.png";
        const std::string reduced = (c.reducedInOtherRoot ? back : front) / "Resources/TuSmall/7.png";
        save(full, 40, 30, red);
        // The second root has a picture and a copy that fit together, but picture 7 is taken from
        // the first root, so that copy must not be used.
        if (c.reducedInOtherRoot) save(back / "Resources/Tu/7.png", 40, 30, red);
        if (c.reducedCorrupt) {
            front.Write("Resources/TuSmall/7.png", "not a picture");
        } else {
            save(reduced, 20, 15, blue);
        }
        const auto t = fs::last_write_time(full);
        // File times are set explicitly, because two files written one after the other may get the
        // same time. The copy is an hour older or one second newer than the picture.
        fs::last_write_time(reduced, c.reducedOlder ? t - std::chrono::hours(1) : t + std::chrono::seconds(1));

        testsupport::TestEngine::Options o;
        o.assetRoots = {front.path(), back.path()};
        testsupport::TestEngine eng(o);
        // The cache could hand back the thumbnail of the previous case for the same picture
        // number, so it is emptied before and after each one.
        PictureThumbs::Clear();
        auto thumb = PictureThumbs::Get(7, c.askW, c.askH);
        ASSERT_NE(thumb, nullptr) << c.name;
        EXPECT_EQ(thumb->width(), c.askW) << c.name;
        EXPECT_EQ(thumb->height(), c.askH) << c.name;
        const engine::Color got = thumb->GetPixel(c.askW / 2, c.askH / 2);
        EXPECT_NEAR(got.r, c.expected.r, 0.01f) << c.name;
        EXPECT_NEAR(got.b, c.expected.b, 0.01f) << c.name;
        EXPECT_EQ(eng.log().contains("cannot decode"), c.reducedCorrupt) << c.name;
        PictureThumbs::Clear();
    }
}

// Shrinking 4 x 2 to 2 x 1 makes each result pixel cover a 2 x 2 block. The left block has red
// values 1, 1, 0, 0 and blue values 0, 0, 1, 1, so both average to 0.5; picking a single source
// pixel would give pure red or pure blue.
TEST(PictureThumbsTest, EachPixelIsTheAverageOfWhatItCovers) {
    engine::Texture src(4, 2);
    // Left 2 x 2 block: two reds and two blues; right block: all white.
    src.SetPixel(0, 0, {1, 0, 0, 1});
    src.SetPixel(1, 1, {1, 0, 0, 1});
    src.SetPixel(1, 0, {0, 0, 1, 1});
    src.SetPixel(0, 1, {0, 0, 1, 1});
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y) src.SetPixel(x, y, {1, 1, 1, 1});
    auto out = PictureThumbs::Downscale(src, 2, 1);
    ASSERT_EQ(out->width(), 2);
    ASSERT_EQ(out->height(), 1);
    const engine::Color left = out->GetPixel(0, 0), right = out->GetPixel(1, 0);
    EXPECT_NEAR(left.r, 0.5f, 0.01f);
    EXPECT_NEAR(left.g, 0.0f, 0.01f);
    EXPECT_NEAR(left.b, 0.5f, 0.01f);
    EXPECT_NEAR(right.g, 1.0f, 0.01f);
    // Growing is a plain copy of the nearest pixels.
    auto up = PictureThumbs::Downscale(src, 8, 4);
    // 7 * 4 / 8 and 3 * 2 / 4, both cut off, give source pixel (3, 1).
    EXPECT_EQ(up->GetPixel(7, 3), src.GetPixel(3, 1));
}

}  // namespace
