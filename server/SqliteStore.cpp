// The SQLite engines of the review store and the log store (Store.h). One connection per store
// behind a mutex; several processes may share the file (writes serialise on its write lock).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "Sqlite.h"
#include "Store.h"

namespace server {

namespace {

// The order here is a contract: ReadSqliteReview reads these columns by position and InsertWork
// binds ?1 to ?18 in the same order. A column added or moved here has to change in both places
// too.
const char* kSqliteReviewColumns =
    "review_id, submission_key, submission_id, request_hash, created_at, game_id, package_name, device_id, idfa,"
    " email, paypal_account, item_name, item_currency, amount_cents, item_value_cents, achievement, status, flag";

// IF NOT EXISTS lets this step pass over a file that already has a reviews table but no migration
// record; KeyOnSubmission then adds the columns such a table lacks. The submission key is not
// unique yet at this point. That comes with the index made in step 2, which the ON CONFLICT clause
// in InsertWork needs in order to prepare.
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
    // The column names as they were before this step changes anything. The later tests use this
    // set to tell columns that were just added, and need filling, from columns that were there
    // already. It must not be refreshed after the ALTER statements.
    std::set<std::string> have;
    {
        // table_info gives one row per column, with the column's name at index 1.
        SqlStatement st(db, "PRAGMA table_info(reviews)");
        if (!st) {
            error = sqlite3_errmsg(db);
            return false;
        }
        while (sqlite3_step(st.s) == SQLITE_ROW) have.insert(st.ColText(1));
    }
    // submission_key is added without NOT NULL because SQLite refuses to add a NOT NULL column
    // that has no default. status can be NOT NULL since its default fills the existing rows.
    const std::pair<const char*, const char*> added[] = {
        {"submission_key", "ALTER TABLE reviews ADD COLUMN submission_key TEXT"},
        {"submission_id", "ALTER TABLE reviews ADD COLUMN submission_id TEXT"},
        {"amount_cents", "ALTER TABLE reviews ADD COLUMN amount_cents INTEGER"},
        {"item_value_cents", "ALTER TABLE reviews ADD COLUMN item_value_cents INTEGER"},
        {"status", "ALTER TABLE reviews ADD COLUMN status TEXT NOT NULL DEFAULT 'open'"},
        {"flag", "ALTER TABLE reviews ADD COLUMN flag TEXT"},
    };
    // SQLite has no IF NOT EXISTS for ADD COLUMN and fails on a duplicate name, so columns already
    // present are skipped. On a table fresh from step 1 nothing is added here.
    for (auto& [column, sql] : added)
        if (!have.count(column) && !ExecSql(db, sql, error)) return false;
    // Rows without a key get one made from their body hash, so a hash of ab12 becomes the key
    // sha256:ab12. Left at NULL, they would not be found by FindOn, and a resend of an old
    // submission would be stored a second time.
    if (!have.count("submission_key") &&
        !ExecSql(db, "UPDATE reviews SET submission_key = 'sha256:' || request_hash WHERE submission_key IS NULL",
                 error))
        return false;
    // ROUND comes before the cast because a cast to INTEGER cuts off the fraction: 0.29 * 100 is
    // slightly below 29 in floating point and would become 28 cents instead of 29.
    if (have.count("amount") && !have.count("amount_cents") &&
        !ExecSql(db,
                 "UPDATE reviews SET amount_cents = CAST(ROUND(amount * 100) AS INTEGER),"
                 " item_value_cents = CAST(ROUND(item_value * 100) AS INTEGER) WHERE amount_cents IS NULL",
                 error))
        return false;
    // This index makes the submission key unique across processes that share the file. InsertWork
    // names it as its conflict target, and FindOn looks keys up through it.
    return ExecSql(db, "CREATE UNIQUE INDEX IF NOT EXISTS reviews_by_submission ON reviews(submission_key);", error);
}

// Steps must stay in ascending order, since the runner skips a step whose number is not above the
// version reached so far. A file that has passed a step does not run it again, so a schema change
// belongs in a new step at the end; editing an old one would leave existing files as they are.
const std::vector<SqliteMigration>& ReviewMigrations() {
    static const std::vector<SqliteMigration> steps = {
        {1, CreateReviewTables},
        {2, KeyOnSubmission},
        {3,
         [](sqlite3* db, std::string& error) {
             // Serves the lookup of an open review by device and currency, which InsertWork makes
             // for a new key and DecideWork makes before it reopens a review.
             return ExecSql(db, "CREATE INDEX IF NOT EXISTS reviews_by_device ON reviews(device_id, item_currency, status)",
                            error);
         }},
        // The operator's listing pages by age, all or of one status.
        {4,
         [](sqlite3* db, std::string& error) {
             // List sorts by created_at, so these indexes let it walk reviews in age order, either
             // over the whole table or within one status, without sorting them first.
             return ExecSql(db,
                            "CREATE INDEX IF NOT EXISTS reviews_by_age ON reviews(created_at);"
                            "CREATE INDEX IF NOT EXISTS reviews_by_status_age ON reviews(status, created_at);",
                            error);
         }},
        // Decisions: who and when, the reason and what became of the amount, when the device first
        // received the verdict, and one audit line per decision.
        {5,
         [](sqlite3* db, std::string& error) {
             // The ALTER statements here would fail on a second run because the columns would
             // exist. That cannot happen through the runner, as the step and its version row
             // commit in one transaction. The index on account and device holds both columns that
             // OtherDevicesOfAccount needs.
             return ExecSql(db,
                            "ALTER TABLE reviews ADD COLUMN decided_at INTEGER;"
                            "ALTER TABLE reviews ADD COLUMN decided_by TEXT;"
                            "ALTER TABLE reviews ADD COLUMN reason TEXT;"
                            "ALTER TABLE reviews ADD COLUMN forfeit INTEGER NOT NULL DEFAULT 0;"
                            "ALTER TABLE reviews ADD COLUMN delivered_at INTEGER;"
                            "CREATE TABLE IF NOT EXISTS review_decisions ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " review_id TEXT NOT NULL, action TEXT NOT NULL, reason TEXT,"
                            " forfeit INTEGER NOT NULL DEFAULT 0, decided_by TEXT, decided_at INTEGER NOT NULL);"
                            "CREATE INDEX IF NOT EXISTS review_decisions_by_review ON review_decisions(review_id, id);"
                            "ALTER TABLE devices ADD COLUMN channel TEXT;"
                            "CREATE INDEX IF NOT EXISTS reviews_by_account ON reviews(paypal_account, device_id);",
                            error);
         }},
        // The operator console: who may sign in (a password hash, never the password) and what
        // they did besides decisions.
        {6,
         [](sqlite3* db, std::string& error) {
             // name is the primary key because PutOperator relies on a conflict on it to turn an
             // insert into an update. In console_audit, review_id may be NULL for actions that
             // concern no review.
             return ExecSql(db,
                            "CREATE TABLE IF NOT EXISTS operators ("
                            " name TEXT PRIMARY KEY, role TEXT NOT NULL, hash TEXT NOT NULL, created_at INTEGER NOT NULL);"
                            "CREATE TABLE IF NOT EXISTS console_audit ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, by TEXT NOT NULL,"
                            " action TEXT NOT NULL, review_id TEXT, detail TEXT);"
                            "CREATE INDEX IF NOT EXISTS console_audit_by_review ON console_audit(review_id, id);"
                            "CREATE INDEX IF NOT EXISTS review_decisions_by_time ON review_decisions(decided_at);",
                            error);
         }},
    };
    return steps;
}

// These steps are numbered apart from the review steps: the runner records them under the store
// name "logs", so both sets can count from 1 even in the same file.
const std::vector<SqliteMigration>& LogMigrations() {
    static const std::vector<SqliteMigration> steps = {
        {1,
         [](sqlite3* db, std::string& error) {
             // AUTOINCREMENT matters here: an id is not used again after its row is deleted, so
             // ids keep rising in order of arrival. Prune depends on that when it deletes
             // everything below a cut id while new rows come in.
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
        // A device's history (the operator's listing) is an index range, not a scan of the table.
        {2,
         [](sqlite3* db, std::string& error) {
             // The column order follows the queries: device first, then event, then time.
             // StatusHistory and StatusesBefore fix the first two and walk the third backwards,
             // while Summaries uses the device prefix alone.
             return ExecSql(db, "CREATE INDEX IF NOT EXISTS sdk_logs_by_device ON sdk_logs(device_id, event, received_ms)",
                            error);
         }},
    };
    return steps;
}

// Reads the current row of a query that selected kSqliteReviewColumns, so the indexes follow that
// list. NULL text comes back as an empty string and a NULL number as 0, which means a stored NULL
// and an empty value look the same to callers.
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
    // The connection is borrowed. This object ends the transaction but does not close the
    // database.
    sqlite3* db;
    bool open = false;
    // IMMEDIATE takes the write lock at the start, so waiting for another process happens here and
    // not halfway through a batch. The assignment records whether there is a transaction to end.
    bool Begin(std::string& error) { return open = ExecSql(db, "BEGIN IMMEDIATE", error); }
    bool Commit(std::string& error) {
        // When COMMIT fails, open stays true, so the destructor rolls the transaction back and the
        // connection is free for the next one.
        if (!ExecSql(db, "COMMIT", error)) return false;
        open = false;
        return true;
    }
    ~WriteTransaction() {
        std::string ignored;
        // SQLite ends a transaction by itself after some errors, such as a full disk. Autocommit
        // is then on again and a ROLLBACK would fail, hence the check.
        if (open && !sqlite3_get_autocommit(db)) ExecSql(db, "ROLLBACK", ignored);
    }
};

// The highest migration of `store` in the file; 0 when it has none (or no reviews table yet).
int AppliedSqliteVersion(sqlite3* db, const char* store) {
    SqlStatement st(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations WHERE store = ?1");
    // A file without the schema_migrations table makes the prepare fail, which reads here as
    // version 0.
    if (!st) return 0;
    st.Text(1, store);
    return sqlite3_step(st.s) == SQLITE_ROW ? static_cast<int>(sqlite3_column_int64(st.s, 0)) : 0;
}

int64_t SqliteCount(sqlite3* db, const char* sql) {
    SqlStatement st(db, sql);
    return st && sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

// The handle that group_ passes to the work functions. It refers to the write connection without
// owning it, so dropping a session closes nothing.
struct SqliteSession {
    sqlite3* db;
};

// Reviews, devices, decisions and operators in one SQLite file, over two connections. Writes are
// given to group_ as work functions and run on w_ inside a transaction that group_ begins and
// ends. Reads use r_ under readMutex_; in WAL mode they see the last committed state and are not
// held up by a writer. Work functions therefore have to read through the write connection to see
// what their own transaction has changed.
class SqliteReviews final : public ReviewStorage {
public:
    // The functions given to group_ look at w_ when they run, not now, while it is still null.
    // Open therefore has to succeed before the first write.
    SqliteReviews()
        : group_({[this](std::string& error) -> std::unique_ptr<SqliteSession> {
                      // The write lock first: another process may be storing this very submission now.
                      if (!ExecSql(w_, "BEGIN IMMEDIATE", error)) return nullptr;
                      return std::make_unique<SqliteSession>(SqliteSession{w_});
                  },
                  [](SqliteSession& s, const char* sql, std::string& error) { return ExecSql(s.db, sql, error); }}) {}
    ~SqliteReviews() override {
        // Cached statements go first: sqlite3_close refuses a connection that still has
        // unfinalised statements and leaves it open. The caches' own destructors run later and
        // then find nothing left to finalise.
        wCache_.Clear();
        rCache_.Clear();
        if (w_) sqlite3_close(w_);
        if (r_) sqlite3_close(r_);
    }
    // With `existing` the file must already be there and its schema is left as it is; its version
    // is just read. Otherwise the file is made if needed and migrated up to `upTo`. A failure can
    // leave the write connection open, and the destructor closes it, so an object whose Open
    // failed should be dropped.
    bool Open(const std::string& path, int upTo, bool existing, std::string& error) {
        if (existing) {
            // Checked before SQLite opens the file, so that a mistyped path gets a plain "no such
            // file" message.
            if (access(path.c_str(), F_OK) != 0) {
                error = "cannot open " + path + ": no such file";
                return false;
            }
        } else if (!CreatePrivateFile(path, error)) {
            return false;
        }
        // FULL: an accepted review is on disk before the device hears "accepted".
        if (!OpenSqliteStore(path, "", w_, error, SyncMode::Full, !existing)) return false;
        // An existing file is not migrated, so it may be older than this code and lack columns or
        // tables. SchemaVersion tells the caller how far it got.
        if (existing) {
            version_ = AppliedSqliteVersion(w_, "reviews");
        } else if (!RunSqliteMigrations(w_, "reviews", ReviewMigrations(), upTo, version_, error)) {
            error = "cannot bring " + path + " up to date: " + error;
            return false;
        }
        // Reads go on a connection of their own: they never wait behind a commit's sync.
        return OpenSqliteStore(path, "", r_, error, SyncMode::Full, false);
    }
    Engine engine() const override { return Engine::Sqlite; }
    int SchemaVersion() override { return version_; }

    // No record with `error` left as it was means the key is absent; no record with `error` set
    // means the read failed. The text is not cleared here, so pass in an empty one.
    std::optional<ReviewRecord> FindByKey(const std::string& key, std::string& error) override {
        std::lock_guard<std::mutex> lock(readMutex_);
        return FindOn(r_, rCache_, key, error);
    }

    ReviewInsertResult Insert(ReviewRecord r) override {
        ReviewInsertResult out;
        std::string error;
        const bool ok = group_.Run(
            [&](SqliteSession& s, std::string& why) { return InsertWork(s.db, r, out, why); }, error);
        // The work may have filled `out` before a later step, such as the commit, failed. Starting
        // again from an empty result keeps a review that was not stored from being reported as
        // stored.
        if (!ok) {
            out = ReviewInsertResult{};
            out.outcome = ReviewOutcome::Error;
            out.error = error;
        }
        return out;
    }

    int64_t Count() override {
        std::lock_guard<std::mutex> lock(readMutex_);
        return SqliteCount(r_, "SELECT COUNT(*) FROM reviews");
    }

    // Inserts the device or refreshes it. If a device is recorded at 100 and again at 200,
    // first_seen stays 100 and last_seen becomes 200. The channel is replaced by the latest one
    // given, even when that is empty.
    bool RecordDevice(const std::string& deviceId, const std::string& channel, int64_t now,
                      std::string& error) override {
        return group_.Run(
            [&](SqliteSession& s, std::string& why) {
                SqlStatement st(wCache_.Get(s.db,
                                            "INSERT INTO devices (device_id, first_seen, last_seen, channel) VALUES (?1, ?2, ?2, ?3)"
                                            " ON CONFLICT(device_id) DO UPDATE SET last_seen = excluded.last_seen,"
                                            " channel = excluded.channel"));
                if (!st) return Failed(s.db, why);
                st.Text(1, deviceId);
                st.Int(2, now);
                st.Text(3, channel);
                return sqlite3_step(st.s) == SQLITE_DONE || Failed(s.db, why);
            },
            error);
    }

    // Gives three answers: an entry with `known` set when the device is on file, an entry left at
    // its defaults when it is not, and no entry at all when the read failed.
    std::optional<DeviceEntry> FindDevice(const std::string& deviceId, std::string& error) override {
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(r_, "SELECT first_seen, COALESCE(channel, '') FROM devices WHERE device_id = ?1"));
        if (!st) {
            error = sqlite3_errmsg(r_);
            return std::nullopt;
        }
        st.Text(1, deviceId);
        int rc = sqlite3_step(st.s);
        // Filled in only when a row is found; the SQLITE_DONE case below returns it untouched.
        DeviceEntry d;
        if (rc == SQLITE_ROW) {
            d.known = true;
            d.firstSeen = sqlite3_column_int64(st.s, 0);
            d.channel = st.ColText(1);
            return d;
        }
        if (rc == SQLITE_DONE) return d;
        error = sqlite3_errmsg(r_);
        return std::nullopt;
    }

    // Counts devices, not reviews. If an account was used in two reviews from device A and one
    // from device B, asking on behalf of A gives 1. The account is compared byte for byte, so
    // different letter case counts as another account.
    std::optional<int64_t> OtherDevicesOfAccount(const std::string& account, const std::string& deviceId,
                                                 std::string& error) override {
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(r_, "SELECT COUNT(DISTINCT device_id) FROM reviews"
                                        " WHERE paypal_account = ?1 AND device_id <> ?2"));
        if (!st) {
            error = sqlite3_errmsg(r_);
            return std::nullopt;
        }
        st.Text(1, account);
        st.Text(2, deviceId);
        // COUNT yields a row even when nothing matches, with the value 0, so anything other than a
        // row here is an error.
        if (sqlite3_step(st.s) == SQLITE_ROW) return sqlite3_column_int64(st.s, 0);
        error = sqlite3_errmsg(r_);
        return std::nullopt;
    }

    // The inner query picks the other devices that have used this account. The figures beside each
    // device then cover all of its reviews, including those paid to other accounts. The LEFT JOIN
    // keeps devices that have no row in the devices table; their firstSeen is 0. Devices are
    // sorted by their earliest review, with the device id settling ties, and the limit applies
    // after that sort.
    bool DevicesOfAccount(const std::string& account, const std::string& deviceId, int64_t limit,
                          std::vector<AccountDevice>& out, std::string& error) override {
        out.clear();
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(
            r_, "SELECT a.device_id, COALESCE(d.first_seen, 0),"
                " (SELECT MIN(created_at) FROM reviews r WHERE r.device_id = a.device_id),"
                " (SELECT COUNT(*) FROM reviews r WHERE r.device_id = a.device_id),"
                " (SELECT review_id FROM reviews r WHERE r.device_id = a.device_id"
                "  ORDER BY created_at DESC, rowid DESC LIMIT 1)"
                " FROM (SELECT DISTINCT device_id FROM reviews WHERE paypal_account = ?1 AND device_id <> ?2) a"
                " LEFT JOIN devices d ON d.device_id = a.device_id"
                " ORDER BY 3, 1 LIMIT ?3"));
        if (!st) return Failed(r_, error);
        st.Text(1, account);
        st.Text(2, deviceId);
        st.Int(3, limit);
        // Declared outside the loop because its last value tells a finished read (SQLITE_DONE)
        // from a broken one. After an error `out` may hold the rows read so far, so callers must
        // go by the return value.
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            AccountDevice d;
            d.deviceId = st.ColText(0);
            d.firstSeen = sqlite3_column_int64(st.s, 1);
            d.firstRequest = sqlite3_column_int64(st.s, 2);
            d.requests = sqlite3_column_int64(st.s, 3);
            d.latestReviewId = st.ColText(4);
            out.push_back(std::move(d));
        }
        if (rc != SQLITE_DONE) return Failed(r_, error);
        return true;
    }

