#pragma once
// The server's SQLite helpers: a prepared statement that finalises itself, and opening a store
// file in WAL mode with its schema. Values always go in through bindings, never into SQL text.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace server {

struct SqlStatement {
    sqlite3_stmt* s = nullptr;
    bool owned = true;
    SqlStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    // A statement of a SqlCache: reset and unbound at the end, not finalised.
    explicit SqlStatement(sqlite3_stmt* cached) : s(cached), owned(false) {}
    ~SqlStatement() {
        if (owned) {
            sqlite3_finalize(s);
        } else if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    explicit operator bool() const { return s != nullptr; }
    void Text(int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    // An empty text is stored as NULL.
    void TextOrNull(int i, const std::string& v) {
        if (v.empty()) sqlite3_bind_null(s, i);
        else Text(i, v);
    }
    void Real(int i, double v) { sqlite3_bind_double(s, i, v); }
    void Int(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    void Null(int i) { sqlite3_bind_null(s, i); }
    std::string ColText(int i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, i))) : "";
    }
};

// Statements prepared once per connection and kept for its life (preparing cost more than running
// the small statements of a request). Finalised before the connection closes.
class SqlCache {
public:
    SqlCache() = default;
    ~SqlCache() { Clear(); }
    SqlCache(const SqlCache&) = delete;
    SqlCache& operator=(const SqlCache&) = delete;
    // Null when `sql` does not prepare (sqlite3_errmsg says why).
    sqlite3_stmt* Get(sqlite3* db, const std::string& sql) {
        auto it = kept_.find(sql);
        if (it != kept_.end()) return it->second;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) return nullptr;
        kept_.emplace(sql, s);
        return s;
    }
    void Clear() {
        for (auto& [sql, s] : kept_) sqlite3_finalize(s);
        kept_.clear();
    }

private:
    std::map<std::string, sqlite3_stmt*> kept_;
};

enum class SyncMode { Normal, Full };

// Opens (creating) the database at `path` in WAL mode and runs `schema`. `sync` Full syncs every
// commit before it returns; Normal syncs the log only at checkpoints (a commit survives a crash of
// the process, not of the machine). On failure `db` is null and `error` says why.
// `create`: a missing file is made (owner only, see CreatePrivateFile); otherwise it is an error.
inline bool OpenSqliteStore(const std::string& path, const char* schema, sqlite3*& db, std::string& error,
                            SyncMode sync, bool create = true) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr) !=
        SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        if (db) sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // Other server processes may hold the write lock on a shared file for a moment: retry every
    // millisecond for up to 5 s (SQLite's own back-off sleeps up to 100 ms at a time, which
    // turns every contended request into tens of milliseconds).
    sqlite3_busy_handler(
        db,
        [](void*, int attempts) {
            if (attempts >= 5000) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        },
        nullptr);
    char* msg = nullptr;
    const char* pragmas = sync == SyncMode::Full ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                                 : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
    if (sqlite3_exec(db, pragmas, nullptr, nullptr, &msg) != SQLITE_OK ||
        sqlite3_exec(db, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = "cannot set up " + path + ": " + (msg ? msg : "unknown error");
        sqlite3_free(msg);
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    return true;
}

// Runs `sql` (no values); false with `error` on failure.
inline bool ExecSql(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

}  // namespace server

namespace server {

// One numbered schema step of a store; `apply` runs inside the migration transaction.
struct SqliteMigration {
    int version;
    std::function<bool(sqlite3*, std::string& error)> apply;
};

// Brings `store`'s part of the file up to the last of `steps` (or `upTo` when not negative), each
// step once, in one write transaction, so processes opening the same file at once apply each step
// once. `version` gets the version reached.
inline bool RunSqliteMigrations(sqlite3* db, const char* store, const std::vector<SqliteMigration>& steps, int upTo,
                                int& version, std::string& error) {
    if (!ExecSql(db,
                 "CREATE TABLE IF NOT EXISTS schema_migrations (store TEXT NOT NULL, version INTEGER NOT NULL,"
                 " applied_at INTEGER NOT NULL, PRIMARY KEY (store, version))",
                 error))
        return false;
    if (!ExecSql(db, "BEGIN IMMEDIATE", error)) return false;
    auto rollback = [&] {
        std::string ignored;
        if (!sqlite3_get_autocommit(db)) ExecSql(db, "ROLLBACK", ignored);
        return false;
    };
    version = 0;
    {
        SqlStatement st(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations WHERE store = ?1");
        if (!st) {
            error = sqlite3_errmsg(db);
            return rollback();
        }
        st.Text(1, store);
        if (sqlite3_step(st.s) != SQLITE_ROW) {
            error = sqlite3_errmsg(db);
            return rollback();
        }
        version = static_cast<int>(sqlite3_column_int64(st.s, 0));
    }
    for (const auto& step : steps) {
        if (step.version <= version || (upTo >= 0 && step.version > upTo)) continue;
        if (!step.apply(db, error)) {
            error = "migration " + std::to_string(step.version) + " of " + store + ": " + error;
            return rollback();
        }
        SqlStatement st(db, "INSERT INTO schema_migrations (store, version, applied_at) VALUES (?1, ?2, strftime('%s','now'))");
        if (!st) {
            error = sqlite3_errmsg(db);
            return rollback();
        }
        st.Text(1, store);
        st.Int(2, step.version);
        if (sqlite3_step(st.s) != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return rollback();
        }
        version = step.version;
    }
    if (!ExecSql(db, "COMMIT", error)) return rollback();
    return true;
}

}  // namespace server
