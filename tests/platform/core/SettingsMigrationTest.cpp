#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Settings.h"
#include "platform/core/SettingsMigration.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The file as it stands, past the store: its format number and its rows as "kind:value" text.
struct OnDisk {
    int format = -1;
    std::map<std::string, std::string> rows;
};

OnDisk ReadOnDisk(const std::string& db) {
    OnDisk out;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(c, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            out.format = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        if (sqlite3_prepare_v2(c, "SELECT key, kind, value FROM settings", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                out.rows[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] =
                    std::to_string(sqlite3_column_int(q, 1)) + ":" +
                    reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
        sqlite3_finalize(q);
    }
    sqlite3_close(c);
    return out;
}

void Sql(const std::string& db, const std::string& sql) {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(c);
}

// A store as an unnumbered build left it: a balance under an old key, a level, a tampered row.
void WriteOldStore(const std::string& db) {
    Sql(db,
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
        "INSERT INTO settings VALUES('curLevel', 1, 12);"
        "INSERT INTO settings VALUES('OLD_cash_coin', 3, '72.61');"
        "INSERT INTO settings VALUES('OLD_cash_gift', 3, '9.69');"
        "INSERT INTO settings VALUES('weird', 9, 1);");
}

class SettingsMigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = SettingsMigration::currentFormat();
        // Two steps of a layer above: old cash keys get a new prefix, then the coin balance becomes cents.
        SettingsMigration::Register({base + 1, "test: OLD_ keys become NEW_", [](SettingsRows& rows) {
                                         for (const std::string& k : rows.Keys("OLD_"))
                                             rows.Rename(k, "NEW_" + k.substr(4));
                                         return true;
                                     }});
        SettingsMigration::Register({base + 2, "test: the coin balance in cents", [this](SettingsRows& rows) {
                                         if (refuseSecond) return false;
                                         if (auto v = rows.GetString("NEW_cash_coin")) {
                                             rows.SetInt("NEW_cash_coin_cents",
                                                         static_cast<int32_t>(std::stod(*v) * 100 + 0.5));
                                             rows.Delete("NEW_cash_coin");
                                         }
                                         return true;
                                     }});
    }
    void TearDown() override {
        Settings::Close();
        SettingsMigration::SetBeforeCommitHookForTest(nullptr);
        SettingsMigration::UnregisterForTest(base + 2);
        SettingsMigration::UnregisterForTest(base + 1);
    }

    testsupport::TestEngine eng{[] {
        testsupport::TestEngine::Options o;
        o.openSettings = false;
        return o;
    }()};
    std::string dir = eng.dataDir();
    std::string db = dir + "/settings.sqlite3";
    int base = 0;
    bool refuseSecond = false;
};

TEST_F(SettingsMigrationTest, AnOldStoreIsBroughtUpStepByStepAndKeepsWhatNoStepKnows) {
    WriteOldStore(db);
    ASSERT_TRUE(Settings::Open(dir)) << eng.log().dump();
    EXPECT_EQ(Settings::format(), base + 2);
    EXPECT_EQ(Settings::GetInt("curLevel"), 12);
    EXPECT_EQ(Settings::GetInt("NEW_cash_coin_cents"), 7261);
    EXPECT_EQ(Settings::GetString("NEW_cash_gift"), "9.69");
    EXPECT_FALSE(Settings::HasKey("OLD_cash_coin"));
    EXPECT_TRUE(eng.log().contains("updating the store from format 0 to 1"));
    EXPECT_TRUE(eng.log().contains("to " + std::to_string(base + 2) + " (test: the coin balance in cents)"));
    Settings::Close();

    const OnDisk after = ReadOnDisk(db);
    EXPECT_EQ(after.format, base + 2);
    EXPECT_EQ(after.rows.at("NEW_cash_coin_cents"), "1:7261");
    EXPECT_EQ(after.rows.at("weird"), "9:1") << "a row of an unknown kind stays as it was";
    EXPECT_EQ(after.rows.count("OLD_cash_gift"), 0u);

    // At the current format nothing runs again.
    eng.log().clear();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_FALSE(eng.log().contains("updating the store"));
}

TEST_F(SettingsMigrationTest, ANewStoreStartsAtTheCurrentFormatWithoutRunningSteps) {
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::format(), base + 2);
    Settings::SetInt("k", 1);
    Settings::Close();
    EXPECT_EQ(ReadOnDisk(db).format, base + 2);
    EXPECT_FALSE(eng.log().contains("updating the store"));
}

TEST_F(SettingsMigrationTest, AFailedStepRollsItselfBackAndTheStoreIsOnlyRead) {
    WriteOldStore(db);
    refuseSecond = true;
    EXPECT_FALSE(Settings::Open(dir));
    // The first step is committed; the second left nothing behind.
    OnDisk disk = ReadOnDisk(db);
    EXPECT_EQ(disk.format, base + 1);
    EXPECT_EQ(disk.rows.at("NEW_cash_coin"), "3:72.61");
    EXPECT_EQ(disk.rows.count("NEW_cash_coin_cents"), 0u);
    EXPECT_NE(Settings::saveProblem().find("could not be updated"), std::string::npos) << Settings::saveProblem();
    EXPECT_EQ(Settings::GetString("NEW_cash_coin"), "72.61") << "read as it stands";
    Settings::SetInt("curLevel", 13);
    EXPECT_FALSE(Settings::Transaction([] { return true; })) << "no synced commit on a store that is only read";
    Settings::Close();
    EXPECT_EQ(ReadOnDisk(db).rows.at("curLevel"), "1:12");

    // Once the step works the next start finishes the way.
    refuseSecond = false;
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("NEW_cash_coin_cents"), 7261);
    EXPECT_EQ(Settings::format(), base + 2);
}

