#include "platform/core/Settings.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
constexpr int kKindInt = 1, kKindFloat = 2, kKindString = 3;

struct Store {
    // Recursive: a log listener running on this thread may read settings.
    std::recursive_mutex m;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    std::string path;
    std::map<std::string, Settings::Entry> values;
    std::set<std::string> setWhileClosed;
    int txDepth = 0;
    bool txFailed = false;  // a write inside the open transaction did not reach the database
};
Store& SettingsStore() {
    static Store* s = new Store;
    return *s;
}

std::string DbError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

void Finalize(Store& s) {
    for (sqlite3_stmt** st : {&s.upsert, &s.del, &s.delAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
}

bool Exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        err = msg ? msg : DbError(db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Opens the database and reads every row; false with `err` when it is not usable.
bool OpenDb(Store& s, const std::string& path, std::map<std::string, Settings::Entry>& rows, std::string& err) {
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        err = DbError(s.db);
        Finalize(s);
        return false;
    }
    sqlite3_busy_timeout(s.db, 2000);
    sqlite3_stmt* q = nullptr;
    bool ok = Exec(s.db, "PRAGMA journal_mode=WAL", err) && Exec(s.db, "PRAGMA synchronous=NORMAL", err) &&
              Exec(s.db,
                   "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                   "value)",
                   err);
    if (ok) {
        // A damaged file can open and still fail later: check it now, while moving it aside is safe.
        if (sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &q, nullptr) != SQLITE_OK) {
            ok = false;
            err = DbError(s.db);
        } else {
            int rc = sqlite3_step(q);
            if (rc != SQLITE_ROW || std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) != "ok") {
                ok = false;
                err = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(q, 0)) : DbError(s.db);
            }
            sqlite3_finalize(q);
            q = nullptr;
        }
    }
    if (ok && sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM settings", -1, &q, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(q, 0)));
            int kind = sqlite3_column_int(q, 1);
            int type = sqlite3_column_type(q, 2);
            Settings::Entry e;
            e.key = key;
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
                e.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)),
                           static_cast<size_t>(sqlite3_column_bytes(q, 2)));
            } else {
                Log::Warning("Settings: \"" + key + "\" has an unknown kind or a value of the wrong type; ignored");
                continue;
            }
            rows[key] = std::move(e);
        }
        if (rc != SQLITE_DONE) {
            ok = false;
            err = DbError(s.db);
        }
    } else if (ok) {
        ok = false;
        err = DbError(s.db);
    }
    sqlite3_finalize(q);
    if (ok) {
        ok = sqlite3_prepare_v3(s.db,
                                "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                -1, SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v3(s.db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.del,
                                nullptr) == SQLITE_OK &&
             sqlite3_prepare_v3(s.db, "DELETE FROM settings", -1, SQLITE_PREPARE_PERSISTENT, &s.delAll, nullptr) ==
                 SQLITE_OK;
        if (!ok) err = DbError(s.db);
    }
    if (!ok) Finalize(s);
    return ok;
}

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

void Write(Store& s, const Settings::Entry& e) {
    if (!s.db) {
        s.setWhileClosed.insert(e.key);
        return;
    }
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
    if (sqlite3_step(st) != SQLITE_DONE) {
        Log::Error("Settings: cannot store \"" + e.key + "\": " + DbError(s.db));
        if (s.txDepth > 0) s.txFailed = true;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void Set(Settings::Entry e) {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    auto& slot = s.values[e.key];
    slot = std::move(e);
    Write(s, slot);
}

const Settings::Entry* Get(const std::string& key, Settings::Kind kind) {
    auto& s = SettingsStore();
    auto it = s.values.find(key);
    return it != s.values.end() && it->second.kind == kind ? &it->second : nullptr;
}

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
    if (fs::create_directories(dataDir, ec)) fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    s.path = dataDir + "/settings.sqlite3";
    const bool existed = fs::exists(s.path, ec);
    std::map<std::string, Entry> rows;
    std::string err;
    if (!OpenDb(s, s.path, rows, err)) {
        Log::Error("Settings: cannot open " + s.path + ": " + err);
        rows.clear();
        if (!existed || !MoveAside(s.path) || !OpenDb(s, s.path, rows, err)) {
            if (existed) Log::Error("Settings: cannot open " + s.path + ": " + err);
            Log::Error("Settings: keeping values in memory only");
            return false;
        }
    }
    // What was set before opening is newer than the file.
    std::map<std::string, Entry> early;
    for (auto& k : s.setWhileClosed) {
        auto it = s.values.find(k);
        if (it != s.values.end()) early[k] = it->second;
    }
    s.setWhileClosed.clear();
    s.values = std::move(rows);
    for (auto& [k, e] : early) {
        s.values[k] = e;
        Write(s, e);
    }
    return true;
}

void Settings::Close() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    Finalize(s);
    s.values.clear();
    s.setWhileClosed.clear();
}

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
    s.setWhileClosed.erase(key);
    if (!s.db) return;
    sqlite3_bind_text(s.del, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(s.del) != SQLITE_DONE) {
        Log::Error("Settings: cannot delete \"" + key + "\": " + DbError(s.db));
        if (s.txDepth > 0) s.txFailed = true;
    }
    sqlite3_reset(s.del);
    sqlite3_clear_bindings(s.del);
}

void Settings::DeleteAll() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    s.values.clear();
    s.setWhileClosed.clear();
    if (!s.db) return;
    if (sqlite3_step(s.delAll) != SQLITE_DONE) Log::Error("Settings: cannot delete all: " + DbError(s.db));
    sqlite3_reset(s.delAll);
}

void Settings::Save() {
    auto& s = SettingsStore();
    std::lock_guard<std::recursive_mutex> lock(s.m);
    if (!s.db) return;
    // Every Set is already committed; this only folds the log into the main file.
    sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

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
    const auto before = s.values;
    const auto beforeClosed = s.setWhileClosed;
    auto restore = [&] {
        s.values = before;
        s.setWhileClosed = beforeClosed;
    };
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
        Exec(s.db, "PRAGMA synchronous=NORMAL", err);
        return false;
    }
    s.txDepth = 1;
    s.txFailed = false;
    bool ok = false;
    try {
        ok = writes();
    } catch (...) {
        s.txDepth = 0;
        Exec(s.db, "ROLLBACK", err);
        Exec(s.db, "PRAGMA synchronous=NORMAL", err);
        restore();
        throw;
    }
    s.txDepth = 0;
    if (ok && !s.txFailed && !Exec(s.db, "COMMIT", err)) {
        Log::Error("Settings: cannot commit a transaction: " + err);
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

}  // namespace engine
