// The game binary played on the cash layer against the reference server: from the loading screen
// through a whole picture, its collect panels, videos and the nine reward boxes. Every booking the
// player was shown is in the stored total once, and the server hears the same total at the next
// start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ServerProcess.h"
#include "support/CashProof.h"
#include "support/GameProcess.h"
#include "support/Command.h"

namespace {

using testsupport::GameRun;
using testsupport::RunGame;

// The total a device reported in its latest "kov_status" record (its stored achievements).
double ReportedTotal(const std::string& dump, const std::string& key) {
    double total = NAN;
    size_t from = 0;
    while (from < dump.size()) {
        size_t to = dump.find('\n', from);
        if (to == std::string::npos) to = dump.size();
        const auto record = nlohmann::json::parse(dump.substr(from, to - from), nullptr, false);
        from = to + 1;
        if (record.is_discarded() || record.value("event", "") != "kov_status") continue;
        const auto value = nlohmann::json::parse(record.value("value", ""), nullptr, false);
        if (value.is_discarded() || !value.contains("archieves")) continue;
        const auto archieves = nlohmann::json::parse(value["archieves"].get<std::string>(), nullptr, false);
        if (!archieves.is_discarded() && archieves.contains(key)) total = std::stod(archieves[key].get<std::string>());
    }
    return total;
}

GameRun DumpLogs(const std::string& db) {
    // The server binary's own dump: run it like the game, from the same folder.
    testsupport::GameRun r;
    const std::string cmd = testsupport::BinDir() + "/puzzle-server --db '" + db + "' --dump-logs --event kov_status";
    const testsupport::CommandRun run = testsupport::RunCommand(cmd);
    r.status = run.status;
    r.output = run.output;
    return r;
}

TEST(E2ECash, APictureOnTheCashLayerBooksWhatThePlayerWasShownOnce) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    testsupport::TempDir data, db;
    const std::string dbFile = db / "server.sqlite3";
    testsupport::ServerProcess server({"--db", dbFile});

    // The run ends after its picture (--autoplay-levels); the wall cap only stops a run gone wrong.
    const GameRun run = testsupport::RunGameUntil({"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667",
                                                   "--server", server.url(), "--autoplay", "--autoplay-levels", "1"},
                                                  {});
    ASSERT_TRUE(run.exitedWith(0)) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_TRUE(run.has("PPLoadingPanel: the cash layer is open"));
    // The board's PayPal cells: the first reward of the device, then the everyday one.
    ASSERT_TRUE(run.has("event FreePP offers coin"));
    ASSERT_TRUE(run.has("event PPPuzzle offers coin"));
    EXPECT_LT(run.at("event FreePP offers"), run.at("event PPPuzzle offers"));
    EXPECT_TRUE(run.has("autoplay: press collect"));
    EXPECT_TRUE(run.has("autoplay: press reward box 8")) << "all nine boxes are opened";
    EXPECT_TRUE(run.has("autoplay: press watch a video for keys")) << "a video for three more keys";
    ASSERT_TRUE(run.has("event OpenPP1 offers coin")) << "the final reward of the boxes";
    EXPECT_NE(run.output.find("KovPPAds: booked coin", run.at("event OpenPP1 offers coin")), std::string::npos)
        << "the final reward is collected";
    EXPECT_FALSE(run.has("was booked already")) << "nothing is booked twice";
    EXPECT_FALSE(run.has("[Error]"));

    // Each booking took its own offer, and the stored totals are those bookings, to the cent: a
    // reward credited twice fails either way (a second line has no offer left; a second credit
    // leaves the total off).
    const testsupport::BookingProof proof = testsupport::MatchBookings(run.output);
    ASSERT_GT(proof.bookings, 0);
    for (const std::string& f : proof.faults) ADD_FAILURE() << f;
    const nlohmann::json settings = testsupport::PrintedSettings(data.path());
    std::map<std::string, testsupport::StoredMoney> stored;
    for (const char* c : {"coin", "Amazon"}) {
        const auto total = testsupport::StoredBalance(settings, c);
        ASSERT_TRUE(total) << c << " total unreadable\n" << settings.dump();
        stored[c] = *total;
    }
    for (const std::string& f : testsupport::TotalsFaults({}, stored, proof, {}, false)) ADD_FAILURE() << f;
    const double storedCoin = stored["coin"].amount;

    // The next start reports the stored achievements to the log service: it runs until the
    // server has stored that record.
    const size_t recordsBefore = testsupport::CountOf(DumpLogs(dbFile).output, "\n");
    double reported = NAN;
    const testsupport::RunWhile again = testsupport::RunGameUntilTrue(
        {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667", "--server", server.url()}, [&] {
            const std::string dump = DumpLogs(dbFile).output;
            if (testsupport::CountOf(dump, "\n") <= recordsBefore) return false;
            reported = ReportedTotal(dump, "KOV_cash_amount_coin");
            return !std::isnan(reported);
        });
    ASSERT_TRUE(again.reached) << "no kov_status record reached the server\n" << again.run.output;
    EXPECT_FALSE(again.run.has("[Error]")) << again.run.output;
    EXPECT_NEAR(reported, storedCoin, 0.005) << DumpLogs(dbFile).output.substr(0, 4000);
}

}  // namespace
