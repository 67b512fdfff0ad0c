// An autoplayed game against the server binary whose analytics store is ClickHouse: the game's
// records land there and `puzzle-server --dump-logs` reads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "StoreTargets.h"
#include "server/ServerProcess.h"
#include "support/Command.h"

namespace {

// Hands back the output and puts the exit status in `status`, so a failed assertion can print what
// the command said.
std::string RunCommand(const std::string& cmd, int& status) {
    testsupport::CommandRun r = testsupport::RunCommand(cmd);
    status = r.status;
    return r.output;
}

TEST(GameAnalytics, AnAutoplayedGamesRecordsLandInClickHouseAndDumpBack) {
    testsupport::TempDir dir;
    storetest::ScratchStore logs(server::Engine::ClickHouse, dir);
    if (logs.target().empty()) GTEST_SKIP() << logs.skipReason();
    const std::string game = testsupport::BinDir() + "/puzzle";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "the game binary is not built here: " << game;

    testsupport::ServerProcess srv({"--db", dir / "reviews.sqlite3", "--log-db", logs.target()});
    int status = -1;
    // The game's error output is merged into `played`, so the assertion on the status shows it
    // too.
    std::string played = RunCommand(game + " --data-dir '" + (dir / "data") +
                                 "' --headless --fixed-dt 0.0166667 --scene StartScene --autoplay --autoplay-levels 1"
                                 " --wall-limit 120 --server " + srv.url() + " 2>&1",
                             status);
    ASSERT_EQ(status, 0) << played;
    // The game sends its last batch as it ends; the server logs each batch once it answered it.
    EXPECT_GE(srv.CountSoon("POST /logstores/sdklog/track 200", 1), 1) << srv.Output();
    EXPECT_EQ(srv.Stop(), 0);
    // The trailing 5 matches any status from 500 to 599. It is counted after the server has
    // exited, when no further batch can arrive.
    EXPECT_EQ(srv.Count("POST /logstores/sdklog/track 5"), 0) << srv.Output();

    // A new process does the dump, so the records must come from the store and not from the memory
    // of the stopped server.
    std::string dumped = RunCommand(testsupport::BinDir() + "/puzzle-server --log-db '" + logs.target() + "' --dump-logs", status);
    ASSERT_EQ(status, 0) << dumped;
    std::set<std::string> events, devices;
    size_t lines = 0;
    std::istringstream in(dumped);
    for (std::string line; std::getline(in, line); ++lines) {
        // With exceptions turned off, a malformed line gives a discarded value, which is no
        // object, and the assertion then prints that line.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        events.insert(j.value("event", ""));
        // A record without a device id adds an empty string to the set, which the check for ""
        // below would catch.
        devices.insert(j.value("deviceId", ""));
        EXPECT_TRUE(j["record"].is_object()) << line;
    }
    EXPECT_TRUE(events.count("game_start")) << dumped;
    EXPECT_TRUE(events.count("heartbeat")) << dumped;
    EXPECT_EQ(devices.size(), 1u) << "one game, one device";
    EXPECT_FALSE(devices.count("")) << dumped;

    // The same dump narrowed to one event. One record takes one line, so counting line breaks
    // counts records, and having fewer than the full dump shows that the filter took effect.
    std::string starts = RunCommand(testsupport::BinDir() + "/puzzle-server --log-db '" + logs.target() +
                                 "' --dump-logs --event game_start",
                             status);
    EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 1) << starts;
    EXPECT_LT(std::count(starts.begin(), starts.end(), '\n'), static_cast<long>(lines));
}

}  // namespace
