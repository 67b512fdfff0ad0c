/*
 * Keeps typed key/value settings in memory and mirrors them to an SQLite file. Reads are answered
 * from Store::values; a change goes there first and then to the database, or waits in pending
 * while the file cannot take it, until Retry flushes it. Open reads the file, brings older formats
 * up through Migrate, and falls back to set-aside or read-only copies. Transaction groups changes
 * and restores the maps in memory when the group is not committed. The one Store is guarded by a
 * recursive mutex, the registry of migration steps by its own.
 */
#include "platform/core/Settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/SettingsMigration.h"
#include "platform/core/Time.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// These numbers are written to the kind column, so changing one would make rows already on disk
// read as another kind or be ignored.
constexpr int kKindInt = 1, kKindFloat = 2, kKindString = 3;
// Result codes of our own, past SQLite's: a store of a newer format, a step that failed.
constexpr int kCodeNewerFormat = 0x7f000001, kCodeStepFailed = 0x7f000002;

// Steps are keyed by number, so iteration gives them in the order they must run and the highest
// key is the current format. The mutex is not recursive: code holding it must not call back into
// SettingsMigration, so the accessors hand out copies that are used after it is released.
struct StepRegistry {
    std::mutex m;
    std::map<int, SettingsMigration::Step> steps;
    std::function<void(int)> beforeCommit;
};
// Allocated once and not freed, so it can be used during static initialization and at exit,
// whatever the order between source files.
StepRegistry& Registry() {
    static StepRegistry* r = [] {
        auto* reg = new StepRegistry;
        // The first numbered format is the unnumbered store of the first release, as it stands.
        reg->steps[1] = {1, "settings: the store records its format number", [](SettingsRows&) { return true; }};
        return reg;
    }();
    return *r;
}

// Three states matter. Before Open, changes collect in memory and in pending. Opened with an empty
// problem, db is set and writes go straight to the file. Opened with a problem, changes wait in
// pending, and db may be null or not, depending on whether opening or writing failed.
struct Store {
    // Recursive: a log listener running on this thread may read settings.
    std::recursive_mutex m;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    std::string path;
    std::map<std::string, Settings::Entry> values;
    // Keys changed in memory and not yet in the file: set before Open, or while saving fails.
    std::set<std::string> pending;
    bool pendingClear = false;  // DeleteAll while saving failed: the file's rows go at the next save
    bool opened = false;        // between Open and Close
    std::string problem;        // why changes cannot be saved now; empty while they can
    int problems = 0;           // times saving started to fail
    // Either 0 or 1: a nested Transaction joins the open one without raising it.
    int txDepth = 0;
    bool txFailed = false;  // a write inside the open transaction did not reach the database
    int format = 0;         // the store's format number as last opened or read
};
Store& SettingsStore() {
    static Store* s = new Store;
    return *s;
}

std::string DbError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Statements go before the connection, because sqlite3_close refuses with SQLITE_BUSY while one is
// left. Finalizing a null statement does nothing and the pointers are nulled here, so this also
// works on a half-opened store and when called twice.
void Finalize(Store& s) {
    for (sqlite3_stmt** st : {&s.upsert, &s.del, &s.delAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
}

// On failure SQLite allocates the message, which has to be freed here after copying. On success
// `err` is left as it was.
bool Exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        err = msg ? msg : DbError(db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff gives 11, SQLITE_CORRUPT. The two codes of our own end in 1 and 2, so a store of a newer
// format or with a failed step does not count as damaged and is not moved aside.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// A short reason for the player and the log.
std::string ProblemText(int rc, int sysErrno) {
    // Our own codes are compared whole, before any masking: 0x7f000001 & 0xff is 1, which would
    // read as a plain SQLITE_ERROR.
    if (rc == kCodeNewerFormat) return "the saved game is from a newer version of the game and is only read";
    if (rc == kCodeStepFailed) return "the saved game could not be updated to this version and is only read";
    // The system errno is looked at too, because a full disk or quota can surface as an I/O error
    // instead of SQLITE_FULL.
    if ((rc & 0xff) == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT) return "storage is full";
    switch (rc & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return "the data folder cannot be written";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the store is in use";
        default: return "a storage error";
    }
}

// The pointer belongs to SQLite and is good only until the statement is stepped, reset or
// finalized, so callers copy the text at once. An SQL NULL becomes an empty string.
const char* Text(sqlite3_stmt* q, int col) {
    const unsigned char* t = sqlite3_column_text(q, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// SQLITE_OK when the file passes its quick check; SQLITE_CORRUPT when it fails it.
int QuickCheck(sqlite3* db, std::string& err) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q, nullptr) != SQLITE_OK) {
        err = DbError(db);
        return sqlite3_extended_errcode(db);
    }
    // One step is enough: a sound file answers with the single row "ok", and for a damaged one the
    // first problem row already gives the reason.
    int rc = sqlite3_step(q);
    int out = SQLITE_OK;
    if (rc == SQLITE_ROW && std::string(Text(q, 0)) != "ok") {
        err = Text(q, 0);
        out = SQLITE_CORRUPT;
    } else if (rc != SQLITE_ROW) {
        err = DbError(db);
        out = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(q);
    return out;
}

// Reads every row of the settings table; SQLITE_OK or the error.
int ReadRows(sqlite3* db, std::map<std::string, Settings::Entry>& rows, std::string& err) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &q, nullptr) != SQLITE_OK) {
        err = DbError(db);
        return sqlite3_extended_errcode(db);
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        std::string key(Text(q, 0), static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        int kind = sqlite3_column_int(q, 1);
        int type = sqlite3_column_type(q, 2);
        Settings::Entry e;
        e.key = key;
        // The kind column and the stored SQL type must agree. A float row may also hold an SQL
        // integer, which sqlite3_column_double converts. A row that does not fit stays in the file
        // but is kept out of the map, so for readers the key is absent.
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(q, 2);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                Log::Warning("Settings: \"" + key + "\" holds an integer out of range; ignored");
                continue;
            }
            e.kind = Settings::Kind::Int;
            e.i = static_cast<int32_t>(v);
        } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            e.kind = Settings::Kind::Float;
            e.f = static_cast<float>(sqlite3_column_double(q, 2));
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            e.kind = Settings::Kind::String;
            e.s.assign(Text(q, 2), static_cast<size_t>(sqlite3_column_bytes(q, 2)));
        } else {
            Log::Warning("Settings: \"" + key + "\" has an unknown kind or a value of the wrong type; ignored");
            continue;
        }
        rows[key] = std::move(e);
    }
    int out = SQLITE_OK;
    if (rc != SQLITE_DONE) {
        err = DbError(db);
        out = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(q);
    return out;
}

