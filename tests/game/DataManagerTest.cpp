#include <gtest/gtest.h>

#include <map>

#include "GameDataFixture.h"
#include "ProgressEdit.h"
#include "game/board/BoardModel.h"
#include "game/data/FirstFillIndex.h"

using engine::Settings;

namespace {

class DataManagerTest : public GameDataFixture {};

TEST_F(DataManagerTest, FirstStartWritesEveryDefault) {
    // Creating the instance on an empty store is what writes the defaults, so it has to come
    // before the key checks.
    DataManager& dm = DataManager::Instance();
    // The fallback values "?" and -1 differ from the expected ones, so a missing key cannot pass
    // as a stored default. HasKey is checked as well because a never-opened picture is stored as
    // an empty string.
    for (int i = 0; i < 126; ++i) {
        ASSERT_TRUE(Settings::HasKey("image" + std::to_string(i))) << i;
        EXPECT_EQ(Settings::GetString("image" + std::to_string(i), "?"), "");
        ASSERT_TRUE(Settings::HasKey("Max" + std::to_string(i))) << i;
        EXPECT_EQ(Settings::GetInt("Max" + std::to_string(i), -1), 0);
    }
    EXPECT_FALSE(Settings::HasKey("image126"));
    EXPECT_EQ(Settings::GetInt("curLevel", -1), 0);
    EXPECT_EQ(Settings::GetInt("CurPow", -1), 5);
    // This is the text form of the minimum time, which marks that no recovery is pending; full
    // energy starts in that state.
    EXPECT_EQ(Settings::GetString("NextRecoverTime", "?"), "0001-01-01T00:00:00.0000000Z");
    EXPECT_EQ(Settings::GetInt("IsFirst", -1), 0);
    EXPECT_EQ(Settings::GetInt("IsSecond", -1), 0);
    EXPECT_EQ(Settings::GetInt("tipCount", -1), 3);
    // No default is written for this key because its mere presence means hidden. Writing even a 0
    // here would hide on the next start.
    EXPECT_FALSE(Settings::HasKey("IsHide"));

    EXPECT_EQ(dm.imagesProgress.size(), 126u);
    EXPECT_EQ(dm.maxProgress.size(), 126u);
    EXPECT_EQ(dm.KeyCountList.size(), 126u);
    EXPECT_EQ(dm.CurPow, 5);
    EXPECT_TRUE(dm.NextRecoverTime.IsMin());
    EXPECT_EQ(dm.tipCount, 3);
    EXPECT_FALSE(dm.IsHide);
    EXPECT_EQ(dm.gameStatu, GameStaus::GS_None);
    EXPECT_EQ(dm.curImageIndex, 0);
    EXPECT_EQ(dm.nextPPCount, 3);
    // A picture that was never opened gives an empty list, not 42 zeros.
    EXPECT_EQ(dm.GetImageProgress(0).size(), 0u);
    EXPECT_TRUE(Problems().empty());
}

// Opening a picture: its pattern's pre-placed pieces, then 10 icon cells (12 with a "WoodPP" rule)
// on cells the pattern leaves free, and the share of the pre-placed pieces as the best percentage.
TEST_F(DataManagerTest, OpeningAPictureSeedsItsPatternAndIcons) {
    struct Case {
        int picture;
        std::optional<std::optional<int>> woodRules;  // outer empty = no source installed
        int placed, paypal, amazon, percent;
    };
    const Case cases[] = {
        {0, std::nullopt, 20, 5, 5, 47},
        {0, std::optional<int>(std::nullopt), 20, 5, 5, 47},  // source present, no config loaded
        {0, std::optional<int>(0), 20, 5, 5, 47},
        {0, std::optional<int>(1), 20, 7, 5, 47},
        {5, std::optional<int>(3), 20, 7, 5, 47},
        {6, std::nullopt, 14, 5, 5, 33},
        {11, std::nullopt, 14, 5, 5, 33},
        {12, std::nullopt, 10, 5, 5, 23},
        {17, std::optional<int>(2), 10, 7, 5, 23},
        {18, std::nullopt, 6, 5, 5, 14},
        {23, std::nullopt, 6, 5, 5, 14},
        {24, std::nullopt, 0, 5, 5, 0},
        {30, std::optional<int>(1), 0, 7, 5, 0},
        {125, std::nullopt, 0, 5, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.picture) + " wood " +
                     (c.woodRules && *c.woodRules ? std::to_string(**c.woodRules) : "none"));
        if (c.woodRules) {
            const std::optional<int> rules = *c.woodRules;
            deps.woodRules = [rules] { return rules; };
        } else {
            deps.woodRules = {};
        }
        UseDeps();
        Settings::DeleteAll();
        DataManager& dm = DataManager::Instance();
        dm.curImageIndex = c.picture;
        dm.GenNewData(c.picture);

        const std::string s = dm.imagesProgress[static_cast<size_t>(c.picture)];
        ASSERT_TRUE(BoardModel::CheckProgress(s, 42)) << s;
        EXPECT_EQ(Count(s, '1'), c.placed);
        EXPECT_EQ(Count(s, '2'), c.paypal);
        EXPECT_EQ(Count(s, '3'), c.amazon);
        const std::string_view pattern = FirstFillIndex::GetFillStr(c.picture);
        for (size_t i = 0; i < 42; ++i) {
            // Pre-placed pieces stay; icons only land on free cells.
            EXPECT_EQ(s[i] == '1', pattern[i] == '1') << "cell " << i << " of " << s;
        }
        EXPECT_EQ(Settings::GetString(DataManager::ImageKey(c.picture), "?"), s);
        EXPECT_EQ(dm.KeyCountList[static_cast<size_t>(c.picture)], c.placed);
        EXPECT_EQ(dm.GetKey(), c.placed);
        EXPECT_EQ(dm.GetMaxProgress(c.picture), c.percent);
        EXPECT_EQ(Settings::GetInt(DataManager::MaxKey(c.picture), -1), c.percent);

        std::vector<int32_t> digits = dm.GetImageProgress(c.picture);
        ASSERT_EQ(digits.size(), 42u);
        for (size_t i = 0; i < 42; ++i) EXPECT_EQ(digits[i], s[i] - '0');
    }
}

