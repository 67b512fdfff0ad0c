// The SQLite engines of the review store and the log store (Store.h). One connection per store
// behind a mutex; several processes may share the file (writes serialise on its write lock).
#include <sqlite3.h>

#include <mutex>
#include <set>

#include "Sqlite.h"
#include "Store.h"

namespace server {

namespace {

// The order here is a contract: ReadSqliteReview reads these columns by 0-based position and
// Insert binds them by 1-based position, so amount_cents is column 13 there and parameter 14 here.
// A column added or moved has to change in all three places.
const char* kSqliteReviewColumns =
    "review_id, submission_key, submission_id, request_hash, created_at, game_id, package_name, device_id, idfa,"
    " email, paypal_account, item_name, item_currency, amount_cents, item_value_cents, achievement, status, flag";

// On a file that already has a reviews table, IF NOT EXISTS leaves that table as it is, and step 2
// adds the columns it lacks. The uniqueness of submission_key also comes from step 2, not from
// this table definition.
bool CreateReviewTables(sqlite3* db, std::string& error) {
    return ExecSql(db,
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
                   " device_id TEXT PRIMARY KEY, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);",
                   error);
}

// Files of the earliest form keyed reviews on the body hash and kept amounts as REAL: add what is
// missing, derive it for the rows already there, and leave the old columns in place.
bool KeyOnSubmission(sqlite3* db, std::string& error) {
    // The columns as they were before this step changed anything. The back-fills below test this
    // snapshot, because by then the table itself has the new columns and could no longer tell an
    // old file from a new one.
    std::set<std::string> have;
    {
        // Scoped so that the statement is finalised before ALTER TABLE touches the same table.
        // Column 1 of table_info is the column's name.
        SqlStatement st(db, "PRAGMA table_info(reviews)");
        if (!st) {
            error = sqlite3_errmsg(db);
            return false;
        }
        while (sqlite3_step(st.s) == SQLITE_ROW) have.insert(st.ColText(1));
    }
    // SQLite refuses to add a NOT NULL column without a non-null default, so submission_key is
    // added as nullable and filled afterwards, while status brings its default and turns the
    // existing rows into open reviews.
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
    // A row with request hash ab12 gets the key "sha256:ab12". Two old rows with the same hash
    // would make the unique index below fail, which rolls the whole migration back.
    if (!have.count("submission_key") &&
        !ExecSql(db, "UPDATE reviews SET submission_key = 'sha256:' || request_hash WHERE submission_key IS NULL",
                 error))
        return false;
    // Tables made by step 1 have no amount column and skip this. ROUND has to come before the
    // cast, which truncates: 0.29 * 100 is 28.999999999999996 as a double and would become 28
    // cents instead of 29.
    if (have.count("amount") && !have.count("amount_cents") &&
        !ExecSql(db,
                 "UPDATE reviews SET amount_cents = CAST(ROUND(amount * 100) AS INTEGER),"
                 " item_value_cents = CAST(ROUND(item_value * 100) AS INTEGER) WHERE amount_cents IS NULL",
                 error))
        return false;
    // Insert's ON CONFLICT(submission_key) resolves against this index; without it SQLite rejects
    // that statement when preparing it.
    return ExecSql(db, "CREATE UNIQUE INDEX IF NOT EXISTS reviews_by_submission ON reviews(submission_key);", error);
}

// Steps run in list order and are recorded by version, so a file that has passed a step does not
// run it again. Changing an existing step therefore leaves such files untouched; a schema change
// belongs in a new step at the end with a higher version.
const std::vector<SqliteMigration>& ReviewMigrations() {
    static const std::vector<SqliteMigration> steps = {
        {1, CreateReviewTables},
        {2, KeyOnSubmission},
        {3,
         [](sqlite3* db, std::string& error) {
             // Serves the lookup in OpenReviewLocked, which filters on these three columns. It is
             // not unique: the limit of one open review per device and currency rests on the check
             // Insert makes inside its transaction.
             return ExecSql(db, "CREATE INDEX IF NOT EXISTS reviews_by_device ON reviews(device_id, item_currency, status)",
                            error);
         }},
    };
    return steps;
}

// Numbered separately from the review steps. Versions are recorded under the store's name, so both
// sequences can start at 1 even when the two stores share a file.
const std::vector<SqliteMigration>& LogMigrations() {
    static const std::vector<SqliteMigration> steps = {
        {1,
         [](sqlite3* db, std::string& error) {
             // AUTOINCREMENT does not hand out an id again after its row is deleted, so reading by
             // id gives the order of insertion.
             return ExecSql(db,
                            "CREATE TABLE IF NOT EXISTS sdk_logs ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " event TEXT NOT NULL,"
                            " client_ts TEXT, log_index TEXT, device_id TEXT, session_id TEXT,"
                            " value TEXT, record TEXT NOT NULL,"
                            " received_ms INTEGER NOT NULL);"
                            "CREATE INDEX IF NOT EXISTS sdk_logs_event ON sdk_logs(event);",
                            error);
         }},
    };
    return steps;
}

// Expects a statement standing on a row selected with kSqliteReviewColumns. NULL reads as an empty
// text or as 0, so a submission id or flag stored as NULL comes back as "", and an amount that was
// never filled in comes back as 0 cents.
ReviewRecord ReadSqliteReview(SqlStatement& st) {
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
    // IMMEDIATE takes the file's write lock at once, so what the transaction reads cannot be
    // changed by another process before it writes. A plain BEGIN would take that lock at the first
    // write, after the checks had been made.
    bool Begin(std::string& error) { return open = ExecSql(db, "BEGIN IMMEDIATE", error); }
    bool Commit(std::string& error) {
        // When the commit fails, open stays true and the destructor rolls back.
        if (!ExecSql(db, "COMMIT", error)) return false;
        open = false;
        return true;
    }
    ~WriteTransaction() {
        std::string ignored;
        // SQLite ends the transaction by itself after some errors, such as a full disk; autocommit
        // is then back on and a ROLLBACK would only fail.
        if (open && !sqlite3_get_autocommit(db)) ExecSql(db, "ROLLBACK", ignored);
    }
};

// A failed query also gives 0, so the result cannot tell an empty table from an error.
int64_t SqliteCount(sqlite3* db, const char* sql) {
    SqlStatement st(db, sql);
    return st && sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

// One connection, used under mutex_. The public operations take the mutex and the helpers ending
// in Locked expect it to be held. It is not recursive, so one public operation must not call
// another that locks.
class SqliteReviews final : public ReviewStorage {
public:
    // sqlite3_close refuses a connection that still has unfinalised statements. The methods keep
    // theirs in local variables, so none outlives its call.
    ~SqliteReviews() override {
        if (db_) sqlite3_close(db_);
    }
    bool Open(const std::string& path, int upTo, std::string& error) {
        // FULL: an accepted review is on disk before the device hears "accepted".
        if (!OpenSqliteStore(path, "", db_, error, SyncMode::Full)) return false;
        // The tables come from these steps, which is why the schema text passed above is empty. If
        // a step fails, db_ stays set and the destructor closes it.
        if (!RunSqliteMigrations(db_, "reviews", ReviewMigrations(), upTo, version_, error)) {
            error = "cannot bring " + path + " up to date: " + error;
            return false;
        }
        return true;
    }
    Engine engine() const override { return Engine::Sqlite; }
    int SchemaVersion() override { return version_; }

    std::optional<ReviewRecord> FindByKey(const std::string& key, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return FindLocked(key, error);
    }

    // The key is checked before the open review, and the order matters: a resend of a submission
    // whose own review is still open must be answered as Repeat, while the other order would
    // report OpenExists.
    ReviewInsertResult Insert(ReviewRecord r) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ReviewInsertResult out;
        // An empty reason means SQLite's own message. It is copied here, before the transaction's
        // destructor runs ROLLBACK and replaces the connection's last error.
        auto fail = [&](const std::string& why) {
            out.outcome = ReviewOutcome::Error;
            out.error = why.empty() ? std::string(sqlite3_errmsg(db_)) : why;
            return out;
        };
        // The write lock first: another process may be storing this very submission right now.
        WriteTransaction tx{db_};
        std::string error;
        if (!tx.Begin(error)) return fail(error);
        // The same key with the same body hash is a resend; with another hash the key was used for
        // a different body. Both answers carry the stored record, not the new one.
        auto known = [&](const ReviewRecord& earlier) {
            out.outcome = earlier.requestHash == r.requestHash ? ReviewOutcome::Repeat : ReviewOutcome::KeyReused;
            out.record = earlier;
            return out;
        };
        if (auto earlier = FindLocked(r.submissionKey, error)) return known(*earlier);
        // FindLocked gives nothing both for an absent key and for a failed query; error is what
        // separates them, and it is still empty here if the query worked.
        if (!error.empty()) return fail(error);
        // Only status 'open' blocks. A device whose earlier review was approved or rejected can
        // store a new one in the same currency.
        if (auto open = OpenReviewLocked(r.deviceId, r.itemCurrency, error)) {
            out.outcome = ReviewOutcome::OpenExists;
            out.record = *open;
            return out;
        }
        if (!error.empty()) return fail(error);

        // DO NOTHING covers a clash on submission_key alone. A clash on review_id still fails the
        // statement, and the retry loop depends on that.
        std::string sql = std::string("INSERT INTO reviews (") + kSqliteReviewColumns +
                          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"
                          " ON CONFLICT(submission_key) DO NOTHING";
        // Each pass draws a new id and prepares the statement afresh; the other values stay the
        // same.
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
                // DO NOTHING also ends in SQLITE_DONE, so the change count is what shows whether a
                // row went in.
                if (sqlite3_changes(db_) == 0) {
                    // Nothing inserted: the key is there after all; answer with what is stored.
                    auto earlier = FindLocked(r.submissionKey, error);
                    if (!earlier) return fail(error.empty() ? "submission vanished after a clash" : error);
                    return known(*earlier);
                }
                // Stored is reported after the commit succeeded. If it fails, the destructor rolls
                // back and the caller gets Error with nothing kept.
                if (!tx.Commit(error)) return fail(error);
                out.outcome = ReviewOutcome::Stored;
                out.record = r;
                return out;
            }
            // The low byte is the primary code, so an extended code matches too:
            // SQLITE_CONSTRAINT_PRIMARYKEY is 1555, and 1555 & 0xff is 19, SQLITE_CONSTRAINT. Such
            // a failure undoes the statement but leaves the transaction open, so the next pass can
            // go on inside it.
            if ((rc & 0xff) != SQLITE_CONSTRAINT) return fail("");
            // A clash on the review id itself: draw again.
        }
        return fail("could not draw a unique review id");
    }

