// What the logs of a whole game with a cash-out may never hold: the game binary plays two pictures
// and cashes out against the reference server (low-target economy) at the debug log level, into
// a log file and onto stderr. Neither they nor the server's own log show the wire key, the bound
// mail (the payout account), or the device's identifiers in the clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "server/ServerProcess.h"
#include "support/GameProcess.h"

namespace {

using testsupport::GameRun;
using testsupport::RunGame;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The identifiers the device stand-in keeps for the data folder ("name=value" lines).
std::map<std::string, std::string> DeviceIds(const std::string& dataDir) {
    std::map<std::string, std::string> ids;
    std::istringstream in(ReadAll(dataDir + "/vendor_device_ids"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0) ids[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return ids;
}

std::string FirstLineWith(const std::string& text, const std::string& what) {
    const size_t at = Lower(text).find(Lower(what));
    if (at == std::string::npos) return "";
    const size_t from = text.rfind('\n', at);
    const size_t to = text.find('\n', at);
    return text.substr(from == std::string::npos ? 0 : from + 1, to == std::string::npos ? std::string::npos : to - from);
}

TEST(E2ELogSecrets, ADebugLogOfACashOutShowsNoKeyMailAccountOrDeviceId) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    testsupport::TempDir data, store;
    const std::string db = store / "server.sqlite3";
    const std::string logFile = store / "game.log";
    testsupport::ServerProcess server(
        {"--db", db, "--economy", testsupport::SourceDir() + "/server/economy-low-target.json"});
    auto game = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667",
                                         "--wall-limit", "120", "--log-level", "debug", "--log-file", logFile,
                                         "--autoplay", "--server", server.url()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };

    // Two pictures reach the target; the next start prompts, binds the mail and cashes out.
    const GameRun play = RunGame(game({"--autoplay-levels", "2"}));
    ASSERT_TRUE(play.exitedWith(0)) << play.output;
    const GameRun cashOut = RunGame(game({}), "autoplay: press close the review panel", 1);
    ASSERT_TRUE(cashOut.has("accepted as review rv_")) << "no cash-out happened\n" << cashOut.output;

    const std::string fileLog = ReadAll(logFile);
    const std::string all = play.output + "\n" + cashOut.output + "\n" + fileLog + "\n" + server.Output();
    // The level is really debug: HTTP exchanges are in the log, on stderr as in the file.
    ASSERT_TRUE(cashOut.has("http: POST ")) << cashOut.output;
    ASSERT_NE(fileLog.find("http: POST "), std::string::npos);

    std::map<std::string, std::string> secrets = {
        {"wire key", ReadAll(testsupport::SourceDir() + "/assets/StreamingAssets/wire.key")},
        {"mail (the payout account)", "autoplay.player@example.com"},
        {"mail's local part", "autoplay.player"},
    };
    secrets["wire key"].erase(secrets["wire key"].find_last_not_of(" \r\n") + 1);
    const auto ids = DeviceIds(data.path());
    ASSERT_GE(ids.size(), 2u) << "the device ids were never made";
    for (const auto& [name, value] : ids) secrets["device id " + name] = value;
    for (const auto& [name, value] : secrets) {
        ASSERT_GE(value.size(), 8u) << name;
        EXPECT_EQ(FirstLineWith(all, value), "") << "the " << name << " in a log line";
    }
}

}  // namespace
