// The game binary from its first scene, headless at a fixed step on a fresh data folder: the
// loading screen waits for the cash layer and goes on to StartScene, with the reference server on
// loopback, with the server stopped, and without install attribution.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/StandInServer.h"
#include "server/ServerProcess.h"
#include "support/GameProcess.h"

namespace {

using testsupport::GameRun;
using testsupport::RunGame;
using testsupport::RunGameUntil;

const char* kAtStart = "[Scene] GameLoader : StartScene";

class E2ELoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    }
    // No --scene: the game starts where it always does. The runs end on the log lines they need.
    std::vector<std::string> Args(const std::string& dataDir) const {
        return {"--data-dir", dataDir, "--headless", "--fixed-dt", "0.0166667"};
    }
    static std::string DeadUrl() {
        testsupport::StandInServer gone(nullptr);
        std::string url = gone.url();
        gone.Stop();
        return url;
    }
    std::string Settings(const std::string& dataDir) const {
        return RunGame({"--data-dir", dataDir, "--print-settings"}).output;
    }
};

TEST_F(E2ELoading, WithTheServerTheCashLayerOpensAndTheStartSceneFollows) {
    testsupport::TempDir data, db;
    testsupport::ServerProcess server({"--db", db / "server.sqlite3"});
    // The server answers in real time: the run lasts until the start scene is up, however long
    // the answers take on a loaded machine.
    std::vector<std::string> args = Args(data.path());
    args.insert(args.end(), {"--server", server.url()});
    const GameRun run = RunGameUntil(args, {{kAtStart}});
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    ASSERT_TRUE(run.has("PPLoadingPanel: the cash layer is open")) << run.output;
    EXPECT_LT(run.at("PPLoadingPanel: the cash layer is open"), run.at(kAtStart));
    EXPECT_FALSE(run.has("++++OnInitFailed+++"));
    EXPECT_FALSE(run.has("[Error]")) << run.output;

    // The redeem SDK opened against the server: its configuration was saved and its counters kept.
    EXPECT_TRUE(std::filesystem::exists(data / "kov_config.dat"));
    const std::string s = Settings(data.path());
    EXPECT_EQ(testsupport::SettingOf(s, "KOV_open_times"), "1") << s;
    EXPECT_EQ(testsupport::SettingOf(s, "KOV_active_day"), "1") << s;
    ASSERT_TRUE(testsupport::SettingOf(s, "KOV_all_keys").has_value()) << s;
}

TEST_F(E2ELoading, WithTheServerStoppedTheStartSceneFollowsAfterTheThreePasses) {
    testsupport::TempDir data;
    std::vector<std::string> args = Args(data.path());
    args.insert(args.end(), {"--server", DeadUrl()});
    const GameRun run = RunGameUntil(args, {{kAtStart}});
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    ASSERT_TRUE(run.has("++++OnInitFailed+++")) << run.output;
    EXPECT_LT(run.at("++++OnInitFailed+++"), run.at(kAtStart));
    // Three passes ten seconds apart: given up after 20 s of game time, not before.
    EXPECT_GE(testsupport::UntilLogSeenAt(run).gameTime, 20.0) << run.output;
    EXPECT_FALSE(run.has("did not start within")) << "a loading SDK is not cut short";
    EXPECT_FALSE(std::filesystem::exists(data / "kov_config.dat"));
}

TEST_F(E2ELoading, WithoutAttributionTheLoadingScreenWaitsOnlyTheSetTime) {
    const std::string dead = DeadUrl();
    struct Case {
        std::vector<std::string> extra;
        double wait;
        const char* line;
    };
    const Case cases[] = {
        {{}, 10, "did not start within 10 s; going on without it"},
        {{"--cash-wait", "1"}, 1, "did not start within 1 s; going on without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::TempDir data;
        std::vector<std::string> args = Args(data.path());
        args.insert(args.end(), {"--server", dead, "--attribution", "fail=1"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const GameRun run = RunGameUntil(args, {{kAtStart}});
        ASSERT_TRUE(run.exitedWith(0)) << run.output;
        EXPECT_TRUE(run.has(c.line)) << run.output;
        EXPECT_LT(run.at(c.line), run.at(kAtStart));
        // The wait is counted in game time: the set time, and not a pass of the SDK more.
        const double at = testsupport::UntilLogSeenAt(run).gameTime;
        EXPECT_GE(at, c.wait) << run.output;
        EXPECT_LT(at, c.wait + 5) << run.output;
    }
}

// The self-player starts where a player does and finishes a picture, cash layer open or not.
TEST_F(E2ELoading, AutoplayFromTheLoadingScreenFinishesAPicture) {
    testsupport::TempDir db;
    testsupport::ServerProcess server({"--db", db / "server.sqlite3"});
    struct Case {
        const char* name;
        std::string url;
        bool open;
    };
    const Case cases[] = {{"server up", server.url(), true}, {"server stopped", DeadUrl(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir data;
        // The run ends after its picture (--autoplay-levels); loaded machines wait longer for videos.
        std::vector<std::string> args = Args(data.path());
        args.insert(args.end(), {"--server", c.url, "--autoplay", "--autoplay-levels", "1", "--utc-start",
                                 "2026-01-01T00:00:00Z"});
        const GameRun run = RunGameUntil(args, {});
        ASSERT_TRUE(run.exitedWith(0)) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
        EXPECT_EQ(run.has("PPLoadingPanel: the cash layer is open"), c.open);
        EXPECT_TRUE(run.has("autoplay: press next"));
        // Cash cells offer rewards (collect panels) only while the layer is open.
        EXPECT_EQ(run.has("autoplay: reward offered"), c.open);
        EXPECT_EQ(testsupport::SettingOf(Settings(data.path()), "curLevel"), "1");
    }
}

}  // namespace