TEST_F(DataManagerTest, IconCellsAreSpreadOverEveryFreeCell) {
    // Many draws from the real generator: every free cell of picture 0 gets an icon sometimes.
    deps.random = {};
    UseDeps();
    DataManager& dm = DataManager::Instance();
    std::vector<int> hits(42, 0);
    for (int n = 0; n < 400; ++n) {
        const std::string s = dm.GetNewStrInImage();
        ASSERT_EQ(Count(s, '2'), 5);
        ASSERT_EQ(Count(s, '3'), 5);
        for (size_t i = 0; i < 42; ++i) hits[i] += s[i] == '2' || s[i] == '3';
    }
    const std::string_view pattern = FirstFillIndex::type1;
    for (size_t i = 0; i < 42; ++i) {
        if (pattern[i] == '1')
            EXPECT_EQ(hits[i], 0) << i;
        else
            EXPECT_GT(hits[i], 0) << i;
    }
}

TEST_F(DataManagerTest, AnOpenedPictureIsNotRegenerated) {
    DataManager& dm = DataManager::Instance();
    dm.GenNewData(0);
    const std::string first = dm.imagesProgress[0];
    PlayCell(dm, 0);
    const std::string played = dm.imagesProgress[0];
    dm.GenNewData(0);
    EXPECT_EQ(dm.imagesProgress[0], played);
    EXPECT_NE(played, first);
    EXPECT_EQ(played[0], '1');
}