bool Migrate(Store& s, std::string& err, int& code);

// Opens the database and reads every row; false with `err` and `code` (an SQLite result code,
// SQLITE_CORRUPT for a failed integrity check) when it is not usable.
bool OpenDb(Store& s, const std::string& path, std::map<std::string, Settings::Entry>& rows, std::string& err,
            int& code, int& sysErrno) {
    code = SQLITE_OK;
    sysErrno = 0;
    // Shared exit for the failures below. A code set by a failing step is kept together with its
    // `err`; otherwise both come from the connection. Everything is read before Finalize, which
    // closes the handle holding it and leaves db and the statements null.
    auto fail = [&] {
        if (code == SQLITE_OK) {
            err = DbError(s.db);
            code = s.db ? sqlite3_extended_errcode(s.db) : SQLITE_NOMEM;
        }
        sysErrno = s.db ? sqlite3_system_errno(s.db) : 0;
        Finalize(s);
        return false;
    };
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so Store::m must be
    // held wherever s.db is used.
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return fail();
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 2000);
    if (!Exec(s.db, "PRAGMA journal_mode=WAL", err) || !Exec(s.db, "PRAGMA synchronous=NORMAL", err) ||
        !Exec(s.db,
              "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
              err)) {
        code = sqlite3_extended_errcode(s.db);
        return fail();
    }
    // A damaged file can open and still fail later: check it now, while moving it aside is safe.
    if ((code = QuickCheck(s.db, err)) != SQLITE_OK) return fail();
    // Prepared once the table exists, since preparing against a missing table fails, and before
    // Migrate, which writes through upsert and del.
    bool ok = sqlite3_prepare_v3(s.db,
                                 "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                 -1, SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v3(s.db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.del,
                                 nullptr) == SQLITE_OK &&
              sqlite3_prepare_v3(s.db, "DELETE FROM settings", -1, SQLITE_PREPARE_PERSISTENT, &s.delAll, nullptr) ==
                  SQLITE_OK;
    if (!ok) return fail();
    // Migration comes before the final read, so the rows handed back are in the current format.
    if (!Migrate(s, err, code)) return fail();
    if ((code = ReadRows(s.db, rows, err)) != SQLITE_OK) return fail();
    return true;
}

// Builds a file: URI so that open parameters can be added after the path. The three escaped
// characters have a meaning of their own in a URI: a folder named "a#1" becomes "file:a%231",
// where a bare '#' would cut the path short. The buffer holds the percent sign, two hex digits and
// the final zero.
std::string UriPath(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// What a store that cannot be opened for writing still holds: read-only, or as an unchanging
// file when even that needs a write (a folder that is full or read-only). Empty when unreadable.
void MigrateInMemory(std::map<std::string, Settings::Entry>& rows, int have);
int ReadFormat(sqlite3* db, int& format, std::string& err);

// The first mode that opens, yields a format and reads to the end wins. `got` is fresh for each
// attempt, so a read that breaks off leaves nothing behind. A missing or unreadable file gives an
// empty map and leaves `format` alone.
std::map<std::string, Settings::Entry> ReadOnlyRows(const std::string& path, int& format) {
    std::map<std::string, Settings::Entry> rows;
    std::error_code ec;
    if (!fs::exists(path, ec)) return rows;
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        std::string err;
        std::map<std::string, Settings::Entry> got;
        int rc = sqlite3_open_v2((UriPath(path) + mode).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        int have = 0;
        if (rc == SQLITE_OK) rc = ReadFormat(db, have, err);
        else err = DbError(db);
        if (rc == SQLITE_OK) rc = ReadRows(db, got, err);
        sqlite3_close(db);
        if (rc == SQLITE_OK) {
            Log::Warning("Settings: read " + std::to_string(got.size()) + " settings from " + path +
                         (std::string(mode) == "?mode=ro" ? " read-only" : " as it stands on disk") + " (format " +
                         std::to_string(have) + ")");
            // The caller gets the number found on disk, even when the rows returned have been
            // brought up to a later format in memory.
            format = have;
            MigrateInMemory(got, have);
            return got;
        }
        Log::Warning("Settings: cannot read " + path + " (" + mode + "): " + err);
    }
    return rows;
}

// The name carries the Unix time, and a second move within the same second gets a counter:
// ".corrupt-1700000000", then ".corrupt-1700000000-1". AsideStores parses this form, so the two
// must change together. The main file is renamed first; if that fails, nothing has moved. The -wal
// and -shm files follow it, since the log may hold committed rows and must not meet the new
// database created at the old path.
bool MoveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + std::to_string(Clock::UnixSeconds());
    std::string target = base;
    for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        Log::Error("Settings: cannot move " + path + " aside: " + ec.message());
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code e2;
        if (fs::exists(path + suffix, e2)) fs::rename(path + suffix, target + suffix, e2);
    }
    Log::Error("Settings: " + path + " was moved aside to " + target + "; starting with empty settings");
    return true;
}