    bool Ping(std::string& error) override {
        std::lock_guard<std::mutex> lock(readMutex_);
        // WHERE 0 matches no row, yet COUNT still returns one. The query thus checks that the file
        // can be read and the table exists, at a cost that does not grow with the number of
        // reviews. It tests the read connection, not the ability to write.
        SqlStatement st(rCache_.Get(r_, "SELECT COUNT(*) FROM reviews WHERE 0"));
        if (st && sqlite3_step(st.s) == SQLITE_ROW) return true;
        error = sqlite3_errmsg(r_);
        return false;
    }

    // Returns one page of reviews, oldest first, narrowed by the filters that are set. An empty
    // status or currency and a negative value bound mean no filter. Pages count from 1.
    bool List(const ReviewPageQuery& q, ReviewPage& page, std::string& error) override {
        page = ReviewPage{};
        if (q.limit <= 0 || q.page <= 0) {
            error = "a page needs a positive size and number";
            return false;
        }
        // Fixed clauses only; the values are bound. (status, created_at) and created_at indexes.
        std::string sql = std::string("SELECT ") + kSqliteReviewColumns + " FROM reviews";
        // Parameters have fixed numbers (?3 to ?6), so leaving a clause out does not shift the
        // others. The bindings below must test the same conditions as the clauses here.
        std::vector<std::string> where;
        if (!q.status.empty()) where.push_back("status = ?3");
        if (q.mark == MarkFilter::Marked) where.push_back("flag IS NOT NULL AND flag <> ''");
        // A review without a mark is stored with a NULL flag, but an empty string is accepted as
        // unmarked too, so that the marked and unmarked lists together cover every review.
        if (q.mark == MarkFilter::Unmarked) where.push_back("(flag IS NULL OR flag = '')");
        if (!q.currency.empty()) where.push_back("item_currency = ?4");
        if (q.minValueCents >= 0) where.push_back("item_value_cents >= ?5");
        if (q.maxValueCents >= 0) where.push_back("item_value_cents <= ?6");
        for (size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
        // rowid settles the order of reviews created at the same time. Without it, reviews with
        // equal times could swap places between two queries, and one might show up on two pages or
        // on none.
        sql += " ORDER BY created_at, rowid LIMIT ?1 OFFSET ?2";
        std::lock_guard<std::mutex> lock(readMutex_);
        // The text depends on which filters are set and not on their values, so the cache holds at
        // most one statement per combination of filters.
        SqlStatement st(rCache_.Get(r_, sql));
        if (!st) {
            error = sqlite3_errmsg(r_);
            return false;
        }
        // Asks for one row more than the page holds, to learn whether another page follows without
        // a separate count. With a limit of 20, page 3 reads up to 21 rows from offset 40.
        st.Int(1, q.limit + 1);
        st.Int(2, (q.page - 1) * q.limit);
        if (!q.status.empty()) st.Text(3, q.status);
        if (!q.currency.empty()) st.Text(4, q.currency);
        if (q.minValueCents >= 0) st.Int(5, q.minValueCents);
        if (q.maxValueCents >= 0) st.Int(6, q.maxValueCents);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) page.reviews.push_back(ReadSqliteReview(st));
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(r_);
            return false;
        }
        // The extra row only proves that there is more. It is dropped here and comes back as the
        // first row of the next page.
        if (static_cast<int64_t>(page.reviews.size()) > q.limit) {
            page.reviews.pop_back();
            page.more = true;
        }
        return true;
    }

    // Collects the reviews of many devices with one query per 200 devices, so 450 devices take
    // three queries of 200, 200 and 50. This bounds the number of parameters in a statement. Rows
    // are sorted by age within each query, not across queries. An empty device list gives an empty
    // result.
    bool ListByDevices(const std::vector<std::string>& devices, std::vector<ReviewRecord>& out,
                       std::string& error) override {
        out.clear();
        constexpr size_t kChunk = 200;
        std::lock_guard<std::mutex> lock(readMutex_);
        for (size_t from = 0; from < devices.size(); from += kChunk) {
            const size_t n = std::min(kChunk, devices.size() - from);
            std::string sql = std::string("SELECT ") + kSqliteReviewColumns + " FROM reviews WHERE device_id IN (";
            for (size_t i = 0; i < n; ++i) sql += i ? ",?" : "?";
            sql += ") ORDER BY created_at, rowid";
            // Prepared for this call instead of cached, because the text changes with the number
            // of devices in the chunk.
            SqlStatement st(r_, sql.c_str());
            if (!st) {
                error = sqlite3_errmsg(r_);
                return false;
            }
            // SQLite numbers parameters from 1, so the first device of the chunk goes to slot 1.
            for (size_t i = 0; i < n; ++i) st.Text(static_cast<int>(i + 1), devices[from + i]);
            int rc;
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) out.push_back(ReadSqliteReview(st));
            if (rc != SQLITE_DONE) {
                error = sqlite3_errmsg(r_);
                return false;
            }
        }
        return true;
    }

    DecideResult ApplyDecision(const ReviewDecision& d) override {
        DecideResult out;
        std::string error;
        const bool ok = group_.Run([&](SqliteSession& s, std::string& why) { return DecideWork(s.db, d, out, why); },
                                   error);
        // Whatever DecideWork put in `out` is discarded if the work or its commit failed, so a
        // decision that was rolled back is not reported as made.
        if (!ok) return DecideResult{DecideOutcome::Error, "", error};
        return out;
    }

    // Lists a review's decisions in the order they were made, reopenings included. It reads the
    // review_decisions rows that DecideWork adds, which remain after a reopening clears the
    // decision columns of the review itself.
    bool Decisions(const std::string& reviewId, std::vector<ReviewDecision>& out, std::string& error) override {
        out.clear();
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(r_, "SELECT action, reason, forfeit, decided_by, decided_at FROM review_decisions"
                                        " WHERE review_id = ?1 ORDER BY id"));
        if (!st) return Failed(r_, error);
        st.Text(1, reviewId);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            ReviewDecision d;
            d.reviewId = reviewId;
            d.action = st.ColText(0);
            d.reason = st.ColText(1);
            d.forfeit = sqlite3_column_int64(st.s, 2) != 0;
            d.by = st.ColText(3);
            d.at = sqlite3_column_int64(st.s, 4);
            out.push_back(std::move(d));
        }
        return rc == SQLITE_DONE || Failed(r_, error);
    }

    // As with FindByKey, an absent review leaves `error` untouched and a failed read sets it. The
    // result of Failed is ignored here because this method signals both cases with an empty
    // optional.
    std::optional<ReviewRecord> FindReview(const std::string& reviewId, std::string& error) override {
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(r_, std::string("SELECT ") + kSqliteReviewColumns + " FROM reviews WHERE review_id = ?1"));
        if (!st) {
            Failed(r_, error);
            return std::nullopt;
        }
        st.Text(1, reviewId);
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) return ReadSqliteReview(st);
        if (rc != SQLITE_DONE) Failed(r_, error);
        return std::nullopt;
    }

    // Adds an operator, or changes the role and hash of an existing one with the same name.
    // created_at is not part of the update, so it keeps the time of the first insert.
    bool PutOperator(const OperatorEntry& op, std::string& error) override {
        return group_.Run(
            [&](SqliteSession& s, std::string& why) {
                SqlStatement st(wCache_.Get(s.db,
                                            "INSERT INTO operators (name, role, hash, created_at) VALUES (?1, ?2, ?3, ?4)"
                                            " ON CONFLICT(name) DO UPDATE SET role = excluded.role, hash = excluded.hash"));
                if (!st) return Failed(s.db, why);
                st.Text(1, op.name);
                st.Text(2, op.role);
                st.Text(3, op.hash);
                st.Int(4, op.createdAt);
                return sqlite3_step(st.s) == SQLITE_DONE || Failed(s.db, why);
            },
            error);
    }

    // True only when a row was deleted and the work succeeded. False with no error text means
    // there was no operator by that name.
    bool RemoveOperator(const std::string& name, std::string& error) override {
        bool removed = false;
        const bool ok = group_.Run(
            [&](SqliteSession& s, std::string& why) {
                SqlStatement st(wCache_.Get(s.db, "DELETE FROM operators WHERE name = ?1"));
                if (!st) return Failed(s.db, why);
                st.Text(1, name);
                if (sqlite3_step(st.s) != SQLITE_DONE) return Failed(s.db, why);
                // sqlite3_changes reports on the latest completed write of the connection, so it
                // has to be read before another statement runs on it.
                removed = sqlite3_changes(s.db) > 0;
                return true;
            },
            error);
        return ok && removed;
    }

    // An unknown name gives no entry and leaves `error` alone, so a caller can tell it from a read
    // that failed.
    std::optional<OperatorEntry> FindOperator(const std::string& name, std::string& error) override {
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(r_, "SELECT name, role, hash, created_at FROM operators WHERE name = ?1"));
        if (!st) {
            Failed(r_, error);
            return std::nullopt;
        }
        st.Text(1, name);
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) return OperatorEntry{st.ColText(0), st.ColText(1), st.ColText(2), sqlite3_column_int64(st.s, 3)};
        if (rc != SQLITE_DONE) Failed(r_, error);
        return std::nullopt;
    }

    bool AddAudit(const AuditLine& line, std::string& error) override {
        return group_.Run(
            [&](SqliteSession& s, std::string& why) {
                SqlStatement st(wCache_.Get(
                    s.db, "INSERT INTO console_audit (at, by, action, review_id, detail) VALUES (?1, ?2, ?3, ?4, ?5)"));
                if (!st) return Failed(s.db, why);
                st.Int(1, line.at);
                st.Text(2, line.by);
                st.Text(3, line.action);
                // An action that concerns no review is stored with NULL here. AuditTrail turns it
                // back into an empty string.
                st.TextOrNull(4, line.reviewId);
                st.Text(5, line.detail);
                return sqlite3_step(st.s) == SQLITE_DONE || Failed(s.db, why);
            },
            error);
    }

    // Merges the decisions and the other console actions into one list, newest first. An empty
    // review id asks for the lines of every review and for those that belong to none.
    bool AuditTrail(const std::string& reviewId, int64_t limit, std::vector<AuditLine>& out,
                    std::string& error) override {
        out.clear();
        // The same condition is put into both halves of the union. ?2 appears twice but is one
        // parameter and is bound once; without a review id it does not occur, and the binding
        // below is skipped.
        const std::string of = reviewId.empty() ? "" : " WHERE review_id = ?2";
        // `kind` settles equal times: a console line (2) is listed before a decision (1) of the
        // same second. The ids come from two separate tables, so they are compared only after
        // `kind`. For a rejection the fate of the amount is added to the reason: the reason
        // "duplicate" with forfeit set reads "duplicate (amount forfeited)".
        const std::string sql =
            "SELECT at, by, action, review_id, detail FROM ("
            "SELECT decided_at AS at, 1 AS kind, id, COALESCE(decided_by, '') AS by, action, review_id,"
            " COALESCE(reason, '') || CASE WHEN action = 'rejected' THEN"
            " CASE WHEN forfeit <> 0 THEN ' (amount forfeited)' ELSE ' (amount returned)' END ELSE '' END AS detail"
            " FROM review_decisions" + of +
            " UNION ALL SELECT at, 2 AS kind, id, by, action, COALESCE(review_id, ''), COALESCE(detail, '')"
            " FROM console_audit" + of + ") ORDER BY at DESC, kind DESC, id DESC LIMIT ?1";
        std::lock_guard<std::mutex> lock(readMutex_);
        SqlStatement st(rCache_.Get(r_, sql));
        if (!st) return Failed(r_, error);
        st.Int(1, limit);
        if (!reviewId.empty()) st.Text(2, reviewId);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
            out.push_back(AuditLine{sqlite3_column_int64(st.s, 0), st.ColText(1), st.ColText(2), st.ColText(3), st.ColText(4)});
        return rc == SQLITE_DONE || Failed(r_, error);
    }

    // The days cover reviews created from `since` on, while the counts by status cover the whole
    // table. A day without reviews has no entry, so callers that need an unbroken series must fill
    // the gaps.
    bool Stats(int64_t since, ReviewStats& out, std::string& error) override {
        out = ReviewStats{};
        std::lock_guard<std::mutex> lock(readMutex_);
        {
            // Integer division turns a time in seconds into a day number since the epoch, with
            // days changing at midnight UTC: 172799 falls on day 1 and 172800 on day 2. If `since`
            // lies inside a day, that day's figures are partial.
            SqlStatement st(rCache_.Get(r_, "SELECT created_at / 86400 AS day, COUNT(*), COALESCE(SUM(item_value_cents), 0)"
                                            " FROM reviews WHERE created_at >= ?1 GROUP BY day ORDER BY day"));
            if (!st) return Failed(r_, error);
            st.Int(1, since);
            int rc;
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
                out.days.push_back(ReviewDay{sqlite3_column_int64(st.s, 0), sqlite3_column_int64(st.s, 1),
                                             sqlite3_column_int64(st.s, 2)});
            if (rc != SQLITE_DONE) return Failed(r_, error);
        }
        SqlStatement st(rCache_.Get(r_, "SELECT status, COUNT(*) FROM reviews GROUP BY status"));
        if (!st) return Failed(r_, error);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) out.byStatus[st.ColText(0)] = sqlite3_column_int64(st.s, 1);
        return rc == SQLITE_DONE || Failed(r_, error);
    }

    // Looks up the reviews behind a device's submission ids and stamps the decided ones as
    // delivered. Reading and stamping share one write transaction, so a decision or a reopening
    // cannot slip in between them. Ids that are unknown or belong to another device are left out
    // of the answer without an error.
    bool Verdicts(const std::string& deviceId, const std::vector<std::string>& ids, int64_t now,
                  std::vector<ReviewVerdict>& out, std::string& error) override {
        out.clear();
        return group_.Run(
            [&](SqliteSession& s, std::string& why) {
                // Collected apart from `out`, so that work which fails halfway leaves `out` empty.
                std::vector<ReviewVerdict> found;
                for (const std::string& id : ids) {
                    // Key and submission id must both equal the given id. Reviews keyed on a body
                    // hash have a NULL submission id and do not match, so a device cannot ask for
                    // them this way.
                    SqlStatement st(wCache_.Get(
                        s.db, "SELECT review_id, submission_id, status, reason, paypal_account, item_currency, forfeit,"
                              " item_value_cents, decided_at FROM reviews"
                              " WHERE submission_key = ?1 AND submission_id = ?1 AND device_id = ?2"));
                    if (!st) return Failed(s.db, why);
                    st.Text(1, id);
                    st.Text(2, deviceId);
                    const int rc = sqlite3_step(st.s);
                    if (rc == SQLITE_DONE) continue;
                    if (rc != SQLITE_ROW) return Failed(s.db, why);
                    ReviewVerdict v;
                    v.reviewId = st.ColText(0);
                    v.submissionId = st.ColText(1);
                    v.status = st.ColText(2);
                    v.reason = st.ColText(3);
                    v.paypalAccount = st.ColText(4);
                    v.currency = st.ColText(5);
                    v.forfeit = sqlite3_column_int64(st.s, 6) != 0;
                    v.amountCents = sqlite3_column_int64(st.s, 7);
                    v.decidedAt = sqlite3_column_int64(st.s, 8);
                    found.push_back(std::move(v));
                }
                for (const ReviewVerdict& v : found) {
                    // An open review is reported but not stamped: there is no verdict yet, and a
                    // stamp would later keep DecideWork from reopening it.
                    if (v.status == "open") continue;
                    // The IS NULL condition keeps the time of the first delivery when the device
                    // asks again.
                    SqlStatement up(wCache_.Get(s.db, "UPDATE reviews SET delivered_at = ?1"
                                                      " WHERE review_id = ?2 AND delivered_at IS NULL"));
                    if (!up) return Failed(s.db, why);
                    up.Int(1, now);
                    up.Text(2, v.reviewId);
                    if (sqlite3_step(up.s) != SQLITE_DONE) return Failed(s.db, why);
                }
                out = std::move(found);
                return true;
            },
            error);
    }

    void SetCommitGate(CommitGate gate) override { group_.SetGate(std::move(gate)); }
    size_t WaitingWrites() override { return group_.Waiting(); }