// Single precision, truncated toward zero.
TEST_F(DataManagerTest, PercentageFollowsPlacedPiecesAndNeverDrops) {
    const std::map<int, int> expected = {{1, 2},   {2, 4},   {6, 14},  {10, 23}, {14, 33}, {20, 47},
                                         {21, 50}, {25, 59}, {40, 95}, {41, 97}, {42, 100}};
    DataManager& dm = DataManager::Instance();
    dm.curImageIndex = 30;
    dm.GenNewData(30);
    ASSERT_EQ(dm.GetMaxProgress(30), 0);
    for (int cell = 0; cell < 42; ++cell) {
        PlayCell(dm, cell);
        const int placed = cell + 1;
        EXPECT_EQ(dm.GetKey(), placed);
        EXPECT_EQ(dm.GetCurKey(30), placed);
        if (auto it = expected.find(placed); it != expected.end()) {
            EXPECT_EQ(dm.GetMaxProgress(30), it->second) << placed << " pieces";
            EXPECT_EQ(Settings::GetInt("Max30", -1), it->second) << placed << " pieces";
        }
        EXPECT_EQ(Settings::GetString("image30", "?"), dm.imagesProgress[30]);
    }
    // Turning a placed cell into a PayPal cell lowers the count but not the best percentage.
    PlayCell(dm, 41, '2');
    EXPECT_EQ(dm.imagesProgress[30][41], '2');
    EXPECT_EQ(Settings::GetString("image30", "?")[41], '2');
    dm.UpdateMaxProgress();
    EXPECT_EQ(dm.GetKey(), 41);
    EXPECT_EQ(dm.GetMaxProgress(30), 100);
    EXPECT_EQ(Settings::GetInt("Max30", -1), 100);
}

TEST_F(DataManagerTest, ACashMarkLeavesThePercentage) {
    DataManager& dm = DataManager::Instance();
    dm.curImageIndex = 2;
    dm.GenNewData(2);
    PlayCell(dm, 0);  // 21 placed: 50
    ASSERT_EQ(dm.GetMaxProgress(2), 50);
    const int keys = dm.GetKey();
    PlayCell(dm, 41, '2');
    EXPECT_EQ(dm.imagesProgress[2][41], '2');
    EXPECT_EQ(dm.GetKey(), keys);
    EXPECT_EQ(dm.GetMaxProgress(2), 50);
}

TEST_F(DataManagerTest, FinishingAPictureCountsALevelAndRegeneratesIt) {
    DataManager& dm = DataManager::Instance();
    dm.curImageIndex = 3;
    dm.GenNewData(3);
    for (int cell = 0; cell < 42; ++cell) PlayCell(dm, cell);
    ASSERT_EQ(dm.imagesProgress[3], std::string(42, '1'));
    dm.DelProgress();

    const std::string fresh = dm.imagesProgress[3];
    EXPECT_EQ(Count(fresh, '1'), 20);
    EXPECT_EQ(Count(fresh, '2'), 5);
    EXPECT_EQ(Count(fresh, '3'), 5);
    EXPECT_EQ(Settings::GetString("image3", "?"), fresh);
    EXPECT_EQ(dm.GetKey(), 20);
    EXPECT_EQ(dm.curLevel, 1);
    EXPECT_EQ(Settings::GetInt("curLevel", -1), 1);
    EXPECT_EQ(dm.GetMaxProgress(3), 100);
    EXPECT_EQ(Settings::GetInt("Max3", -1), 100);

    // A replay finishes again and counts again.
    for (int cell = 0; cell < 42; ++cell) PlayCell(dm, cell);
    dm.DelProgress();
    EXPECT_EQ(Settings::GetInt("curLevel", -1), 2);
    EXPECT_EQ(dm.GetMaxProgress(3), 100);
}

