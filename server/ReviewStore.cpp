#include "ReviewStore.h"
#include "Sqlite.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <cstdio>
#include <set>

namespace server {

namespace {

// Fresh files get this; files of earlier versions are brought up to it by Migrate.
const char* kReviewSchema =
    "CREATE TABLE IF NOT EXISTS reviews ("
    " review_id TEXT PRIMARY KEY,"
    " submission_key TEXT NOT NULL,"
    " submission_id TEXT,"
    " request_hash TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " game_id TEXT, package_name TEXT, device_id TEXT, idfa TEXT,"
    " email TEXT, paypal_account TEXT, item_name TEXT, item_currency TEXT,"
    " amount_cents INTEGER, item_value_cents INTEGER, achievement TEXT,"
    " status TEXT NOT NULL DEFAULT 'open',"
    " flag TEXT);"
    "CREATE TABLE IF NOT EXISTS devices ("
    " device_id TEXT PRIMARY KEY, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);";

const char* kColumns =
    "review_id, submission_key, submission_id, request_hash, created_at, game_id, package_name, device_id, idfa,"
    " email, paypal_account, item_name, item_currency, amount_cents, item_value_cents, achievement, status, flag";

// Earlier files keyed reviews on the body hash and kept amounts as REAL: add what is missing,
// derive it for the rows already there, and leave the old columns in place.
bool Migrate(sqlite3* db, std::string& error) {
    std::set<std::string> have;
    {
        SqlStatement st(db, "PRAGMA table_info(reviews)");
        if (!st) {
            error = sqlite3_errmsg(db);
            return false;
        }
        while (sqlite3_step(st.s) == SQLITE_ROW) have.insert(st.ColText(1));
    }
    const std::pair<const char*, const char*> added[] = {
        {"submission_key", "ALTER TABLE reviews ADD COLUMN submission_key TEXT"},
        {"submission_id", "ALTER TABLE reviews ADD COLUMN submission_id TEXT"},
        {"amount_cents", "ALTER TABLE reviews ADD COLUMN amount_cents INTEGER"},
        {"item_value_cents", "ALTER TABLE reviews ADD COLUMN item_value_cents INTEGER"},
        {"status", "ALTER TABLE reviews ADD COLUMN status TEXT NOT NULL DEFAULT 'open'"},
        {"flag", "ALTER TABLE reviews ADD COLUMN flag TEXT"},
    };
    for (auto& [column, sql] : added)
        if (!have.count(column) && !ExecSql(db, sql, error)) return false;
    if (!have.count("submission_key") &&
        !ExecSql(db, "UPDATE reviews SET submission_key = 'sha256:' || request_hash WHERE submission_key IS NULL",
                 error))
        return false;
    if (have.count("amount") && !have.count("amount_cents") &&
        !ExecSql(db,
                 "UPDATE reviews SET amount_cents = CAST(ROUND(amount * 100) AS INTEGER),"
                 " item_value_cents = CAST(ROUND(item_value * 100) AS INTEGER) WHERE amount_cents IS NULL",
                 error))
        return false;
    return ExecSql(db,
                   "CREATE UNIQUE INDEX IF NOT EXISTS reviews_by_submission ON reviews(submission_key);"
                   "CREATE INDEX IF NOT EXISTS reviews_by_device ON reviews(device_id, item_currency, status);",
                   error);
}

std::string NewReviewId() {
    unsigned char raw[12];
    if (RAND_bytes(raw, sizeof raw) != 1) return "";
    std::string id = "rv_";
    char hex[3];
    for (unsigned char b : raw) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        id += hex;
    }
    return id;
}

ReviewRecord ReadRow(SqlStatement& st) {
    ReviewRecord r;
    r.reviewId = st.ColText(0);
    r.submissionKey = st.ColText(1);
    r.submissionId = st.ColText(2);
    r.requestHash = st.ColText(3);
    r.timestamp = sqlite3_column_int64(st.s, 4);
    r.gameId = st.ColText(5);
    r.packageName = st.ColText(6);
    r.deviceId = st.ColText(7);
    r.idfa = st.ColText(8);
    r.email = st.ColText(9);
    r.paypalAccount = st.ColText(10);
    r.itemName = st.ColText(11);
    r.itemCurrency = st.ColText(12);
    r.amountCents = sqlite3_column_int64(st.s, 13);
    r.itemValueCents = sqlite3_column_int64(st.s, 14);
    r.achievement = st.ColText(15);
    r.status = st.ColText(16);
    r.flag = st.ColText(17);
    return r;
}

// Ends the transaction it was given unless told it was committed.
struct WriteTransaction {
    sqlite3* db;
    bool open = false;
    bool Begin(std::string& error) { return open = ExecSql(db, "BEGIN IMMEDIATE", error); }
    bool Commit(std::string& error) {
        if (!ExecSql(db, "COMMIT", error)) return false;
        open = false;
        return true;
    }
    ~WriteTransaction() {
        std::string ignored;
        if (open && !sqlite3_get_autocommit(db)) ExecSql(db, "ROLLBACK", ignored);
    }
};

}  // namespace

std::string Sha256Hex(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1) return "";
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", md[i]);
        out += hex;
    }
    return out;
}

ReviewStore::~ReviewStore() {
    if (db_) sqlite3_close(db_);
}