private:
    // One decision inside the shared transaction (the write lock is held).
    bool DecideWork(sqlite3* db, const ReviewDecision& d, DecideResult& out, std::string& why) {
        // Checks come first, changes after. Each case that does not apply returns true with its
        // own outcome and nothing written; false is kept for errors. All of it runs under the
        // write lock, so the state that was checked is still the state that gets changed.
        const bool reopen = d.action == "reopened";
        if (!reopen && d.action != "approved" && d.action != "rejected") {
            why = "unknown decision " + d.action;
            return false;
        }
        std::string status, device, currency;
        bool delivered = false;
        {
            SqlStatement st(wCache_.Get(db, "SELECT status, device_id, item_currency, delivered_at IS NOT NULL"
                                            " FROM reviews WHERE review_id = ?1"));
            if (!st) return Failed(db, why);
            st.Text(1, d.reviewId);
            const int rc = sqlite3_step(st.s);
            // No such review is an ordinary answer, not an error.
            if (rc == SQLITE_DONE) {
                out.outcome = DecideOutcome::Absent;
                return true;
            }
            if (rc != SQLITE_ROW) return Failed(db, why);
            status = st.ColText(0);
            device = st.ColText(1);
            currency = st.ColText(2);
            delivered = sqlite3_column_int64(st.s, 3) != 0;
        }
        out.status = status;
        // Approving or rejecting needs an open review, and reopening needs a decided one.
        // Rejecting a review that is already approved therefore gives Already with the status
        // "approved", and so does approving it again.
        if (reopen ? status == "open" : status != "open") {
            out.outcome = DecideOutcome::Already;
            return true;
        }
        // Once Verdicts has stamped the review, the device has been given the outcome, so the
        // decision can no longer be taken back.
        if (reopen && delivered) {
            out.outcome = DecideOutcome::Delivered;
            return true;
        }
        if (reopen) {
            // InsertWork keeps a device to one open review per currency. Reopening must hold to
            // the same rule, so it is refused while another review of that device and currency is
            // open.
            SqlStatement st(wCache_.Get(db, "SELECT review_id FROM reviews WHERE device_id = ?1 AND item_currency = ?2"
                                            " AND status = 'open' LIMIT 1"));
            if (!st) return Failed(db, why);
            st.Text(1, device);
            st.Text(2, currency);
            const int rc = sqlite3_step(st.s);
            if (rc == SQLITE_ROW) {
                out.outcome = DecideOutcome::OpenExists;
                // In this one outcome `status` carries the id of the review that is in the way,
                // not a status.
                out.status = st.ColText(0);
                return true;
            }
            if (rc != SQLITE_DONE) return Failed(db, why);
        }
        {
            // Reopening clears the decision columns and uses no parameter besides ?1, so the other
            // values are bound only for an approval or a rejection. The action word itself is
            // stored as the new status, which is why unknown actions are turned away at the top.
            SqlStatement st(wCache_.Get(
                db, reopen ? "UPDATE reviews SET status = 'open', decided_at = NULL, decided_by = NULL, reason = NULL,"
                             " forfeit = 0 WHERE review_id = ?1"
                           : "UPDATE reviews SET status = ?2, decided_at = ?3, decided_by = ?4, reason = ?5, forfeit = ?6"
                             " WHERE review_id = ?1"));
            if (!st) return Failed(db, why);
            st.Text(1, d.reviewId);
            if (!reopen) {
                st.Text(2, d.action);
                st.Int(3, d.at);
                st.TextOrNull(4, d.by);
                st.TextOrNull(5, d.reason);
                st.Int(6, d.forfeit ? 1 : 0);
            }
            if (sqlite3_step(st.s) != SQLITE_DONE) return Failed(db, why);
        }
        // Written in the same transaction as the status change, so a decision and its audit line
        // are stored together or not at all. Reopenings get a line too.
        SqlStatement audit(wCache_.Get(db, "INSERT INTO review_decisions (review_id, action, reason, forfeit, decided_by,"
                                           " decided_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        if (!audit) return Failed(db, why);
        audit.Text(1, d.reviewId);
        audit.Text(2, d.action);
        audit.TextOrNull(3, d.reason);
        audit.Int(4, d.forfeit ? 1 : 0);
        audit.TextOrNull(5, d.by);
        audit.Int(6, d.at);
        if (sqlite3_step(audit.s) != SQLITE_DONE) return Failed(db, why);
        out.outcome = DecideOutcome::Decided;
        out.status = reopen ? "open" : d.action;
        return true;
    }

    // Returns false so that callers can write `return Failed(...)` or `step == SQLITE_DONE ||
    // Failed(...)`. Call it before anything else uses the connection, because the next SQLite call
    // may replace the message.
    static bool Failed(sqlite3* db, std::string& why) {
        why = sqlite3_errmsg(db);
        return false;
    }

    // One submission inside the shared transaction (the write lock is held).
    bool InsertWork(sqlite3* db, ReviewRecord& r, ReviewInsertResult& out, std::string& why) {
        // Settles a key that is already stored. The same body hash means the submission was sent
        // again (Repeat); a different hash means the key was used for other content (KeyReused).
        // Either way the earlier review is returned and nothing is written.
        auto known = [&](const ReviewRecord& earlier) {
            out.outcome = earlier.requestHash == r.requestHash ? ReviewOutcome::Repeat : ReviewOutcome::KeyReused;
            out.record = earlier;
            return true;
        };
        // The key is checked before the open review. A resend usually finds its own review still
        // open, and in the other order it would be answered with OpenExists instead of Repeat.
        if (auto earlier = FindOn(db, wCache_, r.submissionKey, why)) return known(*earlier);
        // FindOn reports "absent" and "failed" both as no record, and the error text tells them
        // apart. This relies on `why` being empty when the work starts.
        if (!why.empty()) return false;
        {
            // A device may have one open review per currency. No unique index enforces this; it
            // holds because the check and the insert run under the same write lock.
            SqlStatement st(wCache_.Get(db, std::string("SELECT ") + kSqliteReviewColumns +
                                                " FROM reviews WHERE device_id = ?1 AND item_currency = ?2 AND status = 'open'"
                                                " LIMIT 1"));
            if (!st) return Failed(db, why);
            st.Text(1, r.deviceId);
            st.Text(2, r.itemCurrency);
            const int rc = sqlite3_step(st.s);
            if (rc == SQLITE_ROW) {
                out.outcome = ReviewOutcome::OpenExists;
                out.record = ReadSqliteReview(st);
                return true;
            }
            if (rc != SQLITE_DONE) return Failed(db, why);
        }
        const std::string sql = std::string("INSERT INTO reviews (") + kSqliteReviewColumns +
                                ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"
                                " ON CONFLICT(submission_key) DO NOTHING";
        // A new id is drawn when the previous one is taken. A failed insert undoes just itself and
        // leaves the transaction open, so another try is possible.
        for (int attempt = 0; attempt < 3; ++attempt) {
            r.reviewId = NewReviewId();
            if (r.reviewId.empty()) {
                why = "no random source for review ids";
                return false;
            }
            SqlStatement st(wCache_.Get(db, sql));
            if (!st) return Failed(db, why);
            st.Text(1, r.reviewId);
            st.Text(2, r.submissionKey);
            // Stored as NULL when the body carried no id, which also keeps Verdicts from matching
            // the row.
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
            // Written as the record carries it; the column's default does not apply. The check for
            // an open review sees the row only if this is "open".
            st.Text(17, r.status);
            st.TextOrNull(18, r.flag);
            const int rc = sqlite3_step(st.s);
            if (rc == SQLITE_DONE) {
                // DO NOTHING ends without an error when the key exists, and zero changed rows is
                // the sign of it. The stored review is then read back and judged like any known
                // key.
                if (sqlite3_changes(db) == 0) {
                    auto earlier = FindOn(db, wCache_, r.submissionKey, why);
                    if (!earlier) {
                        if (why.empty()) why = "submission vanished after a clash";
                        return false;
                    }
                    return known(*earlier);
                }
                out.outcome = ReviewOutcome::Stored;
                // The copy includes the id drawn above, so the caller learns under which id the
                // review was stored.
                out.record = r;
                return true;
            }
            // A clash on the review id itself: draw again. Any other refusal is this write's error.
            if (rc != SQLITE_CONSTRAINT || sqlite3_extended_errcode(db) != SQLITE_CONSTRAINT_PRIMARYKEY)
                return Failed(db, why);
        }
        why = "could not draw a unique review id";
        return false;
    }

    // Shared by reads on r_ and by work on w_. `cache` must be the one that belongs to `db`, since
    // a prepared statement works only on the connection it was made for. An absent key leaves
    // `error` unchanged.
    static std::optional<ReviewRecord> FindOn(sqlite3* db, SqlCache& cache, const std::string& key, std::string& error) {
        SqlStatement st(cache.Get(db, std::string("SELECT ") + kSqliteReviewColumns + " FROM reviews WHERE submission_key = ?1"));
        if (!st) {
            error = sqlite3_errmsg(db);
            return std::nullopt;
        }
        st.Text(1, key);
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) return ReadSqliteReview(st);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
        return std::nullopt;
    }

    sqlite3* w_ = nullptr;  // the group's leader only
    sqlite3* r_ = nullptr;  // behind readMutex_
    // One cache per connection. wCache_ is used inside work run by group_, rCache_ under
    // readMutex_; neither has a lock of its own.
    SqlCache wCache_, rCache_;
    std::mutex readMutex_;
    GroupCommit<SqliteSession> group_;
    int version_ = 0;
};