TEST_F(DataManagerTest, MovingOnOpensTheNextPictureAndStaysOnTheLast) {
    DataManager& dm = DataManager::Instance();
    dm.curImageIndex = 5;
    dm.GetNextImageName();
    EXPECT_EQ(dm.curImageIndex, 6);
    EXPECT_EQ(Count(dm.imagesProgress[6], '1'), 14);
    EXPECT_EQ(dm.GetMaxProgress(6), 33);

    dm.curImageIndex = 125;
    dm.GenNewData(125);
    for (int cell = 0; cell < 42; ++cell) PlayCell(dm, cell);
    dm.DelProgress();
    const std::string fresh = dm.imagesProgress[125];
    dm.GetNextImageName();
    EXPECT_EQ(dm.curImageIndex, 125);
    EXPECT_EQ(dm.imagesProgress[125], fresh);  // the replay starts from the regenerated string
    EXPECT_EQ(Count(fresh, '1'), 0);
    EXPECT_EQ(dm.GetMaxProgress(125), 100);
}

TEST_F(DataManagerTest, FlagsAndHintsAreStoredAtOnce) {
    DataManager& dm = DataManager::Instance();
    // Assigning the field leaves the store alone; only the setter writes. Code that changes the
    // field directly loses the change on restart.
    dm.tipCount = 9;  // in memory only
    EXPECT_EQ(Settings::GetInt("tipCount", -1), 3);
    dm.SetNewTipCount(2);
    dm.HadHelp();
    dm.HadSecondHelp();
    dm.SetHide();
    dm.gameStatu = GameStaus::GS_Play;
    EXPECT_EQ(Settings::GetInt("tipCount", -1), 2);
    EXPECT_EQ(Settings::GetInt("IsFirst", -1), 1);
    EXPECT_EQ(Settings::GetInt("IsSecond", -1), 1);
    EXPECT_EQ(Settings::GetInt("IsHide", -1), 1);

    DataManager& again = Restart();
    EXPECT_EQ(again.tipCount, 2);
    EXPECT_EQ(again.IsFirst, 1);
    EXPECT_EQ(again.IsSecond, 1);
    EXPECT_TRUE(again.IsHide);
    // The game state is not stored, so GS_Play from before the restart is gone.
    EXPECT_EQ(again.gameStatu, GameStaus::GS_None);
}

TEST_F(DataManagerTest, IsHideFollowsPresenceAlone) {
    // Stored before the first Instance call, because the flag is read while loading. The value 0
    // still means hidden.
    Settings::SetInt("IsHide", 0);
    EXPECT_TRUE(DataManager::Instance().IsHide);
}

TEST_F(DataManagerTest, RestartReadsBackEverythingWritten) {
    deps.woodRules = [] { return std::optional<int>(1); };
    UseDeps();
    DataManager& dm = DataManager::Instance();
    for (int picture : {0, 7, 40}) {
        dm.curImageIndex = picture;
        dm.GenNewData(picture);
        for (int cell = 0; cell < 42; cell += 5) PlayCell(dm, cell);
    }
    PlayCell(dm, 2, '2');
    dm.curImageIndex = 7;
    for (int cell = 0; cell < 42; ++cell) PlayCell(dm, cell);
    dm.DelProgress();
    dm.SetNewTipCount(7);
    dm.HadHelp();
    ASSERT_TRUE(dm.UsePow());
    ASSERT_TRUE(dm.UsePow());
    Advance(std::chrono::seconds(42));

    const auto images = dm.imagesProgress;
    const auto maxes = dm.maxProgress;
    const auto keys = dm.KeyCountList;
    const auto recover = dm.NextRecoverTime;
    const int pow = dm.CurPow, level = dm.curLevel, tips = dm.tipCount;

    DataManager& again = Restart();
    EXPECT_EQ(again.imagesProgress, images);
    EXPECT_EQ(again.maxProgress, maxes);
    EXPECT_EQ(again.KeyCountList, keys);
    EXPECT_EQ(again.NextRecoverTime, recover);
    EXPECT_EQ(again.CurPow, pow);
    EXPECT_EQ(again.curLevel, level);
    EXPECT_EQ(again.tipCount, tips);
    EXPECT_EQ(again.IsFirst, 1);
    EXPECT_EQ(again.IsSecond, 0);
    EXPECT_TRUE(Problems().empty());
}