// Saving failed: values stay in memory (the key in `pending`) until Retry stores them. The
// first failure of a run of them is logged; the rest only add to the waiting count.
void Trouble(Store& s, int rc, int sysErrno, const std::string& what, const std::string& err) {
    // A non-empty problem is also the switch that sends later writes to pending. It stays set
    // until Retry, Open or Close clears it, so the reason shown is the one that began the run of
    // failures.
    if (!s.problem.empty()) return;
    s.problem = ProblemText(rc, sysErrno);
    ++s.problems;
    Log::Error("Settings: cannot save " + what + ": " + err + "; progress cannot be saved (" + s.problem +
               "), changes are kept in memory and saved once the store works again");
}

void Trouble(Store& s, const std::string& what) {
    Trouble(s, sqlite3_extended_errcode(s.db), sqlite3_system_errno(s.db), what, DbError(s.db));
}

// SQLITE_STATIC makes SQLite point into the entry instead of copying, so the entry must stay
// unchanged until the bindings are cleared at the end. The reset readies the shared statement for
// its next use. Success is SQLITE_DONE, not SQLITE_OK.
int StepUpsert(Store& s, const Settings::Entry& e) {
    sqlite3_stmt* st = s.upsert;
    sqlite3_bind_text(st, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
    switch (e.kind) {
        case Settings::Kind::Int:
            sqlite3_bind_int(st, 2, kKindInt);
            sqlite3_bind_int64(st, 3, e.i);
            break;
        case Settings::Kind::Float:
            sqlite3_bind_int(st, 2, kKindFloat);
            sqlite3_bind_double(st, 3, static_cast<double>(e.f));
            break;
        case Settings::Kind::String:
            sqlite3_bind_int(st, 2, kKindString);
            sqlite3_bind_text(st, 3, e.s.data(), static_cast<int>(e.s.size()), SQLITE_STATIC);
            break;
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

int StepDelete(Store& s, const std::string& key) {
    sqlite3_bind_text(s.del, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s.del);
    sqlite3_reset(s.del);
    sqlite3_clear_bindings(s.del);
    return rc;
}

// Floats are compared by their bytes: 0.0 and -0.0 count as different and get written, while a NaN
// matches a NaN with the same bits, which == would not.
bool SameEntry(const Settings::Entry& a, const Settings::Entry& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Settings::Kind::Int: return a.i == b.i;
        case Settings::Kind::Float: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
        case Settings::Kind::String: return a.s == b.s;
    }
    return false;
}

// SQLITE_OK with the file's format number (user_version) in `format`.
int ReadFormat(sqlite3* db, int& format, std::string& err) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr) != SQLITE_OK) {
        err = DbError(db);
        return sqlite3_extended_errcode(db);
    }
    int rc = sqlite3_step(q);
    // A fresh database answers 0, and so does a store written before formats were numbered.
    // Migrate tells the two apart by whether there are rows.
    if (rc == SQLITE_ROW) format = sqlite3_column_int(q, 0);
    else err = DbError(db);
    sqlite3_finalize(q);
    return rc == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
}

bool WriteFormat(sqlite3* db, int format, std::string& err) {
    const std::string sql = "PRAGMA user_version = " + std::to_string(format);
    return Exec(db, sql.c_str(), err);
}

// The registered steps; empty with `missing` set when a number below the highest has no step.
std::vector<SettingsMigration::Step> OrderedSteps(int& missing) {
    missing = 0;
    std::vector<SettingsMigration::Step> steps = SettingsMigration::Steps();
    // Steps arrive sorted by number, so position i must hold number i + 1. With steps 1, 2 and 4,
    // i = 2 finds 4 where 3 is due, and `missing` becomes 3.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].number != static_cast<int>(i) + 1) {
            missing = static_cast<int>(i) + 1;
            return {};
        }
    return steps;
}

// Runs one step over `rows`; false with `err` when it refuses or throws.
bool ApplyStep(const SettingsMigration::Step& step, SettingsRows& rows, std::string& err) {
    // No exception may leave here, or Migrate would be abandoned with its transaction open. After
    // a false return `rows` may be half changed; both callers pass a working copy and drop it.
    try {
        if (step.apply(rows)) return true;
        err = "the step refused";
    } catch (const std::exception& e) {
        err = std::string("the step threw: ") + e.what();
    } catch (...) {
        err = "the step threw";
    }
    return false;
}

