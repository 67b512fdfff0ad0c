// The game binary played by its own scripted pointer, from a clean store to the next picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/GameProcess.h"
#include "support/TestEngine.h"

namespace {

const std::string kBin = std::string(PUZZLE_TEST_BIN_DIR) + "/puzzle";

using testsupport::GameRun;

GameRun Launch(const std::vector<std::string>& args, const std::string& killAfter = "", int killCount = 0) {
    return testsupport::RunGame(args, killAfter, killCount);
}
// A self-played run ends by itself (--autoplay-levels) or on its kill; videos come on the wall
// clock, so the only cap is a wall-clock one.
GameRun Play(std::vector<std::string> args) { return testsupport::RunGameUntil(std::move(args), {}); }
size_t Count(const std::string& text, const std::string& what) { return testsupport::CountOf(text, what); }
std::optional<std::string> Setting(const std::string& json, const std::string& key) {
    return testsupport::SettingOf(json, key);
}

std::string Unquote(const std::string& s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : s; }

std::string Settings(const std::string& dir) { return Launch({"--data-dir", dir, "--print-settings"}).output; }

std::vector<std::string> AutoplayArgs(const std::string& dir) {
    return {"--data-dir", dir, "--headless", "--fixed-dt", "0.0166667", "--scene", "StartScene", "--autoplay"};
}

class E2EGame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kBin)) << "build the puzzle target first: " << kBin; }
    testsupport::TempDir dir;
};

TEST_F(E2EGame, FirstPictureIsPlayedToTheNextBoard) {
    std::vector<std::string> args = AutoplayArgs(dir.path());
    for (const char* a : {"--autoplay-levels", "1", "--utc-start", "2026-01-01T00:00:00Z"}) args.push_back(a);
    const GameRun run = Play(args);
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    EXPECT_NE(run.output.find("autoplay: press hint offer"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("autoplay: press first-help button"), std::string::npos);

    const std::string s = Settings(dir.path());
    EXPECT_EQ(Setting(s, "curLevel"), "1") << s;
    EXPECT_EQ(Setting(s, "Max0"), "100");
    EXPECT_EQ(Setting(s, "CurPow"), "3");  // one point for play, one for next
    EXPECT_EQ(Setting(s, "IsFirst"), "1");
    EXPECT_EQ(Setting(s, "IsSecond"), "1");
    EXPECT_EQ(Setting(s, "tipCount"), "2");  // the hint offer spent one
    // Play was pressed in the first seconds of game time: the next point is due 5 minutes later.
    ASSERT_TRUE(Setting(s, "NextRecoverTime").has_value()) << s;
    EXPECT_EQ(Unquote(*Setting(s, "NextRecoverTime")).rfind("2026-01-01T00:05:0", 0), 0u) << s;

    // The finished picture starts over: its pre-placed pieces and a fresh set of cash cells.
    const std::string image0 = Unquote(Setting(s, "image0").value_or(""));
    ASSERT_EQ(image0.size(), 42u) << s;
    EXPECT_EQ(std::count(image0.begin(), image0.end(), '1'), 20) << image0;
    EXPECT_EQ(std::count(image0.begin(), image0.end(), '2'), 5) << image0;
    EXPECT_EQ(std::count(image0.begin(), image0.end(), '3'), 5) << image0;
}

TEST_F(E2EGame, PiecesFixedBeforeAKillStayHome) {
    std::vector<std::string> args = AutoplayArgs(dir.path());
    for (const char* a : {"--wall-limit", "120"}) args.push_back(a);
    // The third home drop is decided only once the earlier ones were handled and saved.
    const GameRun killed = Launch(args, "autoplay: drop a piece on its home", 3);
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL) << killed.output;

    const std::string before = Unquote(Setting(Settings(dir.path()), "image0").value_or(""));
    ASSERT_EQ(before.size(), 42u);
    EXPECT_GT(std::count(before.begin(), before.end(), '1'), 20) << before;

    // The game boots again on the same store and rebuilds the board from it. No autoplay here:
    // a player carrying on could finish the picture, and finishing regenerates the string.
    const std::vector<std::string> again = {"--data-dir", dir.path(), "--headless", "--fixed-dt", "0.0166667",
                                            "--scene", "GameScene", "--frames", "240"};
    const GameRun restarted = Launch(again);
    ASSERT_TRUE(restarted.exitedWith(0)) << restarted.output;
    EXPECT_EQ(restarted.output.find("has no progress yet"), std::string::npos) << restarted.output;

    // Every piece fixed before the kill is home again; nothing else was placed or regenerated.
    const std::string after = Unquote(Setting(Settings(dir.path()), "image0").value_or(""));
    EXPECT_EQ(after, before);
}

// The player joins pieces on every board: a parked piece gets a tray neighbour dropped beside
// it, and the pair gets another piece.
TEST(E2EAutoplayJoins, EveryBoardGetsAPairAndAPieceAddedToIt) {
    ASSERT_TRUE(std::filesystem::exists(kBin)) << "build the puzzle target first: " << kBin;
    testsupport::TempDir dir;
    const GameRun run = Play({"--data-dir", dir.path(), "--headless", "--fixed-dt", "0.0166667", "--scene", "StartScene",
                              "--autoplay", "--autoplay-levels", "2"});
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    ASSERT_NE(run.output.find("autoplay: 2 picture(s) finished"), std::string::npos) << run.output;

    // One summary per finished board; the joins are counted from the board's groups.
    const std::regex done(R"(autoplay: picture done in \d+ frames \(\d+ s\), \d+ drags, (\d+) joins)");
    int boards = 0;
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), done); it != std::sregex_iterator(); ++it) {
        ++boards;
        EXPECT_GE(std::stoi((*it)[1].str()), 2) << it->str();
    }
    EXPECT_EQ(boards, 2) << run.output;
    EXPECT_GE(Count(run.output, "autoplay: drop a piece beside its neighbour"), 2u) << run.output;
    EXPECT_GE(Count(run.output, "autoplay: drop a piece beside its group"), 2u) << run.output;
    // Joined groups reach home as a whole.
    EXPECT_GE(Count(run.output, "autoplay: take a group home"), 2u) << run.output;
    EXPECT_EQ(run.output.find("autoplay: stuck"), std::string::npos);
}

// Play and four "next"s use up the energy: the fifth "next" opens the energy panel, whose video
// (the house-ads stand-in behind the ad controller) refills it.
TEST(E2EAutoplayEnergy, AWatchedVideoRefillsTheEnergyForTheNextPicture) {
    ASSERT_TRUE(std::filesystem::exists(kBin)) << "build the puzzle target first: " << kBin;
    testsupport::TempDir dir;
    const GameRun run = Play({"--data-dir", dir.path(), "--headless", "--fixed-dt", "0.0166667", "--scene", "StartScene",
                              "--autoplay", "--autoplay-levels", "6"});
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    EXPECT_EQ(Count(run.output, "autoplay: picture done in"), 6u) << run.output;
    EXPECT_GE(Count(run.output, "autoplay: press watch a video for energy"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "autoplay: close the ad"), 1u) << run.output;
    EXPECT_NE(run.output.find("----onRewardedVideoAdPlayClosed----"), std::string::npos);
    const std::string settings = Settings(dir.path());
    EXPECT_EQ(Setting(settings, "curLevel").value_or(""), "6") << settings;
    // Refilled to 5 by the video, then one spent by each of the last two "next"s.
    EXPECT_EQ(Setting(settings, "CurPow").value_or(""), "3") << settings;
}

}  // namespace
