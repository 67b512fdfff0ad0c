// The PostgreSQL engines of the review store and the log store (Store.h). Every commit waits for
// the disk (synchronous_commit on), so a stored review or batch survives a crash of the server or
// of the database. Several servers may share one database: the submission key is a unique key,
// and inserting a review holds a transaction lock on its device and currency.
#include "Postgres.h"
#include "Store.h"

namespace server {

namespace {

// Counted per store object: a review store and a log store in one process can together hold 16
// connections.
constexpr size_t kPoolSize = 8;
// Rows per INSERT statement of a log batch (8 values each, well under the 65535 parameters).
constexpr size_t kRowsPerStatement = 100;

// The order is a contract. ReadPgReview reads these columns by position, 0 to 17, and
// PostgresReviews::Insert binds $1 to $18 in the same order, so a new column has to be added in
// all three places.
const char* kPgReviewColumns =
    "review_id, submission_key, submission_id, request_hash, created_at, game_id, package_name, device_id, idfa,"
    " email, paypal_account, item_name, item_currency, amount_cents, item_value_cents, achievement, status, flag";

// Migrate skips versions it has recorded, so editing the SQL of an applied step changes nothing in
// an existing database; a schema change needs a new step with a higher number at the end. The
// index of step 2 serves the open-review lookup in Insert.
const std::vector<pg::Migration> kReviewSteps = {
    {1,
     "CREATE TABLE IF NOT EXISTS reviews ("
     " review_id TEXT PRIMARY KEY,"
     " submission_key TEXT NOT NULL UNIQUE,"
     " submission_id TEXT,"
     " request_hash TEXT NOT NULL,"
     " created_at BIGINT NOT NULL,"
     " game_id TEXT, package_name TEXT, device_id TEXT, idfa TEXT,"
     " email TEXT, paypal_account TEXT, item_name TEXT, item_currency TEXT,"
     " amount_cents BIGINT NOT NULL, item_value_cents BIGINT NOT NULL, achievement TEXT,"
     " status TEXT NOT NULL DEFAULT 'open',"
     " flag TEXT);"
     "CREATE TABLE IF NOT EXISTS devices ("
     " device_id TEXT PRIMARY KEY, first_seen BIGINT NOT NULL, last_seen BIGINT NOT NULL);"},
    {2, "CREATE INDEX IF NOT EXISTS reviews_by_device ON reviews (device_id, item_currency, status)"},
};

// The growing id gives Read its order, and the index on event and id serves both the filter and
// the sorting when one event is asked for.
const std::vector<pg::Migration> kLogSteps = {
    {1,
     "CREATE TABLE IF NOT EXISTS sdk_logs ("
     " id BIGSERIAL PRIMARY KEY,"
     " event TEXT NOT NULL,"
     " client_ts TEXT, log_index TEXT, device_id TEXT, session_id TEXT,"
     " value TEXT, record TEXT NOT NULL,"
     " received_ms BIGINT NOT NULL)"},
    {2, "CREATE INDEX IF NOT EXISTS sdk_logs_event ON sdk_logs (event, id)"},
};

// SQL NULL arrives as empty text or 0, so a record read back does not show whether a column was
// NULL or empty.
ReviewRecord ReadPgReview(const pg::Result& res, int row) {
    ReviewRecord r;
    r.reviewId = res.Text(row, 0);
    r.submissionKey = res.Text(row, 1);
    r.submissionId = res.Text(row, 2);
    r.requestHash = res.Text(row, 3);
    r.timestamp = res.Int(row, 4);
    r.gameId = res.Text(row, 5);
    r.packageName = res.Text(row, 6);
    r.deviceId = res.Text(row, 7);
    r.idfa = res.Text(row, 8);
    r.email = res.Text(row, 9);
    r.paypalAccount = res.Text(row, 10);
    r.itemName = res.Text(row, 11);
    r.itemCurrency = res.Text(row, 12);
    r.amountCents = res.Int(row, 13);
    r.itemValueCents = res.Int(row, 14);
    r.achievement = res.Text(row, 15);
    r.status = res.Text(row, 16);
    r.flag = res.Text(row, 17);
    return r;
}

// For columns where empty means absent. Result::Text turns the NULL back into an empty string, so
// the value survives the round trip.
pg::Param PgOrNull(const std::string& v) { return v.empty() ? pg::Param() : pg::Param(v); }

// Review storage in which a public method that needs the database borrows its own connection, so
// calls from several threads do not share one. Open has to succeed first: it creates the tables
// and is the only place that sets version_.
class PostgresReviews final : public ReviewStorage {
public:
    explicit PostgresReviews(const std::string& uri) : pool_(uri, kPoolSize) {}
    bool Open(int upTo, std::string& error) {
        auto c = pool_.Take(error);
        return c && pg::Migrate(c->get(), "reviews", kReviewSteps, upTo, version_, error);
    }
    Engine engine() const override { return Engine::Postgres; }
    int SchemaVersion() override { return version_; }