// Brings an older store up to the current format, one transaction per step; a store newer than
// the current format fails with kCodeNewerFormat, a failed step with kCodeStepFailed.
bool Migrate(Store& s, std::string& err, int& code) {
    int have = 0;
    if ((code = ReadFormat(s.db, have, err)) != SQLITE_OK) return false;
    s.format = have;
    int missing = 0;
    const std::vector<SettingsMigration::Step> steps = OrderedSteps(missing);
    const int current = SettingsMigration::currentFormat();
    // The order of the checks matters: a store already at the current format returns before the
    // gap check, so a missing step only blocks stores that really need updating.
    if (have > current) {
        err = "the store has format " + std::to_string(have) + " and this game knows formats up to " +
              std::to_string(current);
        code = kCodeNewerFormat;
        return false;
    }
    if (have == current) return true;
    if (missing) {
        err = "no step registered for format " + std::to_string(missing);
        code = kCodeStepFailed;
        return false;
    }
    std::map<std::string, Settings::Entry> rows;
    if ((code = ReadRows(s.db, rows, err)) != SQLITE_OK) return false;
    if (have == 0 && rows.empty()) {
        // A new store: nothing to bring up, it starts at the current format.
        if (!WriteFormat(s.db, current, err)) {
            code = sqlite3_extended_errcode(s.db);
            return false;
        }
        s.format = current;
        return true;
    }
    for (const SettingsMigration::Step& step : steps) {
        // With the store at 1 and steps up to 3, step 1 is skipped and 2 and 3 each get their own
        // transaction. If 3 fails, the store stays at 2 and the next open resumes with 3.
        if (step.number <= have) continue;
        Log::Info("Settings: updating the store from format " + std::to_string(have) + " to " +
                  std::to_string(step.number) + " (" + step.name + ")");
        // Synced like a money commit: the step may move cash keys.
        std::string ignored;
        // SQLite does not change the synchronous level inside a transaction, so FULL is set before
        // BEGIN, and NORMAL returns only after the COMMIT or ROLLBACK.
        bool ok = Exec(s.db, "PRAGMA synchronous=FULL", err) && Exec(s.db, "BEGIN IMMEDIATE", err);
        std::map<std::string, Settings::Entry> before;
        // Read again for each step, so that it sees what the step before it stored. Rows that
        // ReadRows ignores are missing from `before`, so the step does not see them and the delete
        // loop leaves them alone.
        if (ok && ReadRows(s.db, before, err) != SQLITE_OK) ok = false;
        std::optional<SettingsRows> after;
        bool refused = false;
        if (ok) {
            after.emplace(before);
            ok = ApplyStep(step, *after, err);
            refused = !ok;
        }
        if (ok) {
            // Only the difference is written: keys the step removed are deleted, then new or
            // changed entries are stored. Renaming a to b thus costs one delete and one upsert.
            // `ok` in both loop conditions stops at the first failure and so keeps its error text.
            for (auto it = before.begin(); ok && it != before.end(); ++it)
                if (!after->Has(it->first) && StepDelete(s, it->first) != SQLITE_DONE) {
                    err = DbError(s.db);
                    ok = false;
                }
            for (auto it = after->all().begin(); ok && it != after->all().end(); ++it) {
                auto was = before.find(it->first);
                if (was != before.end() && SameEntry(was->second, it->second)) continue;
                if (StepUpsert(s, it->second) != SQLITE_DONE) {
                    err = DbError(s.db);
                    ok = false;
                }
            }
        }
        // The number is committed together with the rows. Stored apart, an interruption between
        // the two could make a step run twice or not at all.
        if (ok) ok = WriteFormat(s.db, step.number, err);
        if (ok)
            if (auto hook = SettingsMigration::beforeCommitHookForTest()) hook(step.number);
        if (ok) ok = Exec(s.db, "COMMIT", err);
        const int rc = sqlite3_extended_errcode(s.db);
        // Some errors, a full disk among them, can make SQLite roll back on its own. Autocommit is
        // then on again, and a ROLLBACK would only fail.
        if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK", ignored);
        Exec(s.db, "PRAGMA synchronous=NORMAL", ignored);
        if (!ok) {
            err = "step " + std::to_string(step.number) + " (" + step.name + ") failed: " + err +
                  "; the store stays at format " + std::to_string(have);
            // A store that cannot be written keeps its own reason (full, read-only, locked).
            code = refused || (rc & 0xff) == SQLITE_OK || (rc & 0xff) == SQLITE_ERROR ? kCodeStepFailed : rc;
            return false;
        }
        have = step.number;
        s.format = have;
    }
    Log::Info("Settings: the store is at format " + std::to_string(have));
    return true;
}

// A store read without writing it: older formats are brought up in memory only.
void MigrateInMemory(std::map<std::string, Settings::Entry>& rows, int have) {
    // The steps work on a copy, and `rows` is replaced only after the last one succeeds. A refusal
    // halfway, a gap in the numbers or a format that is not older leaves the rows as read, never a
    // mix of two formats.
    int missing = 0;
    const std::vector<SettingsMigration::Step> steps = OrderedSteps(missing);
    if (missing || have >= SettingsMigration::currentFormat()) return;
    SettingsRows r(rows);
    for (const SettingsMigration::Step& step : steps) {
        if (step.number <= have) continue;
        std::string err;
        if (!ApplyStep(step, r, err)) {
            Log::Error("Settings: step " + std::to_string(step.number) + " (" + step.name + ") failed in memory: " +
                       err + "; values are read as they stand");
            return;
        }
    }
    rows = r.all();
}

// Expects the new value to be in s.values already. Only the key is queued, so several changes to
// one key take one slot and Flush stores the latest value. Once a problem is set the database is
// not tried again from here; that is left to Retry.
void Write(Store& s, const Settings::Entry& e) {
    if (!s.db || !s.problem.empty()) {
        s.pending.insert(e.key);
        return;
    }
    if (StepUpsert(s, e) != SQLITE_DONE) {
        Log::Error("Settings: cannot store \"" + e.key + "\": " + DbError(s.db));
        if (s.txDepth > 0) s.txFailed = true;  // rolled back, in memory too
        else s.pending.insert(e.key);
        Trouble(s, "\"" + e.key + "\"");
    }
}