// Analytics records in one SQLite file, over a single connection that mutex_ guards. Insert
// appends batches, Prune removes the oldest rows, and the other methods read. Methods take the
// mutex themselves and it is not recursive, so none may call another that locks while holding it.
class SqliteLogs final : public LogStorage {
public:
    ~SqliteLogs() override {
        // Statements are finalised before the close, which SQLite would otherwise refuse.
        cache_.Clear();
        if (db_) sqlite3_close(db_);
    }
    // Read-only mode opens the file as it is and runs no migration, so `upTo` has no effect and
    // SchemaVersion stays 0. On failure the handle may still be set, and the destructor closes it.
    bool Open(const std::string& path, int upTo, bool readOnly, std::string& error) {
        if (readOnly) {
            // Dumping never creates or changes a database.
            if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
                return false;
            }
            // This path does not go through OpenSqliteStore, which installs a retry handler, so it
            // sets its own wait of up to 5 seconds for a locked file.
            sqlite3_busy_timeout(db_, 5000);
            // Remembers that the file has no sdk_logs table. Summaries, StatusesBefore and
            // StatusHistory then answer with nothing found instead of failing to prepare their
            // queries.
            noTable_ = SqliteCount(db_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'sdk_logs'") == 0;
            return true;
        }
        // Analytics records may lose their last moments to a power cut: NORMAL keeps the collector
        // fast (a committed batch survives a crash of the process). Reviews (money) use FULL.
        if (!CreatePrivateFile(path, error)) return false;
        if (!OpenSqliteStore(path, "", db_, error, SyncMode::Normal)) return false;
        if (!RunSqliteMigrations(db_, "logs", LogMigrations(), upTo, version_, error)) {
            error = "cannot bring " + path + " up to date: " + error;
            return false;
        }
        return true;
    }
    Engine engine() const override { return Engine::Sqlite; }
    int SchemaVersion() override { return version_; }