    int64_t Count() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return SqliteCount(db_, "SELECT COUNT(*) FROM reviews");
    }

    // The first call for a device sets both times; later ones move last_seen alone. Calls at 100
    // and 500 leave first_seen at 100 and last_seen at 500.
    bool NoteDevice(const std::string& deviceId, int64_t now, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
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

    // Three answers: true, false for a device without a row, and none with error set when the
    // query failed. Callers must not take the last for an unknown device.
    std::optional<bool> KnownDevice(const std::string& deviceId, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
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

    bool Ping(std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // COUNT gives one row even though WHERE 0 matches nothing, so a healthy store answers
        // without its rows being counted. Preparing the statement still needs the table, so a
        // missing one fails the check.
        SqlStatement st(db_, "SELECT COUNT(*) FROM reviews WHERE 0");
        if (st && sqlite3_step(st.s) == SQLITE_ROW) return true;
        error = sqlite3_errmsg(db_);
        return false;
    }

private:
    // Needs mutex_ held. error is left alone when no row matches, so the caller has to pass it in
    // empty to tell absent from failed.
    std::optional<ReviewRecord> FindLocked(const std::string& key, std::string& error) {
        std::string sql = std::string("SELECT ") + kSqliteReviewColumns + " FROM reviews WHERE submission_key = ?1";
        SqlStatement st(db_, sql.c_str());
        if (!st) {
            error = sqlite3_errmsg(db_);
            return std::nullopt;
        }
        st.Text(1, key);
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) return ReadSqliteReview(st);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    // Needs mutex_ held and, for Insert, the write transaction as well; otherwise another process
    // could add an open review between this check and the insert. error works as in FindLocked.
    std::optional<ReviewRecord> OpenReviewLocked(const std::string& deviceId, const std::string& currency,
                                                 std::string& error) {
        std::string sql = std::string("SELECT ") + kSqliteReviewColumns +
                          " FROM reviews WHERE device_id = ?1 AND item_currency = ?2 AND status = 'open' LIMIT 1";
        SqlStatement st(db_, sql.c_str());
        if (!st) {
            error = sqlite3_errmsg(db_);
            return std::nullopt;
        }
        st.Text(1, deviceId);
        st.Text(2, currency);
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) return ReadSqliteReview(st);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
        return std::nullopt;
    }

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    int version_ = 0;
};