    // nullopt has two meanings: with `error` still empty the key is not stored, otherwise the
    // lookup failed. Callers must pass an empty `error` and test it afterwards, since success does
    // not clear it.
    std::optional<ReviewRecord> FindByKey(const std::string& key, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        return Find(c->get(), key, error);
    }

    // One transaction covers the lock, the search for the key, the search for an open review and
    // the insert. The record is taken by value because the review id is filled in here; callers
    // must use the record in the result, which also may be an earlier review.
    ReviewInsertResult Insert(ReviewRecord r) override {
        ReviewInsertResult out;
        std::string error;
        // Does not end the transaction itself: the Lease is destroyed on return, and Give rolls
        // back whatever is still open.
        auto fail = [&](const std::string& why) {
            out.outcome = ReviewOutcome::Error;
            out.error = why;
            return out;
        };
        auto c = pool_.Take(error);
        if (!c) return fail(error);
        PGconn* db = c->get();
        if (!pg::Run(db, "BEGIN", error)) return fail(error);
        // One at a time per device and currency, in every process on this database: the open-review
        // check and the insert see each other.
        if (!pg::Exec(db, "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))",
                      {r.deviceId + '\x1f' + r.itemCurrency}, error)
                 .Ok())
            return fail(error);
        // The key is already stored. An equal request hash means the same request was sent again;
        // a different one means the key now stands for other content. Either way the stored record
        // is handed out, and the rollback releases the lock.
        auto known = [&](const ReviewRecord& earlier) {
            pg::Run(db, "ROLLBACK", error);
            out.outcome = earlier.requestHash == r.requestHash ? ReviewOutcome::Repeat : ReviewOutcome::KeyReused;
            out.record = earlier;
            return out;
        };
        // The key comes before the open-review check. The other way round, a resend of a review
        // that is still open would be answered as OpenExists instead of Repeat.
        if (auto earlier = Find(db, r.submissionKey, error)) return known(*earlier);
        // An empty result from Find may also be a failed query, and only `error` tells the two
        // apart.
        if (!error.empty()) return fail(error);
        {
            // Under PostgreSQL's default isolation a statement sees what was committed before it
            // began, so once the lock is granted this finds a review stored by its previous
            // holder.
            pg::Result open = pg::Exec(db,
                                       std::string("SELECT ") + kPgReviewColumns +
                                           " FROM reviews WHERE device_id = $1 AND item_currency = $2 AND status = 'open'"
                                           " LIMIT 1",
                                       {r.deviceId, r.itemCurrency}, error);
            if (!open.Ok()) return fail(error);
            if (open.Rows() > 0) {
                pg::Run(db, "ROLLBACK", error);
                out.outcome = ReviewOutcome::OpenExists;
                out.record = ReadPgReview(open, 0);
                return out;
            }
        }
        // DO NOTHING without a target covers both the primary key and the unique submission key.
        // RETURNING yields a row only for a real insert, so the row count tells success from a
        // clash. A unique violation raised as an error would abort the transaction, and the Find
        // after it would fail.
        const std::string sql = std::string("INSERT INTO reviews (") + kPgReviewColumns +
                                ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18)"
                                " ON CONFLICT DO NOTHING RETURNING review_id";
        // Only a clash of review ids goes round again; a clash of submission keys leaves through
        // `known`.
        for (int attempt = 0; attempt < 3; ++attempt) {
            r.reviewId = NewReviewId();
            if (r.reviewId.empty()) return fail("no random source for review ids");
            // An empty submissionId or flag is stored as NULL, while the other text columns keep
            // an empty string as it is.
            pg::Result ins = pg::Exec(db, sql,
                                      {r.reviewId, r.submissionKey, PgOrNull(r.submissionId), r.requestHash,
                                       std::to_string(r.timestamp), r.gameId, r.packageName, r.deviceId, r.idfa,
                                       r.email, r.paypalAccount, r.itemName, r.itemCurrency,
                                       std::to_string(r.amountCents), std::to_string(r.itemValueCents), r.achievement,
                                       r.status, PgOrNull(r.flag)},
                                      error);
            if (!ins.Ok()) return fail(error);
            if (ins.Rows() == 1) {
                // Stored is reported only after the commit succeeded; before that the review could
                // still be lost.
                if (!pg::Run(db, "COMMIT", error)) return fail(error);
                out.outcome = ReviewOutcome::Stored;
                out.record = r;
                return out;
            }
            // Nothing inserted: another process stored this key meanwhile, or the review id clashed.
            if (auto earlier = Find(db, r.submissionKey, error)) return known(*earlier);
            // With no error and no review under this key, the clash was in the review id, so the
            // next round draws another.
            if (!error.empty()) return fail(error);
        }
        return fail("could not draw a unique review id");
    }