// Stores every waiting change in one transaction; false (nothing stored) when the store still fails.
bool Flush(Store& s) {
    // Leaves pending, pendingClear and problem for Retry to reset, so a failed flush can simply be
    // repeated.
    if (!s.db) return false;
    if (s.pending.empty() && !s.pendingClear) return true;
    std::string err;
    if (!Exec(s.db, "BEGIN IMMEDIATE", err)) return false;
    bool ok = !s.pendingClear || sqlite3_step(s.delAll) == SQLITE_DONE;
    sqlite3_reset(s.delAll);
    // After a clear the file's rows are gone, so the whole map is written back. Otherwise only the
    // waiting keys are handled, and a key with no value stands for a delete: with a and b pending
    // and only a in the map, a is upserted and b deleted.
    if (s.pendingClear) {
        for (auto it = s.values.begin(); ok && it != s.values.end(); ++it) ok = StepUpsert(s, it->second) == SQLITE_DONE;
    } else {
        for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
            auto v = s.values.find(*it);
            ok = (v != s.values.end() ? StepUpsert(s, v->second) : StepDelete(s, *it)) == SQLITE_DONE;
        }
    }
    if (ok) ok = Exec(s.db, "COMMIT", err);
    if (!ok && !sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK", err);
    return ok;
}

// The newest set-aside store first.
std::vector<fs::path> AsideStores(const std::string& path) {
    // Sorted by the pair of seconds and counter, as numbers and not as text.
    // "…corrupt-1700000000-2" gives (1700000000, 2) and a name without a counter gives 0, so from
    // one second the highest counter comes first and the plain name last.
    std::vector<std::pair<std::pair<long long, long long>, fs::path>> found;
    const fs::path p(path);
    const std::string prefix = p.filename().string() + ".corrupt-";
    std::error_code ec;
    for (auto it = fs::directory_iterator(p.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string rest = name.substr(prefix.size());
        long long secs = 0, n = 0;
        const char* b = rest.data();
        const char* e = b + rest.size();
        auto r = std::from_chars(b, e, secs);
        if (r.ec != std::errc() || r.ptr == b) continue;
        if (r.ptr != e) {
            if (*r.ptr != '-') continue;
            auto r2 = std::from_chars(r.ptr + 1, e, n);
            if (r2.ec != std::errc() || r2.ptr != e) continue;  // also skips the -wal and -shm files
        }
        found.push_back({{secs, n}, it->path()});
    }
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// An empty store takes back the newest set-aside one that passes its integrity check (a store
// an older build set aside on a full disk, or one that failed once and reads fine now). The file
// taken back is renamed ".restored-..." so it is not offered again; it is never deleted.
// False with `err` and `code` when the rows taken back cannot be brought up to the current format
// (`rows` then holds them as read).
bool TakeBackAside(Store& s, std::map<std::string, Settings::Entry>& rows, std::string& outErr, int& code) {
    for (const fs::path& aside : AsideStores(s.path)) {
        sqlite3* db = nullptr;
        std::string err;
        std::map<std::string, Settings::Entry> got;
        // Opened for writing so that SQLite can recover a log lying beside the file, but without
        // SQLITE_OPEN_CREATE, so a file that has vanished is not made anew.
        int rc = sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        int asideFormat = 0;
        if (rc == SQLITE_OK) rc = QuickCheck(db, err);
        else err = DbError(db);
        if (rc == SQLITE_OK) rc = ReadFormat(db, asideFormat, err);
        if (rc == SQLITE_OK) rc = ReadRows(db, got, err);
        // Closed before the file is renamed further down.
        sqlite3_close(db);
        if (rc != SQLITE_OK) {
            Log::Warning("Settings: set-aside store " + aside.string() + " is not usable (" + err +
                         "); left where it is");
            continue;
        }
        // An empty store offers nothing to take back; it keeps its name and the next older one is
        // tried.
        if (got.empty()) continue;
        if (asideFormat > SettingsMigration::currentFormat()) {
            Log::Warning("Settings: set-aside store " + aside.string() + " is from a newer version of the game; left where it is");
            continue;
        }
        // The rows come back in their own format; Migrate brings them up afterwards.
        bool ok = Exec(s.db, "BEGIN IMMEDIATE", err);
        for (auto it = got.begin(); ok && it != got.end(); ++it) ok = StepUpsert(s, it->second) == SQLITE_DONE;
        // Puts the older number over the current one that the empty store already has. Without it
        // Migrate would take the store for up to date and skip the steps these rows need.
        if (ok) ok = WriteFormat(s.db, asideFormat, err);
        if (ok) ok = Exec(s.db, "COMMIT", err);
        if (!ok) {
            if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK", err);
            Log::Error("Settings: cannot take back " + aside.string() + ": " + DbError(s.db));
            // Nothing was taken back, yet this is no failure: the open store is usable, only
            // empty. The set-aside file keeps its name, so a later open can try again.
            return true;
        }
        // ".corrupt-" is nine characters long, so "settings.sqlite3.corrupt-1700000000-1" becomes
        // "settings.sqlite3.restored-1700000000-1", which no longer has the prefix AsideStores
        // looks for.
        std::string name = aside.filename().string();
        const std::string restored =
            (aside.parent_path() / (fs::path(s.path).filename().string() + ".restored-" +
                                    name.substr(name.rfind(".corrupt-") + 9)))
                .string();
        std::error_code ec;
        fs::rename(aside, restored, ec);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code e2;
            if (fs::exists(aside.string() + suffix, e2)) fs::rename(aside.string() + suffix, restored + suffix, e2);
        }
        Log::Warning("Settings: the store was empty; took back " + std::to_string(got.size()) + " settings from " +
                     aside.string() + " (kept as " + restored + ")");
        // The rows are committed in their own format by now. If updating or rereading them fails,
        // the caller still gets them, brought up in memory where the steps allow, and closes the
        // database.
        if (!Migrate(s, err, code) || (code = ReadRows(s.db, rows, err)) != SQLITE_OK) {
            outErr = err;
            rows = std::move(got);
            MigrateInMemory(rows, asideFormat);
            return false;
        }
        return true;
    }
    return true;
}

// The slot is looked up while e.key is still intact; after the move `e` is spent, so Write gets
// the slot. Memory changes first, so readers see the new value even when the file cannot take it.
void Set(Settings::Entry e) {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    auto& slot = s.values[e.key];
    slot = std::move(e);
    Write(s, slot);
}

// The caller must hold the store's lock, and the pointer into the map is good only while it does.
// A key stored with another kind counts as absent: GetInt on a float key returns its default.
const Settings::Entry* Get(const std::string& key, Settings::Kind kind) {
    auto& s = SettingsStore();
    auto it = s.values.find(key);
    return it != s.values.end() && it->second.kind == kind ? &it->second : nullptr;
}

// to_chars writes the shortest digits that read back as the same float. 3 comes out as "3" and
// gets ".0", so it stays recognizable as a float; 0.5 stays as it is, and so does a form with an
// exponent. JSON has no infinity or NaN, hence null.
std::string FloatText(float f) {
    if (!std::isfinite(f)) return "null";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string out(buf, r.ptr);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}
}  // namespace