// Has its own connection and mutex, so when it shares a file with the review store the two meet at
// SQLite's write lock, not at mutex_.
class SqliteLogs final : public LogStorage {
public:
    ~SqliteLogs() override {
        if (db_) sqlite3_close(db_);
    }
    bool Open(const std::string& path, int upTo, bool readOnly, std::string& error) {
        if (readOnly) {
            // Dumping never creates or changes a database.
            if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                // A failed open usually still yields a handle. It holds the message, and the
                // destructor closes it.
                error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
                return false;
            }
            // The migrations are skipped on this path, so version_ stays 0 and a missing sdk_logs
            // table shows up at the first query.
            return true;
        }
        // Analytics records may lose their last moments to a power cut: NORMAL keeps the collector
        // fast (a committed batch survives a crash of the process). Reviews (money) use FULL.
        if (!OpenSqliteStore(path, "", db_, error, SyncMode::Normal)) return false;
        if (!RunSqliteMigrations(db_, "logs", LogMigrations(), upTo, version_, error)) {
            error = "cannot bring " + path + " up to date: " + error;
            return false;
        }
        return true;
    }
    Engine engine() const override { return Engine::Sqlite; }
    int SchemaVersion() override { return version_; }

    // A batch is stored whole or not at all: a failing row returns early and the transaction's
    // destructor drops the rows before it. The rows share one arrival time, and an empty batch
    // succeeds without storing anything.
    bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        WriteTransaction tx{db_};
        if (!tx.Begin(error)) {
            error = "cannot begin: " + error;
            return false;
        }
        // Declared after tx, so it is finalised before tx's destructor rolls back.
        SqlStatement st(db_,
                        "INSERT INTO sdk_logs (event, client_ts, log_index, device_id, session_id, value, record, received_ms)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        if (!st) {
            error = std::string("cannot store: ") + sqlite3_errmsg(db_);
            return false;
        }
        for (const LogRow& row : rows) {
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            // On the first row this does nothing.
            sqlite3_reset(st.s);
            // Empty texts become NULL, and event and record are NOT NULL columns, so a row with
            // either one empty fails the whole batch.
            st.TextOrNull(1, row.event);
            st.TextOrNull(2, row.clientTs);
            st.TextOrNull(3, row.logIndex);
            st.TextOrNull(4, row.deviceId);
            st.TextOrNull(5, row.sessionId);
            st.TextOrNull(6, row.value);
            st.TextOrNull(7, row.record);
            st.Int(8, receivedMs);
            if (sqlite3_step(st.s) != SQLITE_DONE) {
                error = std::string("cannot store: ") + sqlite3_errmsg(db_);
                return false;
            }
        }
        if (!tx.Commit(error)) {
            error = "cannot commit: " + error;
            return false;
        }
        return true;
    }

    // Hands over rows one at a time, oldest first; an empty event selects all of them. visit runs
    // with mutex_ held, so it must not call back into this store, and a slow visitor holds up
    // inserts.
    bool Read(const std::string& event, const std::function<void(LogRow&&)>& visit, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        SqlStatement st(db_, event.empty()
                                 ? "SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms"
                                   " FROM sdk_logs ORDER BY id"
                                 : "SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms"
                                   " FROM sdk_logs WHERE event = ?1 ORDER BY id");
        if (!st) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        // The unfiltered query has no parameter to bind.
        if (!event.empty()) st.TextOrNull(1, event);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            LogRow r;
            r.id = sqlite3_column_int64(st.s, 0);
            r.event = st.ColText(1);
            r.clientTs = st.ColText(2);
            r.logIndex = st.ColText(3);
            r.deviceId = st.ColText(4);
            r.sessionId = st.ColText(5);
            r.value = st.ColText(6);
            r.record = st.ColText(7);
            r.receivedMs = sqlite3_column_int64(st.s, 8);
            visit(std::move(r));
        }
        // The loop also ends on an error, so rows already visited may be just a part of the result
        // when this returns false.
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
        return rc == SQLITE_DONE;
    }

    int64_t Count() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return SqliteCount(db_, "SELECT COUNT(*) FROM sdk_logs");
    }

    bool Ping(std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        SqlStatement st(db_, "SELECT COUNT(*) FROM sdk_logs WHERE 0");
        if (st && sqlite3_step(st.s) == SQLITE_ROW) return true;
        error = sqlite3_errmsg(db_);
        return false;
    }

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    int version_ = 0;
};

}  // namespace

std::unique_ptr<ReviewStorage> OpenSqliteReviews(const std::string& path, std::string& error, int upTo) {
    auto s = std::make_unique<SqliteReviews>();
    // On failure the half-opened store is destroyed here, which closes its connection; the caller
    // gets null and the reason in error.
    if (!s->Open(path, upTo, error)) return nullptr;
    return s;
}

// With readOnly set, upTo has no effect, because no migration runs.
std::unique_ptr<LogStorage> OpenSqliteLogs(const std::string& path, std::string& error, int upTo, bool readOnly) {
    auto s = std::make_unique<SqliteLogs>();
    if (!s->Open(path, upTo, readOnly, error)) return nullptr;
    return s;
}

}  // namespace server