    // 0 stands for an empty table and for a failure alike, because the error text is dropped. Ping
    // is the call that reports a failure.
    int64_t Count() override {
        std::string error;
        auto c = pool_.Take(error);
        if (!c) return 0;
        pg::Result res = pg::Exec(c->get(), "SELECT COUNT(*) FROM reviews", {}, error);
        return res.Ok() ? res.Int(0, 0) : 0;
    }

    // A first visit sets both times to `now`; later ones move only last_seen. A device noted at
    // 100 and again at 250 ends with first_seen 100 and last_seen 250.
    bool NoteDevice(const std::string& deviceId, int64_t now, std::string& error) override {
        auto c = pool_.Take(error);
        return c && pg::Exec(c->get(),
                             "INSERT INTO devices (device_id, first_seen, last_seen) VALUES ($1, $2, $2)"
                             " ON CONFLICT (device_id) DO UPDATE SET last_seen = EXCLUDED.last_seen",
                             {deviceId, std::to_string(now)}, error)
                        .Ok();
    }

    // Three answers: true or false when the query worked, nullopt with `error` when it did not.
    // Test for nullopt before reading the value.
    std::optional<bool> KnownDevice(const std::string& deviceId, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        pg::Result res = pg::Exec(c->get(), "SELECT 1 FROM devices WHERE device_id = $1", {deviceId}, error);
        if (!res.Ok()) return std::nullopt;
        return res.Rows() > 0;
    }

    bool Ping(std::string& error) override {
        auto c = pool_.Take(error);
        // WHERE false keeps the count from reading rows, yet the statement still fails when the
        // connection is down or the table does not exist.
        return c && pg::Exec(c->get(), "SELECT COUNT(*) FROM reviews WHERE false", {}, error).Ok();
    }

private:
    // Works on the caller's connection, so inside Insert it runs in the same transaction and under
    // its lock. Borrowing a second connection there could block for good once eight inserts held
    // one each. The unique key allows at most one row.
    std::optional<ReviewRecord> Find(PGconn* db, const std::string& key, std::string& error) {
        pg::Result res = pg::Exec(db, std::string("SELECT ") + kPgReviewColumns + " FROM reviews WHERE submission_key = $1",
                                  {key}, error);
        if (!res.Ok() || res.Rows() == 0) return std::nullopt;
        return ReadPgReview(res, 0);
    }

    pg::Pool pool_;
    int version_ = 0;
};

// Log storage with the same pattern of one borrowed connection per call. Rows are only added and
// read here, never changed.
class PostgresLogs final : public LogStorage {
public:
    explicit PostgresLogs(const std::string& uri) : pool_(uri, kPoolSize) {}
    bool Open(int upTo, bool readOnly, std::string& error) {
        auto c = pool_.Take(error);
        if (!c) return false;
        // A read-only open creates and migrates nothing and ignores upTo. It fails when the
        // migrations table cannot be read; a version of 0 is accepted.
        if (readOnly) {
            version_ = pg::AppliedVersion(c->get(), "logs", error);
            return version_ >= 0;
        }
        return pg::Migrate(c->get(), "logs", kLogSteps, upTo, version_, error);
    }
    Engine engine() const override { return Engine::Postgres; }
    int SchemaVersion() override { return version_; }

    bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) override {
        // Without rows the statement would end after VALUES, which is not valid SQL.
        if (rows.empty()) return true;
        auto c = pool_.Take(error);
        if (!c) return false;
        PGconn* db = c->get();
        // One statement is one transaction; a larger batch wraps its statements in one.
        const bool several = rows.size() > kRowsPerStatement;
        // 100 rows go in one statement that commits by itself. 250 rows become BEGIN, statements
        // of 100, 100 and 50 rows, then COMMIT, so a failure in the third leaves nothing of the
        // first two.
        if (several && !pg::Run(db, "BEGIN", error)) return false;
        const std::string received = std::to_string(receivedMs);
        for (size_t from = 0; from < rows.size(); from += kRowsPerStatement) {
            size_t to = std::min(rows.size(), from + kRowsPerStatement);
            std::string sql =
                "INSERT INTO sdk_logs (event, client_ts, log_index, device_id, session_id, value, record, received_ms)"
                " VALUES ";
            std::vector<pg::Param> params;
            params.reserve((to - from) * 8);
            for (size_t i = from; i < to; ++i) {
                // Placeholders continue from the parameters already bound in this statement: the
                // first row has n = 0 and gets $1 to $8, the third has n = 16 and gets $17 to $24.
                // `params` is new for each statement, so the numbering starts again.
                size_t n = params.size();
                sql += (i == from ? "(" : ", (");
                for (size_t k = 1; k <= 8; ++k) sql += "$" + std::to_string(n + k) + (k < 8 ? ", " : ")");
                const LogRow& row = rows[i];
                // The order must match the column list above. event and record are NOT NULL
                // columns, so they are bound as they are, even when empty.
                params.insert(params.end(), {row.event, PgOrNull(row.clientTs), PgOrNull(row.logIndex),
                                             PgOrNull(row.deviceId), PgOrNull(row.sessionId), PgOrNull(row.value),
                                             row.record, received});
            }
            if (!pg::Exec(db, sql, params, error).Ok()) return false;  // the lease rolls back
        }
        // A single statement has already committed, so a COMMIT is due only after the BEGIN above.
        return !several || pg::Run(db, "COMMIT", error);
    }

    // The whole result is in memory before the first visit, so a failed query means that `visit`
    // was not called. The connection stays borrowed while the visits run, so a slow visitor keeps
    // it from others.
    bool Read(const std::string& event, const std::function<void(LogRow&&)>& visit, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return false;
        const char* all =
            "SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms"
            " FROM sdk_logs ORDER BY id";
        const char* one =
            "SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms"
            " FROM sdk_logs WHERE event = $1 ORDER BY id";
        pg::Result res = event.empty() ? pg::Exec(c->get(), all, {}, error) : pg::Exec(c->get(), one, {event}, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i) {
            LogRow r;
            r.id = res.Int(i, 0);
            r.event = res.Text(i, 1);
            r.clientTs = res.Text(i, 2);
            r.logIndex = res.Text(i, 3);
            r.deviceId = res.Text(i, 4);
            r.sessionId = res.Text(i, 5);
            r.value = res.Text(i, 6);
            r.record = res.Text(i, 7);
            r.receivedMs = res.Int(i, 8);
            visit(std::move(r));
        }
        return true;
    }

    int64_t Count() override {
        std::string error;
        auto c = pool_.Take(error);
        if (!c) return 0;
        pg::Result res = pg::Exec(c->get(), "SELECT COUNT(*) FROM sdk_logs", {}, error);
        return res.Ok() ? res.Int(0, 0) : 0;
    }

    bool Ping(std::string& error) override {
        auto c = pool_.Take(error);
        return c && pg::Exec(c->get(), "SELECT COUNT(*) FROM sdk_logs WHERE false", {}, error).Ok();
    }

private:
    pg::Pool pool_;
    int version_ = 0;
};

}  // namespace

// The caller owns the store. When opening fails, the half-built store is destroyed, which closes
// its connections, and the result is null with `error` set.
std::unique_ptr<ReviewStorage> OpenPostgresReviews(const std::string& uri, std::string& error, int upTo) {
    auto s = std::make_unique<PostgresReviews>(uri);
    if (!s->Open(upTo, error)) return nullptr;
    return s;
}

// `readOnly` suits a caller that only wants to look at existing rows: the database is left without
// schema changes.
std::unique_ptr<LogStorage> OpenPostgresLogs(const std::string& uri, std::string& error, int upTo, bool readOnly) {
    auto s = std::make_unique<PostgresLogs>(uri);
    if (!s->Open(upTo, readOnly, error)) return nullptr;
    return s;
}

}  // namespace server
