/*
 * Drives the static Settings key-value store against a SQLite file in the test engine's data
 * folder. The usual path is Open, Set, Close, Open again, because closing drops the in-memory
 * values and whatever is read afterwards must have come from the file. Some tests go round the
 * store with their own SQLite connection, to plant rows, hold a lock or see what is really
 * committed, and others read the engine log for what was reported. Failures are provoked with a
 * killed child process, a file size limit, damaged files and a second writer. Settings is shared
 * by the whole process, so the order of Open, Close and the limit's scope matters in each test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/SyncCountingVfs.h"
#include "support/TestEngine.h"
#include "platform/core/Application.h"
#include "platform/core/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The engine is built with its settings store closed, so a test can put files in place before the
// first Open, or never open the store at all.
class SettingsTest : public ::testing::Test {
protected:
    testsupport::TestEngine eng{[] {
        testsupport::TestEngine::Options o;
        o.openSettings = false;
        return o;
    }()};
    // Members are initialised in the order they are declared: `eng` must come before `dir`, and
    // `dir` before `db`, since each is built from the one above it.
    std::string dir = eng.dataDir();
    std::string db = dir + "/settings.sqlite3";
};

TEST_F(SettingsTest, ValuesOfEachKindSurviveAReopen) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("curLevel", 7);
    Settings::SetInt("min", std::numeric_limits<int32_t>::min());
    Settings::SetFloat("bgmVolumeKey", 0.8f);
    Settings::SetString("NextRecoverTime", "2024-01-01 08:30:00.1234567");
    // Spelled as raw UTF-8 bytes, one two-byte and one three-byte character, so the test does not
    // depend on the encoding of the source file.
    Settings::SetString("utf8", "caf\xC3\xA9 \xE7\xBA\xA2");
    Settings::SetString("empty", "");
    Settings::SetInt("gone", 1);
    Settings::DeleteKey("gone");
    Settings::Close();
    EXPECT_FALSE(Settings::HasKey("curLevel")) << "closing drops the values from memory";

    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("curLevel"), 7);
    EXPECT_EQ(Settings::GetInt("min"), std::numeric_limits<int32_t>::min());
    // Exact comparison is right here: a float widened to a double and narrowed again loses
    // nothing.
    EXPECT_EQ(Settings::GetFloat("bgmVolumeKey"), 0.8f);
    EXPECT_EQ(Settings::GetString("NextRecoverTime"), "2024-01-01 08:30:00.1234567");
    EXPECT_EQ(Settings::GetString("utf8"), "caf\xC3\xA9 \xE7\xBA\xA2");
    // HasKey tells a stored empty string from a missing key, which a read with an empty default
    // could not.
    EXPECT_TRUE(Settings::HasKey("empty"));
    EXPECT_FALSE(Settings::HasKey("gone"));
    // Reopening after DeleteAll shows that the rows left the file too, not just the memory.
    Settings::DeleteAll();
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_TRUE(Settings::All().empty());
}

TEST_F(SettingsTest, AKeyHoldsOneKindAndOtherKindsReadAsTheDefault) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("k", 5);
    // The defaults differ from the stored 5, so a silent conversion to 5.0 or "5" would be
    // noticed.
    EXPECT_EQ(Settings::GetFloat("k", -1.5f), -1.5f);
    EXPECT_EQ(Settings::GetString("k", "def"), "def");
    Settings::SetString("k", "text");
    EXPECT_EQ(Settings::GetInt("k", 9), 9) << "the last Set decides the kind";
    EXPECT_EQ(Settings::GetString("k"), "text");
    EXPECT_EQ(Settings::GetInt("absent", 3), 3);
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetString("k"), "text");
    // One entry after the reopen means the change of kind replaced the stored value instead of
    // adding a second one under the same key.
    auto all = Settings::All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, Settings::Kind::String);
}

TEST_F(SettingsTest, AllAsJsonPrintsNumbersThatReadBackExactly) {
    // Covers values with no exact binary form (0.8, 0.1), a whole number, negative zero, the
    // largest finite float and the smallest normal one.
    const float floats[] = {0.8f, 0.1f, 1.0f, -0.0f, 1e-30f, 3.4028235e38f, 1.17549435e-38f, 123456.789f, 0.16470589f};
    ASSERT_TRUE(Settings::Open(dir));
    for (size_t i = 0; i < std::size(floats); ++i) Settings::SetFloat("f" + std::to_string(i), floats[i]);
    Settings::SetInt("i", -42);
    Settings::SetString("s", "quote \" backslash \\ newline \n");
    Settings::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    std::string text = Settings::AllAsJson();
    auto j = nlohmann::json::parse(text);
    for (size_t i = 0; i < std::size(floats); ++i) {
        const auto& v = j["f" + std::to_string(i)];
        // A whole number such as 1.0f must be printed as 1.0; a bare 1 would parse as an integer
        // and fail here.
        ASSERT_TRUE(v.is_number_float()) << text;
        EXPECT_EQ(v.get<float>(), floats[i]) << text;
    }
    EXPECT_TRUE(j["i"].is_number_integer());
    EXPECT_EQ(j["i"].get<int>(), -42);
    EXPECT_EQ(j["s"].get<std::string>(), "quote \" backslash \\ newline \n");
    // JSON has no number for NaN, so it is written as null and the document still parses.
    EXPECT_TRUE(j["nan"].is_null());
    // The comma is part of the search, so a longer form such as 0.800000011920929 does not match.
    // It is there because further keys sort after f0.
    EXPECT_NE(text.find("\"f0\":0.8,"), std::string::npos) << "shortest form: " << text;
    EXPECT_NE(text.find("\"f2\":1.0,"), std::string::npos) << text;
    EXPECT_LT(text.find("\"f0\""), text.find("\"i\"")) << "sorted by key";
}

TEST_F(SettingsTest, ValuesSetBeforeOpenAreWrittenWhenItOpens) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("old", 1);
    Settings::SetInt("both", 1);
    Settings::Close();
    // On the next Open the file still holds both=1. The value set while closed wins, giving 2,
    // while "old", untouched in memory, is loaded from the file as 1.
    Settings::SetInt("both", 2);  // closed: memory only
    Settings::SetString("early", "yes");
    EXPECT_EQ(Settings::GetInt("both"), 2);
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("old"), 1);
    EXPECT_EQ(Settings::GetInt("both"), 2);
    // The second reopen separates merged from written: the values set while closed are now read
    // back from the file itself.
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetString("early"), "yes");
    EXPECT_EQ(Settings::GetInt("both"), 2);
}

TEST_F(SettingsTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string garbage = "this is not a database, but somebody's data all the same\n";
    {
        // The stream is a temporary, so it is flushed and closed before Open looks at the file.
        // The content is longer than SQLite's 100-byte header but does not start with its
        // signature, so it is refused as a database.
        std::ofstream(db, std::ios::binary) << garbage << std::string(5000, 'x');
    }
    ASSERT_TRUE(Settings::Open(dir));
    // The suffix is the time in Unix seconds; 1704067200 is 2024-01-01 00:00:00 UTC.
    std::string aside = db + ".corrupt-1704067200";  // the fake clock's time
    ASSERT_TRUE(fs::exists(aside)) << eng.log().dump();
    std::string kept;
    ASSERT_TRUE(ReadFile(aside, kept));
    // rfind with position 0 can match only at the very start, so this is a prefix test: 0 if the
    // text begins with the garbage, npos otherwise.
    EXPECT_EQ(kept.rfind(garbage, 0), 0u) << "nothing is lost";
    EXPECT_TRUE(eng.log().contains("Settings: cannot open " + db));
    EXPECT_TRUE(eng.log().contains("was moved aside to " + aside));
    EXPECT_TRUE(Settings::All().empty());
    // Writing and reopening shows that a working store now stands at the original path.
    Settings::SetInt("fresh", 1);
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("fresh"), 1);
}

TEST_F(SettingsTest, TamperedRowsAreSkippedAndLeftInPlace) {
    // This first Open also creates the settings table that the raw inserts below rely on.
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("good", 3);
    Settings::Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // Each row breaks a different rule: a kind the store does not know, text under the integer
    // kind 1, and 99999999999, which is above the int32 maximum of 2147483647.
    ASSERT_EQ(sqlite3_exec(raw,
                           "INSERT INTO settings VALUES('weird', 9, 1);"
                           "INSERT INTO settings VALUES('textInt', 1, 'abc');"
                           "INSERT INTO settings VALUES('huge', 1, 99999999999);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("good"), 3);
    EXPECT_FALSE(Settings::HasKey("weird"));
    EXPECT_FALSE(Settings::HasKey("textInt"));
    EXPECT_FALSE(Settings::HasKey("huge"));
    // One warning for each of the three bad rows; the good row adds none.
    EXPECT_EQ(eng.log().count("Settings: \"", LogLevel::Warning), 3) << eng.log().dump();
    Settings::Close();
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, "SELECT count(*) FROM settings", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // Counts in the file, not in memory: the good row plus the three skipped ones make 4, so
    // loading did not delete what it could not use.
    EXPECT_EQ(sqlite3_column_int(q, 0), 4);
    sqlite3_finalize(q);
    sqlite3_close(raw);
}

TEST_F(SettingsTest, UsesWalAndWritesFromManyThreads) {
    ASSERT_TRUE(Settings::Open(dir));
    std::vector<std::thread> threads;
    // `t` is captured by value because the loop goes on changing it. It is part of the key, so
    // threads never write the same key and each read must return that thread's own value.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                Settings::SetInt(key, i);
                EXPECT_EQ(Settings::GetInt(key, -1), i);
            }
        });
    for (auto& th : threads) th.join();
    // Has to be checked while the store is open, since SQLite removes the -wal file when the last
    // connection closes cleanly.
    EXPECT_TRUE(fs::exists(db + "-wal"));
    Settings::Save();
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    // 4 threads times 100 keys, t0_0 to t3_99, with none lost or merged.
    EXPECT_EQ(Settings::All().size(), 400u);
    EXPECT_EQ(Settings::GetInt("t3_99"), 99);
}

TEST_F(SettingsTest, AnUnusableFolderKeepsValuesInMemory) {
    // A path that names a regular file cannot serve as a folder, whatever rights the test runs
    // with, so Open fails even for root.
    std::string file = dir + "/plain-file";
    { std::ofstream(file) << "x"; }
    EXPECT_FALSE(Settings::Open(file));
    EXPECT_FALSE(Settings::isOpen());
    EXPECT_TRUE(eng.log().contains("keeping values in memory only"));
    Settings::SetInt("k", 1);
    EXPECT_EQ(Settings::GetInt("k"), 1);
}

// Reads one line from `fd`; a child that dies early closes the pipe and ends the read.
std::string ReadLine(int fd) {
    // Reads byte by byte so that nothing after the newline is taken from the pipe. If the other
    // end closes before writing, the result is an empty string, which fails the caller's
    // comparison.
    std::string out;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') out.push_back(c);
    return out;
}

// Covers the death of the process, not a power cut: data handed to the kernel outlives SIGKILL.
// The sync to disk is checked in ATransactionIsSyncedToDiskBeforeItReturns.
TEST_F(SettingsTest, AValueSetReturnsDurableWhenTheProcessIsKilled) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(toParent[0]);
        // A failed expectation in the child would not reach the parent's test result, so the
        // outcome of Open travels through the pipe as text.
        bool ok = Settings::Open(dir);
        Settings::SetInt("k", 42);
        const char* msg = ok ? "set\n" : "open failed\n";
        if (::write(toParent[1], msg, std::strlen(msg)) < 0) _exit(2);
        // pause returns after a handled signal, hence the loop. The child must never reach Close
        // or a destructor, which could write the value late and hide a failure.
        for (;;) pause();  // killed here, with the store still open
    }
    ::close(toParent[1]);
    // The parent has closed its own copy of the write end; otherwise a child that died early would
    // leave this read waiting forever. "set" arrives after SetInt has returned, so from here on
    // the value must survive.
    EXPECT_EQ(ReadLine(toParent[0]), "set");
    ::close(toParent[0]);
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // Confirms that the writer died from the signal and did not leave by an exit of its own.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // A fresh process opens the store, as a restarted game would.
    int fromReader[2];
    ASSERT_EQ(pipe(fromReader), 0);
    // The parent has not opened the store, so the forked reader inherits no copy of "k". A 42 can
    // come only from the file, and a lost value would show as -1.
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        ::close(fromReader[0]);
        Settings::Open(dir);
        std::string line = std::to_string(Settings::GetInt("k", -1)) + "\n";
        if (::write(fromReader[1], line.data(), line.size()) < 0) _exit(2);
        // _exit skips the exit handlers and static destructors inherited from the test process.
        _exit(0);
    }
    ::close(fromReader[1]);
    EXPECT_EQ(ReadLine(fromReader[0]), "42");
    ::close(fromReader[0]);
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}


// Reads one int straight from the file, past the store's own memory.
std::optional<int64_t> IntOnDisk(const std::string& db, const std::string& key) {
    // A separate read-only connection sees committed data alone, so a value still inside an open
    // transaction would not show. A missing key or a failed open gives nullopt, which never equals
    // an expected number.
    sqlite3* c = nullptr;
    std::optional<int64_t> out;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        // Finalizing a null statement is a harmless no-op, so a failed prepare needs no branch of
        // its own. The handle is closed even after a failed open, because SQLite usually allocates
        // one all the same.
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    return out;
}

TEST_F(SettingsTest, ATransactionStoresAllOfItsWritesOrNone) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("balance", 100);
    Settings::SetString("pending", "p1");

    // Committed: every write is in the file when the call returns.
    EXPECT_TRUE(Settings::Transaction([] {
        Settings::SetInt("balance", 40);
        Settings::DeleteKey("pending");
        Settings::SetString("ids", ",r1");
        return true;
    }));
    EXPECT_EQ(IntOnDisk(db, "balance"), 40);
    EXPECT_FALSE(Settings::HasKey("pending"));

    struct Case {
        const char* name;
        std::function<bool()> writes;
        // True if the exception from `writes` must pass through Transaction to its caller, after
        // the rollback.
        bool throws;
    };
    const Case cases[] = {
        {"refused", [] {
             // Changes two existing keys and adds a new one, so the rollback has to restore old
             // values and also remove a key that did not exist.
             Settings::SetInt("balance", 1);
             Settings::SetString("ids", ",r1,r2");
             Settings::SetString("fresh", "x");
             return false;
         }, false},
        {"thrown", []() -> bool {
             Settings::SetInt("balance", 2);
             // A delete must be undone as well: "ids" has to be back as ",r1".
             Settings::DeleteKey("ids");
             throw std::runtime_error("stop");
         }, true},
        {"inner refusal", [] {
             // A refused inner transaction dooms the outer one. The outer writes 3 and returns
             // true, yet the call gives false and the balance is still 40.
             Settings::SetInt("balance", 3);
             Settings::Transaction([] {
                 Settings::SetString("fresh", "y");
                 return false;
             });
             return true;
         }, false},
    };
    // The cases share one store and expect the same state after each, so anything left by one case
    // also fails the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throws) {
            EXPECT_THROW(Settings::Transaction(c.writes), std::runtime_error);
        } else {
            EXPECT_FALSE(Settings::Transaction(c.writes));
        }
        EXPECT_EQ(Settings::GetInt("balance"), 40);
        EXPECT_EQ(Settings::GetString("ids"), ",r1");
        EXPECT_FALSE(Settings::HasKey("fresh"));
        // Memory and file are checked separately, since a rollback could restore one and miss the
        // other.
        EXPECT_EQ(IntOnDisk(db, "balance"), 40);
    }
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("balance"), 40);
    EXPECT_EQ(Settings::GetString("ids"), ",r1");
    EXPECT_FALSE(Settings::HasKey("pending"));
    EXPECT_FALSE(Settings::HasKey("fresh"));
    // The store goes on taking single writes after the rollbacks.
    Settings::SetInt("after", 5);
    EXPECT_EQ(IntOnDisk(db, "after"), 5);
}

TEST_F(SettingsTest, ATransactionIsSyncedToDiskBeforeItReturns) {
    // Declared before Open so that it is in place when the store opens its files.
    testsupport::SyncCountingVfs vfs;
    ASSERT_TRUE(Settings::Open(dir));
    // These writes get the log file created and in use first, so the syncs counted after `before`
    // belong to the transaction and not to the set-up.
    for (int i = 0; i < 3; ++i) Settings::SetInt("warm", i);
    int before = vfs.walSyncs();
    ASSERT_TRUE(Settings::Transaction([] {
        Settings::SetInt("balance", 7);
        return true;
    }));
    EXPECT_GT(vfs.walSyncs(), before);
    // Closed here because `vfs` is a local and is destroyed before the fixture; the store must not
    // keep files open through it.
    Settings::Close();
}

TEST_F(SettingsTest, WithoutAStoreATransactionStillRollsBackInMemory) {
    Settings::SetInt("balance", 9);  // not opened: memory only
    EXPECT_FALSE(Settings::Transaction([] {
        Settings::SetInt("balance", 1);
        return false;
    }));
    // With no database to roll back, the old value 9 has to come from what the store itself
    // remembers.
    EXPECT_EQ(Settings::GetInt("balance"), 9);
    EXPECT_TRUE(Settings::Transaction([] {
        Settings::SetInt("balance", 2);
        return true;
    }));
    EXPECT_EQ(Settings::GetInt("balance"), 2);
}

// Files of this process cannot grow past `bytes` while alive (a full disk without root: writes
// fail with EFBIG, which the store sees as an I/O error).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns EFBIG instead.
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        // Lowers the soft limit only. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        // The limit goes first: with the signal handler restored before it, a write in between
        // could end the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }
    // A copy would restore the old limit a second time, possibly while another object still relies
    // on its own.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
};

// Matches the ".corrupt-" name part directly inside `dir`. Stores renamed to ".restored-" do not
// count.
bool AnyAside(const std::string& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

TEST_F(SettingsTest, AStoreThatCannotGrowKeepsPlayingFromMemoryAndSavesOnceItCan) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("level", 3);
    Settings::SetString("gone", "soon");
    Settings::SetFloat("balance", 1.5f);
    // The count runs on for the whole process, so the test compares against its value at the
    // start, not against zero.
    const int before = Settings::saveProblemCount();
    {
        // The limit covers the whole process and ends with this block; the Retry that must succeed
        // comes after it.
        FileSizeLimit full(0);
        Settings::SetInt("level", 4);
        Settings::DeleteKey("gone");
        EXPECT_EQ(Settings::saveProblem(), "a storage error");
        EXPECT_TRUE(eng.log().contains("progress cannot be saved")) << eng.log().dump();
        EXPECT_EQ(Settings::GetInt("level"), 4) << "play goes on from memory";
        EXPECT_FALSE(Settings::HasKey("gone"));
        Settings::SetInt("level", 5);
        // Counted by key, not by call: level=4, delete gone, level=5 leaves two waiting changes,
        // and the last value of level wins.
        EXPECT_EQ(Settings::unsavedCount(), 2u);
        // A commit that must be on disk when it returns is refused, and changes nothing.
        EXPECT_FALSE(Settings::Transaction([] {
            Settings::SetFloat("balance", 9.0f);
            return true;
        }));
        EXPECT_EQ(Settings::GetFloat("balance"), 1.5f);
        // Retry under the limit fails again but belongs to the same failure, so the problem count
        // stays at one more than before.
        EXPECT_FALSE(Settings::Retry());
        EXPECT_EQ(Settings::saveProblemCount(), before + 1) << "one failure, however many writes";
    }
    EXPECT_TRUE(Settings::Retry());
    EXPECT_EQ(Settings::saveProblem(), "");
    EXPECT_EQ(Settings::unsavedCount(), 0u);
    EXPECT_TRUE(eng.log().contains("the store works again; 2 waiting change(s) saved"));
    EXPECT_TRUE(Settings::Transaction([] {
        Settings::SetFloat("balance", 2.5f);
        return true;
    }));
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("level"), 5);
    EXPECT_FALSE(Settings::HasKey("gone"));
    EXPECT_EQ(Settings::GetFloat("balance"), 2.5f);
    EXPECT_FALSE(AnyAside(dir));
}

TEST_F(SettingsTest, AStoreThatCannotBeOpenedForWritingStaysWhereItIsAndIsReadAsItStands) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("level", 12);
    Settings::SetString("name", "Ann");
    Settings::Close();  // a clean close leaves no -wal/-shm: the next open must make them
    const int before = Settings::saveProblemCount();
    {
        FileSizeLimit full(0);
        // Open reports failure, yet the values are loaded from the file, as the reads below show.
        EXPECT_FALSE(Settings::Open(dir));
        EXPECT_FALSE(AnyAside(dir)) << "a full disk is not a damaged store";
        EXPECT_TRUE(fs::exists(db));
        EXPECT_EQ(Settings::GetInt("level"), 12) << eng.log().dump();
        EXPECT_EQ(Settings::GetString("name"), "Ann");
        EXPECT_NE(Settings::saveProblem(), "");
        EXPECT_EQ(Settings::saveProblemCount(), before + 1);
        EXPECT_FALSE(Settings::Transaction([] {
            Settings::SetInt("level", 99);
            return true;
        })) << "no store to commit to: refused, not kept in memory as if stored";
        EXPECT_EQ(Settings::GetInt("level"), 12);
        // Order matters among waiting changes: level=13, then delete everything, then name=Bo must
        // end with name alone. Replaying the delete last would leave nothing, and skipping it
        // would leave level behind.
        Settings::SetInt("level", 13);
        Settings::DeleteAll();
        Settings::SetString("name", "Bo");
        EXPECT_FALSE(Settings::Retry());
    }
    // Here Retry has to open the store for writing as well as save the waiting changes, hence the
    // isOpen check after it.
    EXPECT_TRUE(Settings::Retry());
    EXPECT_TRUE(Settings::isOpen());
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::All().size(), 1u) << "the delete of everything waited too";
    EXPECT_EQ(Settings::GetString("name"), "Bo");
}

TEST_F(SettingsTest, ChangesThatCannotBeSavedBeforeCloseAreReportedNotPretendedSaved) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("level", 1);
    {
        FileSizeLimit full(0);
        Settings::SetInt("level", 2);
        // Close must run inside the block, while writing still fails; after it, the change could
        // simply be saved.
        Settings::Close();
    }
    EXPECT_TRUE(eng.log().contains("1 change(s) could not be saved"));
    ASSERT_TRUE(Settings::Open(dir));
    // The unsaved 2 went away with the memory at Close. It is not carried into the next Open,
    // unlike a value set while the store is closed.
    EXPECT_EQ(Settings::GetInt("level"), 1);
}

// A store written by a second connection, for files set aside by hand.
void WriteStore(const std::string& path, const std::map<std::string, int>& values) {
    // A failed ASSERT in this helper marks the test as failed but returns from the helper only;
    // the test itself runs on.
    sqlite3* d = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &d), SQLITE_OK);
    std::string sql = "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
    // Each value is written with kind 1, the integer kind. Keys are pasted into the SQL as they
    // are, so they must not contain a single quote.
    for (auto& [k, v] : values) sql += "INSERT INTO settings VALUES('" + k + "', 1, " + std::to_string(v) + ");";
    ASSERT_EQ(sqlite3_exec(d, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(d);
}

TEST_F(SettingsTest, AnEmptyStoreTakesBackTheNewestSoundSetAsideStore) {
    fs::create_directories(dir);
    // The number in the name decides the age: 300 is tried but unreadable, so 200 is taken and the
    // older 100 is left alone.
    WriteStore(db + ".corrupt-100", {{"level", 1}});
    WriteStore(db + ".corrupt-200", {{"level", 7}, {"pictures", 3}});
    { std::ofstream(db + ".corrupt-300", std::ios::binary) << std::string(8192, 'x'); }  // really damaged
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("level"), 7) << eng.log().dump();
    EXPECT_EQ(Settings::GetInt("pictures"), 3);
    EXPECT_TRUE(eng.log().contains("took back 2 settings from " + db + ".corrupt-200"));
    // The new name keeps the file but takes it out of the candidates for a later restore.
    EXPECT_TRUE(fs::exists(db + ".restored-200"));
    EXPECT_FALSE(fs::exists(db + ".corrupt-200"));
    EXPECT_TRUE(fs::exists(db + ".corrupt-300")) << "a damaged one stays for whoever looks into it";
    EXPECT_TRUE(fs::exists(db + ".corrupt-100"));
    // 8 differs from the values in both set-aside stores (1 and 7), so a second restore would be
    // visible after the reopen.
    Settings::SetInt("level", 8);
    Settings::Close();
    // Taken back once: a store with values of its own is not overwritten by an older one.
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("level"), 8);
    EXPECT_TRUE(fs::exists(db + ".corrupt-100"));
}

TEST_F(SettingsTest, AStoreLockedByAnotherWriterWaitsAndSavesOnceReleased) {
    ASSERT_TRUE(Settings::Open(dir));
    Settings::SetInt("level", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write of its own.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Settings::SetInt("level", 2);  // waits out the busy timeout, then keeps it in memory
    EXPECT_EQ(Settings::saveProblem(), "the store is in use");
    EXPECT_FALSE(Settings::Retry());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The rollback released the lock, so the waiting value can now reach the file; the reopen
    // below proves that it did.
    EXPECT_TRUE(Settings::Retry());
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir));
    EXPECT_EQ(Settings::GetInt("level"), 2);
}

}  // namespace