TEST_F(DataManagerTest, TamperedProgressCountsAsNeverOpened) {
    // Three cells are '1': the first, the sixth and the last. That is the key count expected after
    // loading.
    const std::string valid = "102301000000000000000000000000000000000331";
    // Entries 2 to 5 have the right length of 42 and fail on a character alone. In entry 5 the
    // literal is split so that the NUL and the following 1 are not read as one octal escape, and
    // the explicit length 3 keeps the text after the NUL: 3 + 39 = 42.
    const std::map<int, std::string> stored = {
        {0, std::string(41, '0')},                      // one short
        {1, std::string(43, '0')},                      // one long
        {2, std::string(41, '0') + "4"},                // digit outside the alphabet
        {3, "a" + std::string(41, '1')},                // letter
        {4, std::string(20, '0') + " " + std::string(21, '0')},
        {5, std::string("1\0" "1", 3) + std::string(39, '1')},  // embedded NUL
        {6, valid},
    };
    for (const auto& [i, s] : stored) Settings::SetString(DataManager::ImageKey(i), s);
    // Reading this key as a string must also end as never opened, without stopping the load.
    Settings::SetInt("image7", 5);  // another kind of value under the key
    Settings::SetInt("Max6", 130);
    Settings::SetInt("Max8", -4);

    DataManager& dm = DataManager::Instance();
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dm.imagesProgress[static_cast<size_t>(i)], "");
        EXPECT_EQ(dm.KeyCountList[static_cast<size_t>(i)], 0);
        EXPECT_TRUE(dm.GetImageProgress(i).empty());
        // Kept as it was until the picture is opened again.
        EXPECT_EQ(Settings::GetString(DataManager::ImageKey(i), "?"), stored.at(i));
    }
    // The valid string sits among the damaged ones, showing that each picture is judged on its
    // own.
    EXPECT_EQ(dm.imagesProgress[6], valid);
    EXPECT_EQ(dm.KeyCountList[6], 3);
    EXPECT_EQ(dm.imagesProgress[7], "");
    EXPECT_EQ(dm.GetMaxProgress(6), 100);
    EXPECT_EQ(dm.GetMaxProgress(8), 0);
    // Six rejected strings and two percentages outside 0 to 100 account for eight. The loop then
    // checks that lines name the key they are about.
    EXPECT_GE(Problems().size(), 8u);
    for (const char* key : {"image0", "image5", "Max6", "Max8"}) {
        bool named = false;
        for (const auto& line : Problems()) named |= line.find(key) != std::string::npos;
        EXPECT_TRUE(named) << key;
    }

    // Opening a tampered picture starts it afresh.
    dm.curImageIndex = 2;
    // Opening builds a new string because the rejected one was loaded as empty, and only now is
    // the damaged text in the store overwritten.
    dm.GenNewData(2);
    EXPECT_EQ(Count(dm.imagesProgress[2], '1'), 20);
    EXPECT_EQ(Settings::GetString("image2", "?"), dm.imagesProgress[2]);
}