TEST_F(SettingsMigrationTest, AStoreFromANewerGameIsReadButNeverWritten) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("curLevel", 40);
    Settings::Close();
    Sql(db, "PRAGMA user_version = " + std::to_string(base + 7));
    const OnDisk before = ReadOnDisk(db);

    EXPECT_FALSE(Settings::Open(dir));
    EXPECT_EQ(Settings::format(), base + 7);
    EXPECT_EQ(Settings::GetInt("curLevel"), 40);
    EXPECT_NE(Settings::saveProblem().find("newer version of the game"), std::string::npos);
    EXPECT_TRUE(eng.log().contains("this game knows formats up to " + std::to_string(base + 2))) << eng.log().dump();
    Settings::SetInt("curLevel", 41);
    EXPECT_EQ(Settings::GetInt("curLevel"), 41) << "play goes on from memory";
    EXPECT_FALSE(Settings::Retry());
    EXPECT_FALSE(Settings::Transaction([] {
        Settings::SetInt("cash", 1);
        return true;
    }));
    Settings::Close();
    const OnDisk after = ReadOnDisk(db);
    EXPECT_EQ(after.format, before.format);
    EXPECT_EQ(after.rows, before.rows);
}

TEST_F(SettingsMigrationTest, StepNumbersBelongToOneStep) {
    EXPECT_THROW(SettingsMigration::Register({base + 1, "test: another step", [](SettingsRows&) { return true; }}),
                 std::invalid_argument);
    EXPECT_THROW(SettingsMigration::Register({0, "test: zero", [](SettingsRows&) { return true; }}),
                 std::invalid_argument);
    EXPECT_NO_THROW(
        SettingsMigration::Register({base + 1, "test: OLD_ keys become NEW_", [](SettingsRows&) { return true; }}))
        << "a register call run twice";
    EXPECT_EQ(SettingsMigration::currentFormat(), base + 2);
}

// A child process brings an old store up and dies by SIGKILL just before the commit of step
// `killAt`; the file then holds the form before that step, and the next open finishes the way.
TEST_F(SettingsMigrationTest, AKillInsideAStepLeavesTheFormBeforeItOrAfterIt) {
    for (int killAt : {1, base + 1, base + 2}) {
        SCOPED_TRACE("killed before the commit of step " + std::to_string(killAt));
        fs::remove(db);
        fs::remove(db + "-wal");
        fs::remove(db + "-shm");
        WriteOldStore(db);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsMigration::SetBeforeCommitHookForTest([killAt](int step) {
                if (step == killAt) kill(getpid(), SIGKILL);
            });
            Settings::Open(dir);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const OnDisk disk = ReadOnDisk(db);
        EXPECT_EQ(disk.format, killAt - 1);
        const bool renamed = killAt > base + 1;
        EXPECT_EQ(disk.rows.count("OLD_cash_coin"), renamed ? 0u : 1u);
        EXPECT_EQ(disk.rows.count("NEW_cash_coin"), renamed ? 1u : 0u);
        EXPECT_EQ(disk.rows.count("NEW_cash_coin_cents"), 0u);
        EXPECT_EQ(disk.rows.at("curLevel"), "1:12");

        ASSERT_TRUE(Settings::Open(dir)) << eng.log().dump();
        EXPECT_EQ(Settings::GetInt("NEW_cash_coin_cents"), 7261);
        EXPECT_EQ(Settings::GetString("NEW_cash_gift"), "9.69");
        EXPECT_EQ(Settings::GetInt("curLevel"), 12);
        Settings::Close();
    }
}

// Files of this process cannot grow while alive (a full disk without root; writes fail with EFBIG).
class NoRoomToWrite {
public:
    NoRoomToWrite() {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~NoRoomToWrite() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
};

TEST_F(SettingsMigrationTest, AStoreThatCannotBeWrittenIsBroughtUpInMemoryAndOnDiskOnceItCan) {
    WriteOldStore(db);
    {
        NoRoomToWrite full;
        EXPECT_FALSE(Settings::Open(dir));
        EXPECT_EQ(Settings::GetInt("NEW_cash_coin_cents"), 7261) << eng.log().dump();
        EXPECT_EQ(Settings::GetInt("curLevel"), 12);
        Settings::SetInt("curLevel", 13);
        EXPECT_FALSE(Settings::Retry());
    }
    EXPECT_EQ(ReadOnDisk(db).format, 0);
    ASSERT_TRUE(Settings::Retry()) << eng.log().dump();
    Settings::Close();
    const OnDisk disk = ReadOnDisk(db);
    EXPECT_EQ(disk.format, base + 2);
    EXPECT_EQ(disk.rows.at("curLevel"), "1:13") << "the change made meanwhile wins";
    EXPECT_EQ(disk.rows.at("NEW_cash_coin_cents"), "1:7261");
}

}  // namespace