bool Settings::Open(const std::string& dataDir) {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    if (s.db) Finalize(s);
    std::error_code ec;
    // Permissions are narrowed to the owner only when this call created the folder; an existing
    // one keeps what it has.
    if (fs::create_directories(dataDir, ec)) fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    s.path = dataDir + "/settings.sqlite3";
    s.opened = true;
    s.problem.clear();
    // Asked before OpenDb, which creates a missing file and would make the answer always true.
    const bool existed = fs::exists(s.path, ec);
    std::map<std::string, Entry> rows;
    std::string err;
    int code = SQLITE_OK, sysErrno = 0;
    bool ok = OpenDb(s, s.path, rows, err, code, sysErrno);
    if (!ok) {
        Log::Error("Settings: cannot open " + s.path + ": " + err);
        rows.clear();
        // Only a file that is not a sound database goes aside; a full disk, a read-only folder, a
        // lock or an I/O error leaves it where it is.
        if (existed && IsDamage(code) && MoveAside(s.path)) {
            ok = OpenDb(s, s.path, rows, err, code, sysErrno);
            if (!ok) Log::Error("Settings: cannot open " + s.path + ": " + err);
        } else if (existed) {
            // `ok` stays false here: the values come from the file, but db is null, so changes
            // wait in memory until a Retry can open it.
            rows = ReadOnlyRows(s.path, s.format);
        }
    }
    if (ok && rows.empty() && !TakeBackAside(s, rows, err, code)) {
        Log::Error("Settings: cannot bring the store taken back up to date: " + err);
        Finalize(s);
        ok = false;
    }
    // What was set before opening is newer than the file.
    std::map<std::string, Entry> early;
    for (auto& k : s.pending) {
        auto it = s.values.find(k);
        if (it != s.values.end()) early[k] = it->second;
    }
    // Emptied before the early values are written again, so that Write refills it with just the
    // keys that do not reach the file.
    s.pending.clear();
    s.pendingClear = false;
    s.values = std::move(rows);
    if (!ok) {
        Trouble(s, code, sysErrno, "to " + s.path, err);
        Log::Error("Settings: keeping values in memory only");
    }
    for (auto& [k, e] : early) {
        s.values[k] = e;
        Write(s, e);
    }
    return ok;
}

bool Settings::Retry() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    // Flush begins a transaction of its own and SQLite does not nest them, so inside one this only
    // reports whether saving works.
    if (!s.opened || s.txDepth > 0) return s.opened && s.problem.empty();
    if (s.problem.empty()) return true;
    if (!s.db) {
        std::map<std::string, Entry> rows;
        std::string err;
        int code = SQLITE_OK, sysErrno = 0;
        // On failure the problem and the waiting keys stay, and the next call starts over. If
        // opening works but the flush does not, db stays open and the next call goes straight to
        // Flush.
        if (!OpenDb(s, s.path, rows, err, code, sysErrno)) return false;
        // Keys not changed here read as the file holds them.
        if (!s.pendingClear)
            for (auto& [k, e] : rows)
                if (!s.pending.count(k)) s.values[k] = e;
    }
    const size_t waiting = s.pending.size();
    if (!Flush(s)) return false;
    Log::Info("Settings: the store works again; " + std::to_string(waiting) + " waiting change(s) saved");
    s.pending.clear();
    s.pendingClear = false;
    s.problem.clear();
    return true;
}

std::string Settings::saveProblem() {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    return SettingsStore().problem;
}

int Settings::saveProblemCount() {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    return SettingsStore().problems;
}

size_t Settings::unsavedCount() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    // A waiting DeleteAll counts as one change, and each value in the map as another, since all
    // are written again after it: with 3 values set since the clear, the result is 4.
    return s.opened ? (s.pendingClear ? s.values.size() + 1 : s.pending.size()) : 0;
}

void Settings::Close() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    // A last attempt while the values are still in memory. What it cannot store is lost with the
    // maps below. It must run before Finalize and before `opened` is cleared, since Retry refuses
    // on a store that is not opened.
    if (s.opened && !s.problem.empty() && (!s.pending.empty() || s.pendingClear) && !Retry())
        Log::Error("Settings: " + std::to_string(s.pendingClear ? s.values.size() : s.pending.size()) +
                   " change(s) could not be saved (" + s.problem + ")");
    Finalize(s);
    s.values.clear();
    s.pending.clear();
    s.pendingClear = false;
    s.opened = false;
    s.problem.clear();
}

// Tells whether a database is attached, not whether Open was called: it is also false while an
// opened store runs from memory only.
bool Settings::isOpen() {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    return SettingsStore().db != nullptr;
}