TEST_F(DataManagerTest, StoredCountsOutsideTheirRangeAreReadAtTheNearestBound) {
    struct Case {
        const char* key;
        int32_t stored;
        int32_t expected;
        bool warned;
    };
    // Counts go to the nearest end of their range, but flags do not: -7 becomes 1, not 0, since
    // any value other than zero means set. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int before the minus sign is applied.
    const Case cases[] = {
        {"curLevel", 2147483647, DataManager::kMaxLevel, true},
        {"curLevel", -2147483647 - 1, 0, true},
        {"curLevel", 37, 37, false},
        {"tipCount", 2147483647, DataManager::kMaxTips, true},
        {"tipCount", -3, 0, true},
        {"tipCount", 0, 0, false},
        {"IsFirst", -7, 1, true},  // any set flag stays set
        {"IsFirst", 1, 1, false},
        {"IsSecond", 2147483647, 1, true},
        {"IsSecond", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        Settings::SetInt(c.key, c.stored);
        // Cleared before the reload, so a warning about the same key from an earlier row cannot
        // count for this one.
        ClearLog();
        DataManager& dm = Restart();
        const std::map<std::string, int32_t> read = {
            {"curLevel", dm.curLevel}, {"tipCount", dm.tipCount}, {"IsFirst", dm.IsFirst}, {"IsSecond", dm.IsSecond}};
        EXPECT_EQ(read.at(c.key), c.expected);
        bool named = false;
        for (const auto& line : Problems()) named |= line.find(c.key) != std::string::npos;
        // Compared in both directions: a corrected value must be named in the log, and a value in
        // range must not be.
        EXPECT_EQ(named, c.warned);
    }
}

TEST_F(DataManagerTest, FinishingAPictureAtTheHighestStoredLevelDoesNotWrap) {
    Settings::SetInt("curLevel", 2147483647);
    DataManager& dm = Restart();
    dm.curImageIndex = 0;
    dm.GenNewData(0);
    for (int round = 0; round < 2; ++round) {
        for (int cell = 0; cell < 42; ++cell) PlayCell(dm, cell);
        dm.DelProgress();
        EXPECT_EQ(dm.curLevel, DataManager::kMaxLevel);
        EXPECT_EQ(Settings::GetInt("curLevel", -1), DataManager::kMaxLevel);
    }
    // Hints handed out past the bound stay at it too.
    dm.SetNewTipCount(2147483647);
    EXPECT_EQ(Settings::GetInt("tipCount", -1), DataManager::kMaxTips);
}

TEST_F(DataManagerTest, OutOfRangeIndicesAreRefusedWithALogLine) {
    DataManager& dm = DataManager::Instance();
    dm.curImageIndex = 0;
    dm.GenNewData(0);
    const std::string s = dm.imagesProgress[0];
    // Strings the board could not read back are refused; the stored one stays.
    for (const std::string& bad : {std::string(), std::string(41, '1'), std::string(43, '0'),
                                   s.substr(0, 41) + "4", s.substr(0, 20) + "x" + s.substr(21)})
        EXPECT_FALSE(dm.SaveProgress(bad)) << bad;
    EXPECT_EQ(dm.imagesProgress[0], s);
    EXPECT_EQ(Settings::GetString("image0", "?"), s);
    dm.GenNewData(126);
    dm.GenNewData(-1);
    EXPECT_TRUE(dm.GetImageProgress(126).empty());
    EXPECT_EQ(dm.GetMaxProgress(-1), 0);
    EXPECT_EQ(dm.GetCurKey(500), 0);
    dm.curImageIndex = 126;
    EXPECT_EQ(dm.GetKey(), 0);
    dm.DelProgress();
    dm.UpdateMaxProgress();
    EXPECT_EQ(dm.curLevel, 0);
    EXPECT_EQ(dm.imagesProgress[0], s);
    EXPECT_EQ(Settings::GetString("image0", "?"), s);
    EXPECT_GE(Problems().size(), 10u);
}

}  // namespace

namespace {

// The dependencies belong to the instance built with them: another instance, and the shared one,
// keep their own.
TEST_F(DataManagerTest, AnInstanceWorksWithTheDependenciesItWasBuiltWith) {
    int draws = 0, changes = 0;
    DataManager own({.woodRules = [] { return std::optional<int>(1); },
                     .random = [&draws](int lo, int) { ++draws; return lo; },
                     .powChanged = [&changes] { ++changes; }});
    own.curImageIndex = 30;
    const std::string s = own.GetNewStrInImage();
    EXPECT_EQ(Count(s, '2'), 7);
    EXPECT_EQ(Count(s, '3'), 5);
    EXPECT_EQ(draws, 12);
    ASSERT_TRUE(own.UsePow());
    EXPECT_EQ(changes, 1);

    DataManager& shared = DataManager::Instance();
    shared.curImageIndex = 30;
    EXPECT_EQ(Count(shared.GetNewStrInImage(), '2'), 5);
    ASSERT_TRUE(shared.UsePow());
    EXPECT_EQ(draws, 12);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(powEvents, 1);
}

}  // namespace