    // Stores the whole batch or none of it. The objects are declared in the order lock,
    // transaction, statement and are destroyed in reverse, so on an early return the statement is
    // reset first, then the transaction rolls back, and the mutex is released last.
    bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        WriteTransaction tx{db_};
        if (!tx.Begin(error)) {
            error = "cannot begin: " + error;
            return false;
        }
        SqlStatement st(cache_.Get(db_,
                                   "INSERT INTO sdk_logs (event, client_ts, log_index, device_id, session_id, value, record,"
                                   " received_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        if (!st) {
            error = std::string("cannot store: ") + sqlite3_errmsg(db_);
            return false;
        }
        for (const LogRow& row : rows) {
            // A statement that has been stepped refuses new bindings until it is reset. The old
            // values need no clearing because all eight slots are bound again for each row.
            sqlite3_reset(st.s);
            // Empty text becomes NULL. The event and record columns are NOT NULL, so a row with
            // either one empty is refused, and the batch with it.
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

    // Hands over rows one at a time in order of arrival, either all of them or those of one event,
    // without loading the table into memory. `visit` runs while the mutex is held: it must not
    // call back into this store, and a slow one holds up inserts. Rows visited before an error are
    // not taken back.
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
        // Only the text with a filter has a ?1 to bind.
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
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
        return rc == SQLITE_DONE;
    }

    int64_t Count() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return SqliteCount(db_, "SELECT COUNT(*) FROM sdk_logs");
    }