void Settings::SetInt(const std::string& key, int32_t value) {
    Entry e;
    e.key = key;
    e.kind = Kind::Int;
    e.i = value;
    Set(std::move(e));
}

void Settings::SetFloat(const std::string& key, float value) {
    Entry e;
    e.key = key;
    e.kind = Kind::Float;
    e.f = value;
    Set(std::move(e));
}

void Settings::SetString(const std::string& key, const std::string& value) {
    Entry e;
    e.key = key;
    e.kind = Kind::String;
    e.s = value;
    Set(std::move(e));
}

int32_t Settings::GetInt(const std::string& key, int32_t def) {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    const Entry* e = Get(key, Kind::Int);
    return e ? e->i : def;
}

float Settings::GetFloat(const std::string& key, float def) {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    const Entry* e = Get(key, Kind::Float);
    return e ? e->f : def;
}

std::string Settings::GetString(const std::string& key, const std::string& def) {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    const Entry* e = Get(key, Kind::String);
    return e ? e->s : def;
}

bool Settings::HasKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    return SettingsStore().values.count(key) != 0;
}

void Settings::DeleteKey(const std::string& key) {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    s.values.erase(key);
    if (!s.db || !s.problem.empty()) {
        // Before Open the file's row stays; while saving fails the delete waits with the rest.
        if (s.opened) s.pending.insert(key);
        else s.pending.erase(key);
        return;
    }
    if (StepDelete(s, key) != SQLITE_DONE) {
        Log::Error("Settings: cannot delete \"" + key + "\": " + DbError(s.db));
        if (s.txDepth > 0) s.txFailed = true;
        else s.pending.insert(key);
        Trouble(s, "a delete");
    }
}

void Settings::DeleteAll() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    s.values.clear();
    // The clear covers whatever was waiting. Values set after it land in the map, and with
    // pendingClear set Flush deletes the file's rows and stores that map, so the order of events
    // is kept.
    s.pending.clear();
    if (!s.db || !s.problem.empty()) {
        if (s.opened) s.pendingClear = true;
        return;
    }
    if (sqlite3_step(s.delAll) != SQLITE_DONE) {
        Log::Error("Settings: cannot delete all: " + DbError(s.db));
        if (s.txDepth > 0) s.txFailed = true;
        else s.pendingClear = true;
        Trouble(s, "a delete");
    }
    sqlite3_reset(s.delAll);
}

void Settings::Save() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    if (!s.db) return;
    // Every Set is already committed; this only folds the log into the main file.
    sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// `writes` runs with the lock held: it may use Settings freely on this thread, while other threads
// wait. On an open store true means the changes are committed to the file; after false or an
// exception the outermost call has put both file and memory back.
bool Settings::Transaction(const std::function<bool()>& writes) {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    if (s.txDepth > 0) {
        // Joins the outer transaction: a refusal here undoes the whole of it.
        bool ok = writes();
        if (!ok) s.txFailed = true;
        return ok;
    }
    std::string err;
    // A synced commit cannot be promised while saving fails: refused, nothing changes.
    if (s.opened && !s.problem.empty() && !Retry()) {
        Log::Error("Settings: a transaction was not stored: progress cannot be saved (" + s.problem + ")");
        return false;
    }
    // ROLLBACK only undoes the file, so memory needs copies of its own. The waiting keys are
    // included, or keys queued by the undone writes would be flushed later.
    const auto before = s.values;
    const auto beforePending = s.pending;
    auto restore = [&] {
        s.values = before;
        s.pending = beforePending;
    };
    // Reached only while the store is not opened, since an opened one without a database has a
    // problem and either passed Retry or was refused above. The changes stay pending until Open
    // writes them, so true promises nothing about the disk here.
    if (!s.db) {
        bool ok = false;
        try {
            ok = writes();
        } catch (...) {
            restore();
            throw;
        }
        if (!ok) restore();
        return ok;
    }
    // FULL for this commit only: the values it carries must survive a power cut once we return.
    if (!Exec(s.db, "PRAGMA synchronous=FULL", err) || !Exec(s.db, "BEGIN IMMEDIATE", err)) {
        Log::Error("Settings: cannot start a transaction: " + err);
        Trouble(s, "a transaction");
        Exec(s.db, "PRAGMA synchronous=NORMAL", err);
        return false;
    }
    s.txDepth = 1;
    s.txFailed = false;
    bool ok = false;
    try {
        ok = writes();
    } catch (...) {
        // Back to 0 first, so a Settings call after the exception is not taken for part of a
        // transaction.
        s.txDepth = 0;
        Exec(s.db, "ROLLBACK", err);
        Exec(s.db, "PRAGMA synchronous=NORMAL", err);
        restore();
        throw;
    }
    s.txDepth = 0;
    // COMMIT is tried only when `writes` agreed and no write or nested call failed. If `writes`
    // returns true but one Set did not reach the database, txFailed is set, the second branch
    // turns the result to false, and the block below undoes everything.
    if (ok && !s.txFailed && !Exec(s.db, "COMMIT", err)) {
        Log::Error("Settings: cannot commit a transaction: " + err);
        Trouble(s, "a transaction");
        ok = false;
    } else if (s.txFailed) {
        ok = false;
    }
    if (!ok) {
        std::string ignored;
        if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK", ignored);
        restore();
    }
    s.txFailed = false;
    Exec(s.db, "PRAGMA synchronous=NORMAL", err);
    return ok;
}

std::vector<Settings::Entry> Settings::All() {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    std::vector<Entry> out;
    out.reserve(SettingsStore().values.size());
    for (auto& [k, e] : SettingsStore().values) out.push_back(e);
    return out;
}