bool ReviewStore::Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // FULL: an accepted review is on disk before the device hears "accepted".
    if (!OpenSqliteStore(path, kReviewSchema, db_, error, SyncMode::Full)) return false;
    if (!Migrate(db_, error)) {
        error = "cannot bring " + path + " up to date: " + error;
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

std::optional<ReviewRecord> ReviewStore::FindLocked(const std::string& key, std::string& error) {
    std::string sql = std::string("SELECT ") + kColumns + " FROM reviews WHERE submission_key = ?1";
    SqlStatement st(db_, sql.c_str());
    if (!st) {
        error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    st.Text(1, key);
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) return ReadRow(st);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    return std::nullopt;
}

std::optional<ReviewRecord> ReviewStore::OpenReviewLocked(const std::string& deviceId, const std::string& currency,
                                                          std::string& error) {
    std::string sql = std::string("SELECT ") + kColumns +
                      " FROM reviews WHERE device_id = ?1 AND item_currency = ?2 AND status = 'open' LIMIT 1";
    SqlStatement st(db_, sql.c_str());
    if (!st) {
        error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    st.Text(1, deviceId);
    st.Text(2, currency);
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) return ReadRow(st);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    return std::nullopt;
}

std::optional<ReviewRecord> ReviewStore::FindByKey(const std::string& key, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        error = "review store is not open";
        return std::nullopt;
    }
    return FindLocked(key, error);
}

ReviewStore::Result ReviewStore::Insert(ReviewRecord r) {
    std::lock_guard<std::mutex> lock(mutex_);
    Result out;
    auto fail = [&](const std::string& why) {
        out.outcome = Outcome::Error;
        out.error = why.empty() ? std::string(sqlite3_errmsg(db_)) : why;
        return out;
    };
    if (!db_) return fail("review store is not open");
    // The write lock first: another process may be storing this very submission right now.
    WriteTransaction tx{db_};
    std::string error;
    if (!tx.Begin(error)) return fail(error);
    auto known = [&](const ReviewRecord& earlier) {
        out.outcome = earlier.requestHash == r.requestHash ? Outcome::Repeat : Outcome::KeyReused;
        out.record = earlier;
        return out;
    };
    if (auto earlier = FindLocked(r.submissionKey, error)) return known(*earlier);
    if (!error.empty()) return fail(error);
    if (auto open = OpenReviewLocked(r.deviceId, r.itemCurrency, error)) {
        out.outcome = Outcome::OpenExists;
        out.record = *open;
        return out;
    }
    if (!error.empty()) return fail(error);

    std::string sql = std::string("INSERT INTO reviews (") + kColumns +
                      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"
                      " ON CONFLICT(submission_key) DO NOTHING";
    for (int attempt = 0; attempt < 3; ++attempt) {
        r.reviewId = NewReviewId();
        if (r.reviewId.empty()) return fail("no random source for review ids");
        SqlStatement st(db_, sql.c_str());
        if (!st) return fail("");
        st.Text(1, r.reviewId);
        st.Text(2, r.submissionKey);
        st.TextOrNull(3, r.submissionId);
        st.Text(4, r.requestHash);
        st.Int(5, r.timestamp);
        st.Text(6, r.gameId);
        st.Text(7, r.packageName);
        st.Text(8, r.deviceId);
        st.Text(9, r.idfa);
        st.Text(10, r.email);
        st.Text(11, r.paypalAccount);
        st.Text(12, r.itemName);
        st.Text(13, r.itemCurrency);
        st.Int(14, r.amountCents);
        st.Int(15, r.itemValueCents);
        st.Text(16, r.achievement);
        st.Text(17, r.status);
        st.TextOrNull(18, r.flag);
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) {
            if (sqlite3_changes(db_) == 0) {
                // Nothing inserted: the key is there after all; answer with what is stored.
                auto earlier = FindLocked(r.submissionKey, error);
                if (!earlier) return fail(error.empty() ? "submission vanished after a clash" : error);
                return known(*earlier);
            }
            if (!tx.Commit(error)) return fail(error);
            out.outcome = Outcome::Stored;
            out.record = r;
            return out;
        }
        if ((rc & 0xff) != SQLITE_CONSTRAINT) return fail("");
        // A clash on the review id itself: draw again.
    }
    return fail("could not draw a unique review id");
}

int64_t ReviewStore::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return 0;
    SqlStatement st(db_, "SELECT COUNT(*) FROM reviews");
    if (!st || sqlite3_step(st.s) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(st.s, 0);
}

bool ReviewStore::NoteDevice(const std::string& deviceId, int64_t now, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        error = "review store is not open";
        return false;
    }
    SqlStatement st(db_,
                    "INSERT INTO devices (device_id, first_seen, last_seen) VALUES (?1, ?2, ?2)"
                    " ON CONFLICT(device_id) DO UPDATE SET last_seen = excluded.last_seen");
    if (!st) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    st.Text(1, deviceId);
    st.Int(2, now);
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::optional<bool> ReviewStore::KnownDevice(const std::string& deviceId, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        error = "review store is not open";
        return std::nullopt;
    }
    SqlStatement st(db_, "SELECT 1 FROM devices WHERE device_id = ?1");
    if (!st) {
        error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    st.Text(1, deviceId);
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    error = sqlite3_errmsg(db_);
    return std::nullopt;
}

}  // namespace server