    bool Ping(std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        SqlStatement st(cache_.Get(db_, "SELECT COUNT(*) FROM sdk_logs WHERE 0"));
        if (st && sqlite3_step(st.s) == SQLITE_ROW) return true;
        error = sqlite3_errmsg(db_);
        return false;
    }

    // Sums up the records of each device: how many there are, when the first arrived, and how
    // often the game was started. Devices without records are missing from `out`, so callers have
    // to expect absent keys.
    bool Summaries(const std::vector<std::string>& devices, std::map<std::string, DeviceLogSummary>& out,
                   std::string& error) override {
        out.clear();
        if (noTable_) return true;  // a file that never held a record
        constexpr size_t kChunk = 200;
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t from = 0; from < devices.size(); from += kChunk) {
            const size_t n = std::min(kChunk, devices.size() - from);
            // A range of the (device_id, event, received_ms) index.
            std::string sql =
                "SELECT device_id, COUNT(*), MIN(received_ms), SUM(event = 'game_start')"
                " FROM sdk_logs s WHERE device_id IN (";
            // Builds one placeholder per device. In the query above, a comparison yields 1 or 0,
            // so summing it counts matches: the events game_start, kov_status, game_start give 3
            // records and 2 starts.
            for (size_t i = 0; i < n; ++i) sql += i ? ",?" : "?";
            sql += ") GROUP BY device_id";
            SqlStatement st(db_, sql.c_str());
            if (!st) {
                error = sqlite3_errmsg(db_);
                return false;
            }
            for (size_t i = 0; i < n; ++i) st.Text(static_cast<int>(i + 1), devices[from + i]);
            int rc;
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
                DeviceLogSummary d;
                d.records = sqlite3_column_int64(st.s, 1);
                d.firstSeenMs = sqlite3_column_int64(st.s, 2);
                d.gameStarts = sqlite3_column_int64(st.s, 3);
                out[st.ColText(0)] = std::move(d);
            }
            if (rc != SQLITE_DONE) {
                error = sqlite3_errmsg(db_);
                return false;
            }
        }
        return true;
    }

    // For each ask, finds the device's last kov_status value received strictly before the given
    // time. `out` has the length and order of `asks`; an entry stays empty when there is no
    // earlier record or when its value is NULL.
    bool StatusesBefore(const std::vector<StatusAsk>& asks, std::vector<std::optional<std::string>>& out,
                        std::string& error) override {
        out.assign(asks.size(), std::nullopt);
        if (noTable_) return true;
        constexpr size_t kChunk = 200;
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t from = 0; from < asks.size(); from += kChunk) {
            const size_t n = std::min(kChunk, asks.size() - from);
            // Each ask is one backward step along the (device_id, event, received_ms) index.
            std::string sql = "WITH asks(n, device, before) AS (VALUES ";
            // Each ask takes three parameters, so a full chunk binds 600.
            for (size_t i = 0; i < n; ++i) sql += i ? ",(?,?,?)" : "(?,?,?)";
            sql +=
                ") SELECT n, (SELECT value FROM sdk_logs l WHERE l.device_id = asks.device AND l.event = 'kov_status'"
                " AND l.received_ms < asks.before ORDER BY l.received_ms DESC, l.id DESC LIMIT 1) FROM asks";
            SqlStatement st(db_, sql.c_str());
            if (!st) {
                error = sqlite3_errmsg(db_);
                return false;
            }
            for (size_t i = 0; i < n; ++i) {
                // With 1-based slots, ask i of the chunk uses 3i+1 to 3i+3. In the second chunk
                // (from = 200), i = 3 binds slots 10 to 12 and carries the number 203, its place
                // in `asks`.
                const int at = static_cast<int>(3 * i);
                st.Int(at + 1, static_cast<int64_t>(from + i));
                st.Text(at + 2, asks[from + i].deviceId);
                st.Int(at + 3, asks[from + i].beforeMs);
            }
            int rc;
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
                const int64_t i = sqlite3_column_int64(st.s, 0);
                // The row brings back its own position, so the order in which SQLite returns rows
                // does not matter. The NULL check is needed because ColText would turn "nothing
                // found" into an empty string.
                if (i >= 0 && static_cast<size_t>(i) < out.size() && sqlite3_column_type(st.s, 1) != SQLITE_NULL)
                    out[static_cast<size_t>(i)] = st.ColText(1);
            }
            if (rc != SQLITE_DONE) {
                error = sqlite3_errmsg(db_);
                return false;
            }
        }
        return true;
    }

    // The latest kov_status records of one device, newest first, with the id settling equal times.
    // Only event, device, time and value are filled in; the other fields of each row keep their
    // defaults.
    bool StatusHistory(const std::string& device, int64_t limit, std::vector<LogRow>& out,
                       std::string& error) override {
        out.clear();
        if (noTable_) return true;
        std::lock_guard<std::mutex> lock(mutex_);
        // A range of the (device_id, event, received_ms) index.
        SqlStatement st(db_, "SELECT received_ms, value FROM sdk_logs WHERE device_id = ?1 AND event = 'kov_status'"
                             " ORDER BY received_ms DESC, id DESC LIMIT ?2");
        if (!st) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        st.Text(1, device);
        st.Int(2, limit);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            LogRow r;
            r.event = "kov_status";
            r.deviceId = device;
            r.receivedMs = sqlite3_column_int64(st.s, 0);
            r.value = st.ColText(1);
            out.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

    // Works in two rounds: first it drops what arrived before `beforeMs`, then, if the file still
    // uses more than `maxBytes`, it drops the oldest part of the rest. A budget of 0 or less means
    // no size limit. `deleted` counts both rounds and is kept up to date even when a later chunk
    // fails.
    bool Prune(int64_t beforeMs, int64_t maxBytes, int64_t& deleted, std::string& error) override {
        deleted = 0;
        // Arrival order is id order: the records to drop are a prefix of the ids. Each chunk is a
        // short transaction of its own, so batches keep arriving while old ones go.
        auto dropBelow = [&](int64_t id) {
            // The mutex is taken anew for each chunk of 5000 and the loop ends on a chunk that
            // deletes nothing. 12000 old rows thus take passes of 5000, 5000, 2000 and 0.
            for (;;) {
                std::lock_guard<std::mutex> lock(mutex_);
                SqlStatement st(cache_.Get(db_,
                                           "DELETE FROM sdk_logs WHERE id IN (SELECT id FROM sdk_logs WHERE id < ?1"
                                           " ORDER BY id LIMIT 5000)"));
                if (!st) return Failed(error);
                st.Int(1, id);
                if (sqlite3_step(st.s) != SQLITE_DONE) return Failed(error);
                const int n = sqlite3_changes(db_);
                deleted += n;
                if (n == 0) return true;
            }
        };
        // The lowest id to keep: that of the first record young enough. If there is none, the cut
        // is one past the highest id, so everything present goes, while rows arriving in the
        // meantime get higher ids and stay.
        int64_t cut = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            SqlStatement st(cache_.Get(db_, "SELECT id FROM sdk_logs WHERE received_ms >= ?1 ORDER BY id LIMIT 1"));
            if (!st) return Failed(error);
            st.Int(1, beforeMs);
            const int rc = sqlite3_step(st.s);
            if (rc == SQLITE_ROW) cut = sqlite3_column_int64(st.s, 0);
            else if (rc == SQLITE_DONE) cut = SqliteCount(db_, "SELECT COALESCE(MAX(id), 0) + 1 FROM sdk_logs");
            else return Failed(error);
        }
        // Called with the mutex free, since dropBelow locks it itself. The same holds for
        // SizeBytes below.
        if (!dropBelow(cut)) return false;
        if (maxBytes <= 0) return true;
        const int64_t used = SizeBytes();
        if (used <= maxBytes) return true;
        int64_t lo = 0, hi = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lo = SqliteCount(db_, "SELECT COALESCE(MIN(id), 0) FROM sdk_logs");
            hi = SqliteCount(db_, "SELECT COALESCE(MAX(id), 0) FROM sdk_logs");
        }
        // An empty table has nothing left to drop, even if the file is still over the budget.
        if (hi < lo || hi == 0) return true;
        // The oldest share of the records that brings the pages in use under the budget, with a
        // tenth of the budget to spare so the next check does not come at once.
        const double share = std::min(1.0, static_cast<double>(used - maxBytes + maxBytes / 10) / static_cast<double>(used));
        // Turns the share of bytes into a share of the id range, taking records to be of similar
        // size. With 150 bytes used and a budget of 100, the share is (150 - 100 + 10) / 150 =
        // 0.4; for ids 1 to 1000 the cut is 1 + 400 + 1 = 402, and ids up to 401 go.
        const int64_t upTo = lo + static_cast<int64_t>(share * static_cast<double>(hi - lo + 1)) + 1;
        return dropBelow(upTo);
    }

    // Counts pages in use, not the length of the file, which does not shrink when rows are
    // deleted. 1000 pages of 4096 bytes with 200 free give 3276800. Prune needs this measure: by
    // file length it would go on deleting after the budget was met.
    int64_t SizeBytes() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Pages in use: deleted records free their pages for new ones, so this is what grows.
        return (SqliteCount(db_, "PRAGMA page_count") - SqliteCount(db_, "PRAGMA freelist_count")) *
               SqliteCount(db_, "PRAGMA page_size");
    }