// All() copies the entries under the lock, and the text is built without it. Entries come out
// sorted by key, so an int "coins" of 5 and a float "vol" of 1 give {"coins":5,"vol":1.0}. The
// replace handler swaps invalid UTF-8 for the replacement character; the default one would throw.
std::string Settings::AllAsJson() {
    std::string out = "{";
    bool first = true;
    for (const Entry& e : All()) {
        if (!first) out += ",";
        first = false;
        out += nlohmann::json(e.key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ":";
        switch (e.kind) {
            case Kind::Int: out += std::to_string(e.i); break;
            case Kind::Float: out += FloatText(e.f); break;
            case Kind::String:
                out += nlohmann::json(e.s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                break;
        }
    }
    out += "}";
    return out;
}

// Keeps its last value after Close. For a store read without writing it, this is the number on
// disk, not the one reached in memory.
int Settings::format() {
    std::lock_guard<std::recursive_mutex> lock(SettingsStore().m);
    return SettingsStore().format;
}

std::optional<Settings::Entry> SettingsRows::Get(const std::string& key) const {
    auto it = rows_.find(key);
    if (it == rows_.end()) return std::nullopt;
    return it->second;
}

// A missing key and one of another kind both give nullopt; a step that must tell them apart can
// use Get and look at the kind. The float and string getters work alike.
std::optional<int32_t> SettingsRows::GetInt(const std::string& key) const {
    auto it = rows_.find(key);
    if (it == rows_.end() || it->second.kind != Settings::Kind::Int) return std::nullopt;
    return it->second.i;
}

std::optional<float> SettingsRows::GetFloat(const std::string& key) const {
    auto it = rows_.find(key);
    if (it == rows_.end() || it->second.kind != Settings::Kind::Float) return std::nullopt;
    return it->second.f;
}

std::optional<std::string> SettingsRows::GetString(const std::string& key) const {
    auto it = rows_.find(key);
    if (it == rows_.end() || it->second.kind != Settings::Kind::String) return std::nullopt;
    return it->second.s;
}

// Replaces the whole entry, so a key that held another kind changes its kind as well.
void SettingsRows::SetInt(const std::string& key, int32_t value) {
    Settings::Entry e;
    e.key = key;
    e.kind = Settings::Kind::Int;
    e.i = value;
    rows_[key] = std::move(e);
}

void SettingsRows::SetFloat(const std::string& key, float value) {
    Settings::Entry e;
    e.key = key;
    e.kind = Settings::Kind::Float;
    e.f = value;
    rows_[key] = std::move(e);
}

void SettingsRows::SetString(const std::string& key, const std::string& value) {
    Settings::Entry e;
    e.key = key;
    e.kind = Settings::Kind::String;
    e.s = value;
    rows_[key] = std::move(e);
}

// An entry already stored under `to` is overwritten; when `from` is missing nothing changes. The
// key inside the entry has to change along with the map key, because StepUpsert writes the one in
// the entry.
bool SettingsRows::Rename(const std::string& from, const std::string& to) {
    auto it = rows_.find(from);
    if (it == rows_.end()) return false;
    if (from == to) return true;
    Settings::Entry e = std::move(it->second);
    rows_.erase(it);
    e.key = to;
    rows_[to] = std::move(e);
    return true;
}

// Keys with a common prefix lie next to each other in the sorted map, so the scan starts at the
// first candidate and stops at the first mismatch: among "a", "a.x", "a.y" and "b", the prefix
// "a." gives the middle two. An empty prefix gives all keys. The names are copies, so a step can
// rename or change rows while walking the list.
std::vector<std::string> SettingsRows::Keys(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto it = rows_.lower_bound(prefix); it != rows_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it)
        out.push_back(it->first);
    return out;
}

// A number belongs to one name. The same number and name again is ignored and the first body
// stays; another name throws, since stores already past that number would never run the second
// step.
void SettingsMigration::Register(Step step) {
    if (step.number < 1) throw std::invalid_argument("settings step numbers start at 1: \"" + step.name + "\"");
    if (!step.apply) throw std::invalid_argument("settings step " + std::to_string(step.number) + " has no body");
    // The store's lock comes before the registry's (opening reads the steps).
    const bool late = Settings::isOpen();
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.steps.find(step.number);
    if (it != r.steps.end()) {
        if (it->second.name == step.name) return;  // a register call run twice
        throw std::invalid_argument("settings step " + std::to_string(step.number) + " is taken by \"" +
                                    it->second.name + "\"; \"" + step.name + "\" needs another number");
    }
    if (late)
        Log::Warning("Settings: step " + std::to_string(step.number) + " (" + step.name +
                     ") was registered after the store opened; it runs at the next open");
    r.steps.emplace(step.number, std::move(step));
}

int SettingsMigration::currentFormat() {
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    // The highest number counts even with a gap below it: steps 1 and 3 give 3, and Migrate then
    // reports 2 as missing to a store that needs it.
    return r.steps.empty() ? 0 : r.steps.rbegin()->first;
}

std::vector<SettingsMigration::Step> SettingsMigration::Steps() {
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    std::vector<Step> out;
    for (auto& [n, st] : r.steps) out.push_back(st);
    return out;
}

void SettingsMigration::UnregisterForTest(int number) {
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    // Step 1 cannot be removed, so the registry is never empty and the current format stays at
    // least 1.
    if (number > 1) r.steps.erase(number);
}

void SettingsMigration::SetBeforeCommitHookForTest(std::function<void(int)> hook) {
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    r.beforeCommit = std::move(hook);
}

std::function<void(int)> SettingsMigration::beforeCommitHookForTest() {
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    // Returned as a copy, so Migrate calls the hook without holding the registry's lock. With none
    // set it is an empty function, which Migrate tests for.
    return r.beforeCommit;
}

}  // namespace engine
