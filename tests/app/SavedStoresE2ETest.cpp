// The settings stores of released builds (tests/fixtures) opened by today's game: each is brought
// up to the current format and reads back the level, the pictures' progress and the cash keys it
// held; the game plays on from it; a store from a newer game is read and never written.
//
// A step that renames or converts keys updates the expected state below: it is the proof that
// the step reads the old stores right.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::GameRun;
using testsupport::RunGame;

namespace {
namespace saved {

struct SavedStore {
    std::string file;                   // under tests/fixtures
    int format;                         // the format it was saved in
    std::map<std::string, json> state;  // settings it must read back, with their values
};

// Made by main at 75cb311 (one autoplayed picture with the reference server): see tests/fixtures/README.md.
const std::vector<SavedStore>& SavedStores() {
    static const std::vector<SavedStore> stores = {
        {"settings-1.0.0-main.sqlite3", 0,
         {
             {"curLevel", 1},
             {"CurPow", 3},
             {"tipCount", 2},
             {"Max0", 100},
             {"Max1", 47},
             {"image0", "030302221111123111110011111231111100220003"},
             {"image1", "200232031111120111112011111231111130020030"},
             {"image2", ""},
             {"NextRecoverTime", "2027-01-03T09:31:59.3131004Z"},
             {"bgmVolumeKey", 0.8},
             {"KOV_cp_level", 1},
             {"KOV_show_ad_number", 11},
             // The double twins (KOVX_ 72.6197954416275, 9.691416323184967, 62.6197954416275)
             // became whole cents; the float mirrors follow them.
             {"KOV_cash_amount_coin", 72.62},
             {"KOV_cash_amount_Amazon", 9.69},
             {"KOVC_cash_amount_coin", "7262"},
             {"KOVC_cash_amount_Amazon", "969"},
             {"KOVC_rand_cash_amount_coin", "6262"},
             {"KOV_last_date", "2027-01-03"},
         }},
    };
    return stores;
}

std::string Fixture(const std::string& name) { return testsupport::SourceDir() + "/tests/fixtures/" + name; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int FileFormat(const std::string& db) {
    sqlite3* c = nullptr;
    int format = -1;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(c, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            format = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(c);
    return format;
}

// The settings format the game binary writes ("settings format N" of --version).
int GameFormat() {
    const GameRun r = RunGame({"--version"});
    const size_t at = r.at("settings format ");
    return at == std::string::npos ? -1 : std::stoi(r.output.substr(at + 16));
}

// The JSON line of --print-settings (the log goes to the same pipe, one "[Level] ..." per line).
json PrintedSettings(const std::string& dataDir, std::string* output = nullptr) {
    const GameRun r = RunGame({"--data-dir", dataDir, "--print-settings"});
    if (output) *output = r.output;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') return json::parse(line, nullptr, false);
    return json();
}

void ExpectState(const json& printed, const std::map<std::string, json>& state) {
    ASSERT_TRUE(printed.is_object());
    for (const auto& [key, want] : state) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(printed.contains(key)) << "lost";
        if (want.is_number_float()) {
            EXPECT_NEAR(printed[key].get<double>(), want.get<double>(), 1e-5);
        } else {
            EXPECT_EQ(printed[key], want);
        }
    }
}

TEST(E2ESavedStores, EachReleasedStoreIsBroughtUpAndReadsBackItsState) {
    const int current = GameFormat();
    ASSERT_GE(current, 1);
    for (const SavedStore& saved : SavedStores()) {
        SCOPED_TRACE(saved.file);
        testsupport::TempDir data;
        const std::string db = data / "settings.sqlite3";
        fs::copy_file(Fixture(saved.file), db);
        ASSERT_EQ(FileFormat(db), saved.format);
        std::string output;
        const json printed = PrintedSettings(data.path(), &output);
        ExpectState(printed, saved.state);
        std::cout << "  " << saved.file << " -> format " << FileFormat(db) << ": curLevel " << printed.value("curLevel", -1)
                  << ", " << printed.size() << " settings\n";
        EXPECT_EQ(FileFormat(db), current) << output;
        if (saved.format < current) {
            EXPECT_NE(output.find("Settings: updating the store from format " + std::to_string(saved.format)),
                      std::string::npos)
                << output;
        }
        EXPECT_EQ(output.find("[Error]"), std::string::npos) << output;
        // A second start reads the same state and runs no step again.
        const json again = PrintedSettings(data.path(), &output);
        EXPECT_EQ(again, printed);
        EXPECT_EQ(output.find("updating the store"), std::string::npos) << output;
    }
}

TEST(E2ESavedStores, TheGamePlaysOnFromTheNewestReleasedStore) {
    const SavedStore& saved = SavedStores().back();
    testsupport::TempDir data;
    fs::copy_file(Fixture(saved.file), data / "settings.sqlite3");
    const GameRun r = testsupport::RunGameUntil(
        {"--headless", "--autoplay", "--autoplay-levels", "1", "--cash-wait", "1", "--server", "http://127.0.0.1:9",
         "--data-dir", data.path()},
        {{"1 picture(s) finished, next board built"}, 180});
    ASSERT_TRUE(r.exitedWith(0)) << r.output;
    const json printed = PrintedSettings(data.path());
    ASSERT_TRUE(printed.is_object());
    // The picture in progress was finished from where it stood: the level moved on by one.
    EXPECT_EQ(printed["curLevel"], saved.state.at("curLevel").get<int>() + 1);
    EXPECT_EQ(printed["image0"], saved.state.at("image0"));
    EXPECT_EQ(printed["Max0"], 100);
    EXPECT_EQ(printed["Max1"], 100);
    EXPECT_EQ(printed["KOVC_cash_amount_coin"], saved.state.at("KOVC_cash_amount_coin")) << "no cash moved offline";
}

TEST(E2ESavedStores, AStoreFromANewerGameIsOnlyReadAndThePlayerIsTold) {
    const SavedStore& saved = SavedStores().back();
    testsupport::TempDir data;
    const std::string db = data / "settings.sqlite3";
    fs::copy_file(Fixture(saved.file), db);
    {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(c, "PRAGMA user_version = 999", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(c);
    }
    const std::string before = ReadAll(db);
    const GameRun r = testsupport::RunGameUntil(
        {"--headless", "--cash-wait", "1", "--server", "http://127.0.0.1:9", "--data-dir", data.path()},
        {{"Shown to the player: Progress cannot be saved: the saved game is from a newer version of the game"}, 120});
    EXPECT_TRUE(r.exitedWith(0)) << r.output;
    EXPECT_TRUE(r.has("this game knows formats up to")) << r.output;
    EXPECT_EQ(ReadAll(db), before) << "the newer store is left as it was";
    EXPECT_EQ(FileFormat(db), 999);
    const json printed = PrintedSettings(data.path());
    // Never brought up, so no step converted its cash keys: they stand as the older build wrote them.
    std::map<std::string, json> unconverted;
    for (const auto& [key, value] : saved.state)
        if (key.rfind("KOVC_", 0) != 0 && key.rfind("KOV_cash_amount_", 0) != 0) unconverted.emplace(key, value);
    ExpectState(printed, unconverted);
    EXPECT_EQ(printed["KOVX_cash_amount_coin"], "72.6197954416275");
}

}  // namespace saved
}  // namespace