private:
    bool Failed(std::string& error) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    SqlCache cache_;
    int version_ = 0;
    // Set in Open and not changed later, so it is read without the mutex.
    bool noTable_ = false;
};

}  // namespace

// Returns a notice for the operator when the review file holds analytics records, and an empty
// string otherwise. It only looks: the file is opened read-only and nothing is moved.
std::string OldAnalyticsNotice(const std::string& reviewTarget) {
    // Skips targets that are not SQLite files, and files that do not exist yet, as on a first
    // start.
    if (EngineOf(reviewTarget) != Engine::Sqlite || access(reviewTarget.c_str(), F_OK) != 0) return "";
    sqlite3* db = nullptr;
    std::string notice;
    // The checks run from left to right: the table must exist before it can be asked for rows.
    // EXISTS stops at the first row, so a large table costs no more than a small one.
    if (sqlite3_open_v2(reviewTarget.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        SqliteCount(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'sdk_logs'") > 0 &&
        SqliteCount(db, "SELECT EXISTS (SELECT 1 FROM sdk_logs)") > 0)
        notice = reviewTarget + " still holds analytics records of an earlier version: they stay there (read them with"
                                " --log-db " + reviewTarget + "); new records go to " + DefaultLogTarget(reviewTarget);
    // Also needed when the open failed, because SQLite usually hands out a handle even then.
    // Closing a null handle does nothing.
    sqlite3_close(db);
    return notice;
}

// Returns a store that is ready for use, or null with `error` set. If Open fails, the half-open
// object is destroyed here and closes the connections it had opened.
std::unique_ptr<ReviewStorage> OpenSqliteReviews(const std::string& path, std::string& error, int upTo, bool existing) {
    auto s = std::make_unique<SqliteReviews>();
    if (!s->Open(path, upTo, existing, error)) return nullptr;
    return s;
}

// The counterpart for the log store: a failed Open gives null, and the destructor closes the
// handle.
std::unique_ptr<LogStorage> OpenSqliteLogs(const std::string& path, std::string& error, int upTo, bool readOnly) {
    auto s = std::make_unique<SqliteLogs>();
    if (!s->Open(path, upTo, readOnly, error)) return nullptr;
    return s;
}

}  // namespace server
