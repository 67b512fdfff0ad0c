// The PostgreSQL engines of the review store and the log store (Store.h). Every commit waits for
// the disk (synchronous_commit on), so a stored review or batch survives a crash of the server or
// of the database. Several servers may share one database: the submission key is a unique key,
// and inserting a review holds a transaction lock on its device and currency.
#include <algorithm>

#include "Postgres.h"
#include "Store.h"

namespace server {

namespace {

// Each store object builds its own pool of this size, so a process with both the review store and
// the log store open can hold up to 16 connections.
constexpr size_t kPoolSize = 8;
// Rows per INSERT statement of a log batch (8 values each, well under the 65535 parameters).
constexpr size_t kRowsPerStatement = 100;

// The order is a contract: ReadPgReview reads these columns by position 0 to 17, and InsertWork
// binds $1 to $18 in the same order. A column added or moved here has to change in both places.
// The decision columns of step 4 are left out, so a ReviewRecord read through this list does not
// carry them.
const char* kPgReviewColumns =
    "review_id, submission_key, submission_id, request_hash, created_at, game_id, package_name, device_id, idfa,"
    " email, paypal_account, item_name, item_currency, amount_cents, item_value_cents, achievement, status, flag";

// A step runs once per database, so a change to the text of an applied step never reaches a
// database that already has it; new schema goes into a new step at the end. The two unique columns
// of step 1, review_id and submission_key, are the conflicts that InsertWork's ON CONFLICT clause
// relies on.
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
    // The operator's listing pages by age, all or of one status.
    {3,
     "CREATE INDEX IF NOT EXISTS reviews_by_age ON reviews (created_at, review_id);"
     "CREATE INDEX IF NOT EXISTS reviews_by_status_age ON reviews (status, created_at, review_id)"},
    // Decisions: who and when, the reason and what became of the amount, when the device first
    // received the verdict, and one audit line per decision.
    {4,
     "ALTER TABLE reviews ADD COLUMN IF NOT EXISTS decided_at BIGINT,"
     " ADD COLUMN IF NOT EXISTS decided_by TEXT, ADD COLUMN IF NOT EXISTS reason TEXT,"
     " ADD COLUMN IF NOT EXISTS forfeit BOOLEAN NOT NULL DEFAULT false,"
     " ADD COLUMN IF NOT EXISTS delivered_at BIGINT;"
     "CREATE TABLE IF NOT EXISTS review_decisions ("
     " id BIGSERIAL PRIMARY KEY, review_id TEXT NOT NULL, action TEXT NOT NULL, reason TEXT,"
     " forfeit BOOLEAN NOT NULL DEFAULT false, decided_by TEXT, decided_at BIGINT NOT NULL);"
     "CREATE INDEX IF NOT EXISTS review_decisions_by_review ON review_decisions (review_id, id);"
     "ALTER TABLE devices ADD COLUMN IF NOT EXISTS channel TEXT;"
     "CREATE INDEX IF NOT EXISTS reviews_by_account ON reviews (paypal_account, device_id)"},
    // The operator console: who may sign in (a password hash, never the password) and what they
    // did besides decisions.
    {5,
     "CREATE TABLE IF NOT EXISTS operators ("
     " name TEXT PRIMARY KEY, role TEXT NOT NULL, hash TEXT NOT NULL, created_at BIGINT NOT NULL);"
     "CREATE TABLE IF NOT EXISTS console_audit ("
     " id BIGSERIAL PRIMARY KEY, at BIGINT NOT NULL, by_name TEXT NOT NULL,"
     " action TEXT NOT NULL, review_id TEXT, detail TEXT);"
     "CREATE INDEX IF NOT EXISTS console_audit_by_review ON console_audit (review_id, id);"
     "CREATE INDEX IF NOT EXISTS review_decisions_by_time ON review_decisions (decided_at)"},
};

// The serial id stands for arrival order throughout the log store: Read sorts by it, the status
// queries walk it backwards and Prune cuts the table at one id. client_ts is text from the client
// and orders nothing here.
const std::vector<pg::Migration> kLogSteps = {
    {1,
     "CREATE TABLE IF NOT EXISTS sdk_logs ("
     " id BIGSERIAL PRIMARY KEY,"
     " event TEXT NOT NULL,"
     " client_ts TEXT, log_index TEXT, device_id TEXT, session_id TEXT,"
     " value TEXT, record TEXT NOT NULL,"
     " received_ms BIGINT NOT NULL)"},
    {2, "CREATE INDEX IF NOT EXISTS sdk_logs_event ON sdk_logs (event, id)"},
    // A device's history (the operator's listing) is an index range, not a scan of the table.
    {3, "CREATE INDEX IF NOT EXISTS sdk_logs_by_device ON sdk_logs (device_id, event, id)"},
};

// Expects a result selected with kPgReviewColumns, since fields are taken by position. A NULL
// comes back as an empty string or 0, so a submission id or flag that PgOrNull stored as NULL
// reads back as the empty string it was.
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

// Turns an empty string into SQL NULL; Result::Text reverses it on reading. Columns declared NOT
// NULL must not be bound through this.
pg::Param PgOrNull(const std::string& v) { return v.empty() ? pg::Param() : pg::Param(v); }

// Reads take a connection of their own for the length of the call. Writes run as callbacks inside
// group_, where several may share one transaction on one connection, so a callback must use the
// lease it is given: a second connection would not see the group's uncommitted rows. A callback
// returns false only for a failure; outcomes such as "already decided" or "repeat" return true.
class PostgresReviews final : public ReviewStorage {
public:
    // GroupCommit gets two callbacks: one that leases a connection and begins a transaction on it,
    // and one that runs the group's further plain statements on that same connection.
    explicit PostgresReviews(const std::string& uri)
        : pool_(uri, kPoolSize),
          group_({[this](std::string& error) -> std::unique_ptr<pg::Pool::Lease> {
                      auto c = pool_.Take(error);
                      // When BEGIN fails the lease goes out of scope here and gives its connection
                      // back, so null leaves nothing held.
                      if (!c || !pg::Run(c->get(), "BEGIN", error)) return nullptr;
                      return c;
                  },
                  [](pg::Pool::Lease& c, const char* sql, std::string& error) { return pg::Run(c.get(), sql, error); }}) {}
    // Has two modes: `existing` only looks at what the database holds and changes nothing, the
    // other applies the migration steps up to `upTo`. Either way version_ is set for
    // SchemaVersion.
    bool Open(int upTo, bool existing, std::string& error) {
        auto c = pool_.Take(error);
        if (!c) return false;
        if (existing) {
            // to_regclass gives NULL for a missing table instead of an error, so absence can be
            // told from a failed query. The boolean arrives as the text "t" or "f".
            pg::Result table = pg::Exec(c->get(), "SELECT to_regclass('reviews') IS NOT NULL", {}, error);
            if (!table.Ok()) return false;
            if (table.Text(0, 0) != "t") {
                // No reviews table is a valid answer, reported as version 0 with success, not as a
                // failure.
                version_ = 0;
                return true;
            }
            // The table is there, so at least step 1 is assumed: when AppliedVersion yields -1 the
            // result is still 1. Its message is cleared because Open goes on to return true, and
            // callers read a filled error as a failure.
            version_ = std::max(1, pg::AppliedVersion(c->get(), "reviews", error));
            error.clear();
            return true;
        }
        return pg::Migrate(c->get(), "reviews", kReviewSteps, upTo, version_, error);
    }
    Engine engine() const override { return Engine::Postgres; }
    int SchemaVersion() override { return version_; }

    // An unknown key and a failure both give nullopt; only the text in `error` tells them apart,
    // so the caller should pass it in empty.
    std::optional<ReviewRecord> FindByKey(const std::string& key, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        return Find(*c, key, error);
    }

    // Takes the record by value because InsertWork writes the drawn review id into it.
    ReviewInsertResult Insert(ReviewRecord r) override {
        ReviewInsertResult out;
        std::string error;
        const bool ok =
            group_.Run([&](pg::Pool::Lease& c, std::string& why) { return InsertWork(c, r, out, why); }, error);
        if (!ok) {
            // InsertWork may already have filled `out` with a stored record before the group's
            // transaction failed. Starting afresh keeps a review that was never committed from
            // being reported with the error.
            out = ReviewInsertResult{};
            out.outcome = ReviewOutcome::Error;
            out.error = error;
        }
        return out;
    }

    // Gives 0 both for an empty table and for any failure, since the interface has no error to
    // return.
    int64_t Count() override {
        std::string error;
        auto c = pool_.Take(error);
        if (!c) return 0;
        pg::Result res = pg::Exec(c->get(), "SELECT COUNT(*) FROM reviews", {}, error);
        return res.Ok() ? res.Int(0, 0) : 0;
    }

    // One upsert covers first and later contacts. $2 serves as both times on the insert, while a
    // conflict updates only last_seen and channel: contacts at 100 and then 200 leave first_seen
    // 100 and last_seen 200. The channel is replaced on every contact, by an empty one too.
    bool RecordDevice(const std::string& deviceId, const std::string& channel, int64_t now,
                      std::string& error) override {
        return group_.Run(
            [&](pg::Pool::Lease& c, std::string& why) {
                return c.Prepared("note_device",
                                  "INSERT INTO devices (device_id, first_seen, last_seen, channel) VALUES ($1, $2, $2, $3)"
                                  " ON CONFLICT (device_id) DO UPDATE SET last_seen = EXCLUDED.last_seen,"
                                  " channel = EXCLUDED.channel",
                                  {deviceId, std::to_string(now), channel}, why)
                    .Ok();
            },
            error);
    }

    // nullopt means the query failed. A device without a row is a normal answer: an entry whose
    // `known` is not set here.
    std::optional<DeviceEntry> FindDevice(const std::string& deviceId, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        pg::Result res = c->Prepared("find_device",
                                     "SELECT first_seen, COALESCE(channel, '') FROM devices WHERE device_id = $1",
                                     {deviceId}, error);
        if (!res.Ok()) return std::nullopt;
        DeviceEntry d;
        if (res.Rows() > 0) {
            d.known = true;
            d.firstSeen = res.Int(0, 0);
            d.channel = res.Text(0, 1);
        }
        return d;
    }

    // Counts devices, not reviews, and leaves out the asking device: an account with reviews from
    // devices A, A, B and C gives 2 when asked for A. COUNT always returns one row, so row 0 can
    // be read unchecked.
    std::optional<int64_t> OtherDevicesOfAccount(const std::string& account, const std::string& deviceId,
                                                 std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        pg::Result res = c->Prepared("account_devices",
                                     "SELECT COUNT(DISTINCT device_id) FROM reviews"
                                     " WHERE paypal_account = $1 AND device_id <> $2",
                                     {account, deviceId}, error);
        if (!res.Ok()) return std::nullopt;
        return res.Int(0, 0);
    }

    // Lists the devices behind the number OtherDevicesOfAccount gives, up to `limit`, ordered by
    // their earliest review.
    bool DevicesOfAccount(const std::string& account, const std::string& deviceId, int64_t limit,
                          std::vector<AccountDevice>& out, std::string& error) override {
        out.clear();
        auto c = pool_.Take(error);
        if (!c) return false;
        // Subquery a picks the other devices of the account; f and l then look at all reviews of
        // each such device, whatever account they name. Both always give a row, because a device
        // in a has at least one review. The join to devices is a left join, so a device never
        // recorded there stays in the list with first_seen 0. Equal created_at values are settled
        // by review_id, which makes the latest review definite.
        pg::Result res = c->Prepared(
            "account_device_list",
            "SELECT a.device_id, COALESCE(d.first_seen, 0), f.first_request, f.requests, l.review_id"
            " FROM (SELECT DISTINCT device_id FROM reviews WHERE paypal_account = $1 AND device_id <> $2) a"
            " LEFT JOIN devices d ON d.device_id = a.device_id"
            " CROSS JOIN LATERAL (SELECT MIN(created_at) AS first_request, COUNT(*) AS requests FROM reviews r"
            "  WHERE r.device_id = a.device_id) f"
            " CROSS JOIN LATERAL (SELECT review_id FROM reviews r WHERE r.device_id = a.device_id"
            "  ORDER BY created_at DESC, review_id DESC LIMIT 1) l"
            " ORDER BY f.first_request, a.device_id LIMIT $3",
            {account, deviceId, std::to_string(limit)}, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i)
            out.push_back(AccountDevice{res.Text(i, 0), res.Int(i, 1), res.Int(i, 2), res.Int(i, 3), res.Text(i, 4)});
        return true;
    }

    // WHERE false makes the server resolve the table without reading its rows, so the check costs
    // the same however large the table grows.
    bool Ping(std::string& error) override {
        auto c = pool_.Take(error);
        return c && c->Prepared("ping_reviews", "SELECT COUNT(*) FROM reviews WHERE false", {}, error).Ok();
    }

    // Builds the statement from fixed fragments and puts every filter value into `params`; the SQL
    // text itself only ever receives placeholder numbers.
    bool List(const ReviewPageQuery& q, ReviewPage& page, std::string& error) override {
        page = ReviewPage{};
        // A zero or negative page would become a negative OFFSET, which PostgreSQL rejects, so
        // both numbers are checked before any connection is taken.
        if (q.limit <= 0 || q.page <= 0) {
            error = "a page needs a positive size and number";
            return false;
        }
        std::string sql = std::string("SELECT ") + kPgReviewColumns + " FROM reviews";
        // One row more than the page is asked for, to learn whether another page follows without a
        // count. A limit of 20 and page 3 give LIMIT 21 OFFSET 40. These two stay $1 and $2
        // whatever filters follow.
        std::vector<pg::Param> params = {std::to_string(q.limit + 1), std::to_string((q.page - 1) * q.limit)};
        std::vector<std::string> where;
        // The status filter must remain the first optional one, as its placeholder is the fixed
        // $3.
        if (!q.status.empty()) {
            where.push_back("status = $3");
            params.push_back(q.status);
        }
        // A NULL flag and an empty one both count as unmarked, so the two conditions split the
        // table with no row left out.
        if (q.mark == MarkFilter::Marked) where.push_back("flag IS NOT NULL AND flag <> ''");
        if (q.mark == MarkFilter::Unmarked) where.push_back("(flag IS NULL OR flag = '')");
        // From here on the value is pushed first and the placeholder is the new size of `params`:
        // the currency is $4 after a status filter and $3 without one.
        if (!q.currency.empty()) {
            params.push_back(q.currency);
            where.push_back("item_currency = $" + std::to_string(params.size()));
        }
        // A negative bound means no bound; 0 is a real one. Both bounds are inclusive.
        if (q.minValueCents >= 0) {
            params.push_back(std::to_string(q.minValueCents));
            where.push_back("item_value_cents >= $" + std::to_string(params.size()));
        }
        if (q.maxValueCents >= 0) {
            params.push_back(std::to_string(q.maxValueCents));
            where.push_back("item_value_cents <= $" + std::to_string(params.size()));
        }
        for (size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
        // No row order of its own: the acceptance time, then the id.
        sql += " ORDER BY created_at, review_id LIMIT $1 OFFSET $2";
        auto c = pool_.Take(error);
        if (!c) return false;
        // The text changes with the filters, so it is not run as a named prepared statement: a
        // name is prepared once per connection and has to stand for one text.
        pg::Result res = pg::Exec(c->get(), sql, params, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i) page.reviews.push_back(ReadPgReview(res, i));
        // The extra row only proves that more follow. It is dropped here and returns as the first
        // row of the next page.
        if (static_cast<int64_t>(page.reviews.size()) > q.limit) {
            page.reviews.pop_back();
            page.more = true;
        }
        return true;
    }

    // The result is one flat list by age, with the devices mixed, not grouped by device.
    bool ListByDevices(const std::vector<std::string>& devices, std::vector<ReviewRecord>& out,
                       std::string& error) override {
        out.clear();
        // No devices means no reviews, answered without taking a connection.
        if (devices.empty()) return true;
        auto c = pool_.Take(error);
        if (!c) return false;
        // The devices travel as one array parameter, so the text is the same for one device or a
        // hundred and the prepared statement can be reused.
        pg::Result res = c->Prepared("reviews_of_devices",
                                     std::string("SELECT ") + kPgReviewColumns +
                                         " FROM reviews WHERE device_id = ANY($1::text[]) ORDER BY created_at, review_id",
                                     {pg::TextArray(devices)}, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i) out.push_back(ReadPgReview(res, i));
        return true;
    }

    // Refusals such as Absent or Already come back through `out` with a successful run.
    DecideResult ApplyDecision(const ReviewDecision& d) override {
        DecideResult out;
        std::string error;
        const bool ok =
            group_.Run([&](pg::Pool::Lease& c, std::string& why) { return DecideWork(c, d, out, why); }, error);
        // Whatever DecideWork put into `out` is discarded when the group fails, since that
        // decision was not committed.
        if (!ok) return DecideResult{DecideOutcome::Error, "", error};
        return out;
    }

    // The history is ordered by the serial id, not by decided_at, so decisions with the same time
    // keep the order they were written in. A review without decisions, or an unknown one, gives an
    // empty list and true.
    bool Decisions(const std::string& reviewId, std::vector<ReviewDecision>& out, std::string& error) override {
        out.clear();
        auto c = pool_.Take(error);
        if (!c) return false;
        pg::Result res = c->Prepared("decisions_of",
                                     "SELECT action, COALESCE(reason, ''), forfeit, COALESCE(decided_by, ''), decided_at"
                                     " FROM review_decisions WHERE review_id = $1 ORDER BY id",
                                     {reviewId}, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i) {
            ReviewDecision d;
            d.reviewId = reviewId;
            d.action = res.Text(i, 0);
            d.reason = res.Text(i, 1);
            // Booleans arrive in text form as "t" or "f".
            d.forfeit = res.Text(i, 2) == "t";
            d.by = res.Text(i, 3);
            d.at = res.Int(i, 4);
            out.push_back(std::move(d));
        }
        return true;
    }

    // As with FindByKey, nullopt covers an unknown id and a failure, and `error` tells which.
    std::optional<ReviewRecord> FindReview(const std::string& reviewId, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        pg::Result res = c->Prepared("review_by_id",
                                     std::string("SELECT ") + kPgReviewColumns + " FROM reviews WHERE review_id = $1",
                                     {reviewId}, error);
        if (!res.Ok() || res.Rows() == 0) return std::nullopt;
        return ReadPgReview(res, 0);
    }

    // Adds an operator or, for a name that exists, replaces role and hash. created_at keeps the
    // value of the first insert.
    bool PutOperator(const OperatorEntry& op, std::string& error) override {
        return group_.Run(
            [&](pg::Pool::Lease& c, std::string& why) {
                return c.Prepared("put_operator",
                                  "INSERT INTO operators (name, role, hash, created_at) VALUES ($1, $2, $3, $4)"
                                  " ON CONFLICT (name) DO UPDATE SET role = EXCLUDED.role, hash = EXCLUDED.hash",
                                  {op.name, op.role, op.hash, std::to_string(op.createdAt)}, why)
                    .Ok();
            },
            error);
    }

    // True only when a row was deleted and the group committed. An unknown name gives false with
    // no message from the delete, which sets it apart from a failure.
    bool RemoveOperator(const std::string& name, std::string& error) override {
        bool removed = false;
        const bool ok = group_.Run(
            [&](pg::Pool::Lease& c, std::string& why) {
                // RETURNING yields one row per deleted operator, so the row count shows whether
                // the name existed.
                pg::Result res = c.Prepared("remove_operator", "DELETE FROM operators WHERE name = $1 RETURNING name",
                                            {name}, why);
                removed = res.Ok() && res.Rows() > 0;
                return res.Ok();
            },
            error);
        return ok && removed;
    }

    std::optional<OperatorEntry> FindOperator(const std::string& name, std::string& error) override {
        auto c = pool_.Take(error);
        if (!c) return std::nullopt;
        pg::Result res = c->Prepared("find_operator", "SELECT name, role, hash, created_at FROM operators WHERE name = $1",
                                     {name}, error);
        if (!res.Ok() || res.Rows() == 0) return std::nullopt;
        // The fields are filled by position, so the SELECT order has to follow the member order of
        // OperatorEntry.
        return OperatorEntry{res.Text(0, 0), res.Text(0, 1), res.Text(0, 2), res.Int(0, 3)};
    }

    bool AddAudit(const AuditLine& line, std::string& error) override {
        return group_.Run(
            [&](pg::Pool::Lease& c, std::string& why) {
                // A line about no particular review stores NULL as its review_id; AuditTrail turns
                // that back into an empty string.
                return c.Prepared("add_audit",
                                  "INSERT INTO console_audit (at, by_name, action, review_id, detail)"
                                  " VALUES ($1, $2, $3, $4, $5)",
                                  {std::to_string(line.at), line.by, line.action,
                                   line.reviewId.empty() ? pg::Param() : pg::Param(line.reviewId), line.detail},
                                  why)
                    .Ok();
            },
            error);
    }

    // Merges two tables into one list, newest first: the decisions and the other console actions.
    // An empty reviewId asks for the lines of all reviews, together with those that belong to
    // none.
    bool AuditTrail(const std::string& reviewId, int64_t limit, std::vector<AuditLine>& out,
                    std::string& error) override {
        out.clear();
        // The same condition goes into both halves of the UNION and both refer to the one
        // parameter $2.
        const std::string of = reviewId.empty() ? "" : " WHERE review_id = $2";
        // Ids of the two tables are unrelated, so `kind` comes before `id` in the sort: at the
        // same second console lines come ahead of decisions, and ids are compared only within one
        // table. The fate of the amount is added to the detail of rejections alone: a reason
        // "duplicate" with forfeit set reads "duplicate (amount forfeited)".
        const std::string sql =
            "SELECT at, by_name, action, review_id, detail FROM ("
            "SELECT decided_at AS at, 1 AS kind, id, COALESCE(decided_by, '') AS by_name, action, review_id,"
            " COALESCE(reason, '') || CASE WHEN action = 'rejected' THEN"
            " CASE WHEN forfeit THEN ' (amount forfeited)' ELSE ' (amount returned)' END ELSE '' END AS detail"
            " FROM review_decisions" + of +
            " UNION ALL SELECT at, 2 AS kind, id, by_name, action, COALESCE(review_id, ''), COALESCE(detail, '')"
            " FROM console_audit" + of + ") AS lines ORDER BY at DESC, kind DESC, id DESC LIMIT $1";
        std::vector<pg::Param> params = {std::to_string(limit)};
        // Pushed only when the text contains $2, because PostgreSQL refuses a statement given more
        // parameters than it uses.
        if (!reviewId.empty()) params.push_back(reviewId);
        auto c = pool_.Take(error);
        if (!c) return false;
        pg::Result res = pg::Exec(c->get(), sql, params, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i)
            out.push_back(AuditLine{res.Int(i, 0), res.Text(i, 1), res.Text(i, 2), res.Text(i, 3), res.Text(i, 4)});
        return true;
    }

    // `since` limits the daily figures only; the counts by status cover the whole table. The two
    // queries run as separate statements, so a review stored between them can appear in the second
    // and not in the first.
    bool Stats(int64_t since, ReviewStats& out, std::string& error) override {
        out = ReviewStats{};
        auto c = pool_.Take(error);
        if (!c) return false;
        // Integer division turns the time into a day number: 172799 / 86400 is 1 and 172800 /
        // 86400 is 2. Days without reviews have no row, so the list can have gaps.
        pg::Result days = c->Prepared("stats_days",
                                      "SELECT created_at / 86400 AS day, COUNT(*), COALESCE(SUM(item_value_cents), 0)"
                                      " FROM reviews WHERE created_at >= $1 GROUP BY day ORDER BY day",
                                      {std::to_string(since)}, error);
        if (!days.Ok()) return false;
        for (int i = 0; i < days.Rows(); ++i) out.days.push_back(ReviewDay{days.Int(i, 0), days.Int(i, 1), days.Int(i, 2)});
        pg::Result st = c->Prepared("stats_status", "SELECT status, COUNT(*) FROM reviews GROUP BY status", {}, error);
        if (!st.Ok()) return false;
        for (int i = 0; i < st.Rows(); ++i) out.byStatus[st.Text(i, 0)] = st.Int(i, 1);
        return true;
    }

    // Runs as a write although it reads, because handing out a verdict also records when that
    // first happened.
    bool Verdicts(const std::string& deviceId, const std::vector<std::string>& ids, int64_t now,
                  std::vector<ReviewVerdict>& out, std::string& error) override {
        out.clear();
        return group_.Run(
            [&](pg::Pool::Lease& c, std::string& why) {
                // The key lookup can use the unique index on submission_key. The two further
                // conditions narrow it to rows whose submission_id equals their key and that
                // belong to the asking device, so ids of another device's reviews yield nothing.
                // Ids not found are simply missing from the result.
                pg::Result res = c.Prepared(
                    "verdicts",
                    "SELECT review_id, submission_id, status, COALESCE(reason, ''), paypal_account, item_currency,"
                    " forfeit, item_value_cents, COALESCE(decided_at, 0) FROM reviews"
                    " WHERE submission_key = ANY($1::text[]) AND submission_id = submission_key AND device_id = $2"
                    " ORDER BY created_at, review_id",
                    {pg::TextArray(ids), deviceId}, why);
                if (!res.Ok()) return false;
                std::vector<ReviewVerdict> found;
                std::vector<std::string> decided;
                for (int i = 0; i < res.Rows(); ++i) {
                    ReviewVerdict v;
                    v.reviewId = res.Text(i, 0);
                    v.submissionId = res.Text(i, 1);
                    v.status = res.Text(i, 2);
                    v.reason = res.Text(i, 3);
                    v.paypalAccount = res.Text(i, 4);
                    v.currency = res.Text(i, 5);
                    v.forfeit = res.Text(i, 6) == "t";
                    v.amountCents = res.Int(i, 7);
                    v.decidedAt = res.Int(i, 8);
                    // Open reviews are returned too, but there is no verdict to mark as delivered
                    // yet.
                    if (v.status != "open") decided.push_back(v.reviewId);
                    found.push_back(std::move(v));
                }
                // Only an unset delivered_at is written, so repeated polls keep the first delivery
                // time. DecideWork refuses to reopen a review once this is set.
                if (!decided.empty() &&
                    !c.Prepared("delivered",
                                "UPDATE reviews SET delivered_at = $1 WHERE review_id = ANY($2::text[])"
                                " AND delivered_at IS NULL",
                                {std::to_string(now), pg::TextArray(decided)}, why)
                         .Ok())
                    return false;
                // Filled only after the update succeeded, so a failing statement leaves the
                // caller's list empty.
                out = std::move(found);
                return true;
            },
            error);
    }

    void SetCommitGate(CommitGate gate) override { group_.SetGate(std::move(gate)); }
    size_t WaitingWrites() override { return group_.Waiting(); }

private:
    // One decision inside the group's transaction.
    bool DecideWork(pg::Pool::Lease& c, const ReviewDecision& d, DecideResult& out, std::string& why) {
        // Reopening runs the state change backwards, so most checks below depend on it.
        const bool reopen = d.action == "reopened";
        // The action is also written as the new status of the review, so an unknown word has to be
        // stopped here, before it could become a status no other query knows.
        if (!reopen && d.action != "approved" && d.action != "rejected") {
            why = "unknown decision " + d.action;
            return false;
        }
        // FOR UPDATE keeps the row locked to the end of the transaction. Two operators deciding
        // the same review on different connections go one after the other, and the second sees the
        // status the first one left.
        pg::Result row = c.Prepared("decide_find",
                                    "SELECT status, device_id, item_currency, delivered_at IS NOT NULL FROM reviews"
                                    " WHERE review_id = $1 FOR UPDATE",
                                    {d.reviewId}, why);
        if (!row.Ok()) return false;
        // An unknown id is an outcome, not a failure: returning false would report it as an error
        // of the database.
        if (row.Rows() == 0) {
            out.outcome = DecideOutcome::Absent;
            return true;
        }
        const std::string status = row.Text(0, 0), device = row.Text(0, 1), currency = row.Text(0, 2);
        // Set before the checks, so a refusal tells the caller the status that stood in the way.
        out.status = status;
        // Approving or rejecting needs an open review and reopening needs a decided one. Approving
        // a rejected review gives Already, as does reopening an open one.
        if (reopen ? status == "open" : status != "open") {
            out.outcome = DecideOutcome::Already;
            return true;
        }
        // The device has been told the verdict, so it can no longer be taken back.
        if (reopen && row.Text(0, 3) == "t") {
            out.outcome = DecideOutcome::Delivered;
            return true;
        }
        if (reopen) {
            // The same lock a submission of this device and currency holds: no second open review.
            if (!c.Prepared("lock_device", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))",
                            {device + '\x1f' + currency}, why)
                     .Ok())
                return false;
            // Asked after the lock is held. Asked before it, a submission could open a review
            // between this check and the update below.
            pg::Result open = c.Prepared("decide_open",
                                         "SELECT review_id FROM reviews WHERE device_id = $1 AND item_currency = $2"
                                         " AND status = 'open' LIMIT 1",
                                         {device, currency}, why);
            if (!open.Ok()) return false;
            if (open.Rows() > 0) {
                out.outcome = DecideOutcome::OpenExists;
                // For this outcome `status` carries the id of the review that is already open, not
                // a status.
                out.status = open.Text(0, 0);
                return true;
            }
            // Every trace of the verdict is cleared from the row; the earlier decision stays
            // readable in review_decisions.
            if (!c.Prepared("reopen",
                            "UPDATE reviews SET status = 'open', decided_at = NULL, decided_by = NULL, reason = NULL,"
                            " forfeit = false WHERE review_id = $1",
                            {d.reviewId}, why)
                     .Ok())
                return false;
        } else if (!c.Prepared("decide",
                               "UPDATE reviews SET status = $2, decided_at = $3, decided_by = $4, reason = $5,"
                               " forfeit = $6 WHERE review_id = $1",
                               {d.reviewId, d.action, std::to_string(d.at), PgOrNull(d.by), PgOrNull(d.reason),
                                std::string(d.forfeit ? "true" : "false")},
                               why)
                        .Ok()) {
            return false;
        }
        // Written in the same transaction as the status change, so neither can be stored without
        // the other. A reopening gets its line too.
        if (!c.Prepared("audit_decision",
                        "INSERT INTO review_decisions (review_id, action, reason, forfeit, decided_by, decided_at)"
                        " VALUES ($1, $2, $3, $4, $5, $6)",
                        {d.reviewId, d.action, PgOrNull(d.reason), std::string(d.forfeit ? "true" : "false"),
                         PgOrNull(d.by), std::to_string(d.at)},
                        why)
                 .Ok())
            return false;
        // Reached only after both writes succeeded. "reopened" is an action but not a status, so
        // the status reported for it is "open".
        out.outcome = DecideOutcome::Decided;
        out.status = reopen ? "open" : d.action;
        return true;
    }

    // One submission inside the group's transaction.
    bool InsertWork(pg::Pool::Lease& c, ReviewRecord& r, ReviewInsertResult& out, std::string& why) {
        // One at a time per device and currency, in every process on this database: the open-review
        // check and the insert see each other. (Held to the group's commit; a lock cycle between
        // two servers' groups fails one write there, undone by its savepoint, never the others.)
        if (!c.Prepared("lock_device", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))",
                        {r.deviceId + '\x1f' + r.itemCurrency}, why)
                 .Ok())
            return false;
        // Settles a key that is already stored: the same request hash means the client sent the
        // same request again, a different one means the key was used for other content. In both
        // cases the earlier record is returned and nothing is written.
        auto known = [&](const ReviewRecord& earlier) {
            out.outcome = earlier.requestHash == r.requestHash ? ReviewOutcome::Repeat : ReviewOutcome::KeyReused;
            out.record = earlier;
            return true;
        };
        // The key is checked before the open review. In the other order a resent submission whose
        // review is still open would be answered OpenExists instead of Repeat.
        if (auto earlier = Find(c, r.submissionKey, why)) return known(*earlier);
        // Find returns nullopt for "not there" and for a failure alike, so the message decides.
        // This needs `why` to be empty when the work starts.
        if (!why.empty()) return false;
        {
            pg::Result open = c.Prepared("open_review",
                                         std::string("SELECT ") + kPgReviewColumns +
                                             " FROM reviews WHERE device_id = $1 AND item_currency = $2 AND status = 'open'"
                                             " LIMIT 1",
                                         {r.deviceId, r.itemCurrency}, why);
            if (!open.Ok()) return false;
            // A device has at most one open review per currency. The existing one is handed back,
            // so the caller can point to it.
            if (open.Rows() > 0) {
                out.outcome = ReviewOutcome::OpenExists;
                out.record = ReadPgReview(open, 0);
                return true;
            }
        }
        // A plain unique violation would be an error and abort the statement; DO NOTHING turns it
        // into zero rows, which the loop can examine. With no conflict target named it covers both
        // the primary key and submission_key.
        const std::string sql = std::string("INSERT INTO reviews (") + kPgReviewColumns +
                                ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18)"
                                " ON CONFLICT DO NOTHING RETURNING review_id";
        // Every round draws a new id. A clash on the submission key ends in the lookup below, so
        // only a clash on the id leads to another round.
        for (int attempt = 0; attempt < 3; ++attempt) {
            r.reviewId = NewReviewId();
            if (r.reviewId.empty()) {
                why = "no random source for review ids";
                return false;
            }
            // The values follow kPgReviewColumns. Only submission_id and flag are stored as NULL
            // when empty; the other texts keep an empty string.
            pg::Result ins = c.Prepared("insert_review", sql,
                                        {r.reviewId, r.submissionKey, PgOrNull(r.submissionId), r.requestHash,
                                         std::to_string(r.timestamp), r.gameId, r.packageName, r.deviceId, r.idfa,
                                         r.email, r.paypalAccount, r.itemName, r.itemCurrency,
                                         std::to_string(r.amountCents), std::to_string(r.itemValueCents),
                                         r.achievement, r.status, PgOrNull(r.flag)},
                                        why);
            if (!ins.Ok()) return false;
            if (ins.Rows() == 1) {
                out.outcome = ReviewOutcome::Stored;
                // Copied after the id was drawn, so the caller receives the record exactly as
                // stored, with its review id.
                out.record = r;
                return true;
            }
            // Nothing inserted: another process stored this key meanwhile, or the review id clashed.
            if (auto earlier = Find(c, r.submissionKey, why)) return known(*earlier);
            if (!why.empty()) return false;
        }
        // Three ids in a row clashed while the key stayed free, so the submission fails and
        // nothing of it is stored.
        why = "could not draw a unique review id";
        return false;
    }

    // Works on the caller's lease, so FindByKey can use it on a connection of its own, while
    // InsertWork sees the rows written earlier in the same uncommitted group.
    std::optional<ReviewRecord> Find(pg::Pool::Lease& c, const std::string& key, std::string& error) {
        pg::Result res = c.Prepared("find_review",
                                    std::string("SELECT ") + kPgReviewColumns + " FROM reviews WHERE submission_key = $1",
                                    {key}, error);
        if (!res.Ok() || res.Rows() == 0) return std::nullopt;
        return ReadPgReview(res, 0);
    }

    // Declared before group_ on purpose: group_ holds a callback that uses the pool, and members
    // are destroyed in reverse order, so the pool outlives it.
    pg::Pool pool_;
    GroupCommit<pg::Pool::Lease> group_;
    // Set once by Open; SchemaVersion returns it without asking the database again.
    int version_ = 0;
};

// Batches are committed directly on a leased connection, without the group commit of the review
// store: a batch already gathers many rows into one transaction.
class PostgresLogs final : public LogStorage {
public:
    explicit PostgresLogs(const std::string& uri) : pool_(uri, kPoolSize) {}
    // A read-only open changes nothing and needs a version it can read: -1 fails the open and
    // leaves the message in `error`. Otherwise the migration steps are applied.
    bool Open(int upTo, bool readOnly, std::string& error) {
        auto c = pool_.Take(error);
        if (!c) return false;
        if (readOnly) {
            version_ = pg::AppliedVersion(c->get(), "logs", error);
            return version_ >= 0;
        }
        return pg::Migrate(c->get(), "logs", kLogSteps, upTo, version_, error);
    }
    Engine engine() const override { return Engine::Postgres; }
    int SchemaVersion() override { return version_; }

    // Stores the whole batch or none of it. All rows share one arrival time, and the ids then give
    // their order within it.
    bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) override {
        if (rows.empty()) return true;
        auto c = pool_.Take(error);
        if (!c) return false;
        PGconn* db = c->get();
        // One statement is one transaction; a larger batch wraps its statements in one.
        const bool several = rows.size() > kRowsPerStatement;
        // A batch of 250 rows runs as BEGIN, three statements of 100, 100 and 50 rows, and COMMIT.
        // Up to 100 rows need just the one statement.
        if (several && !pg::Run(db, "BEGIN", error)) return false;
        const std::string received = std::to_string(receivedMs);
        for (size_t from = 0; from < rows.size(); from += kRowsPerStatement) {
            // The last statement takes what is left, so its text is shorter than that of the full
            // ones.
            size_t to = std::min(rows.size(), from + kRowsPerStatement);
            std::string sql =
                "INSERT INTO sdk_logs (event, client_ts, log_index, device_id, session_id, value, record, received_ms)"
                " VALUES ";
            std::vector<pg::Param> params;
            params.reserve((to - from) * 8);
            for (size_t i = from; i < to; ++i) {
                // Placeholders go on counting across the rows of one statement: the first row uses
                // $1 to $8, the second finds 8 values and uses $9 to $16. The list starts again
                // with each statement, so it never goes beyond $800.
                size_t n = params.size();
                sql += (i == from ? "(" : ", (");
                for (size_t k = 1; k <= 8; ++k) sql += "$" + std::to_string(n + k) + (k < 8 ? ", " : ")");
                const LogRow& row = rows[i];
                // Eight values in the order of the column list above. The optional fields become
                // NULL when empty, while event and record are bound as they are because their
                // columns are NOT NULL.
                params.insert(params.end(), {row.event, PgOrNull(row.clientTs), PgOrNull(row.logIndex),
                                             PgOrNull(row.deviceId), PgOrNull(row.sessionId), PgOrNull(row.value),
                                             row.record, received});
            }
            if (!pg::Exec(db, sql, params, error).Ok()) return false;  // the lease rolls back
        }
        return !several || pg::Run(db, "COMMIT", error);
    }

    // An empty event name means all events. The complete result is in memory before the first
    // visit, so a failed query visits nothing, but a large table needs the memory for all of its
    // rows. The connection stays leased while `visit` runs.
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
            // Positions follow the column list that both statements share; a change to one has to
            // be made in the other and here.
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

    // One grouped query for all devices. A device without any records has no entry in `out`, so
    // callers have to look it up instead of expecting zeros.
    bool Summaries(const std::vector<std::string>& devices, std::map<std::string, DeviceLogSummary>& out,
                   std::string& error) override {
        out.clear();
        if (devices.empty()) return true;
        auto c = pool_.Take(error);
        if (!c) return false;
        const std::vector<pg::Param> list = {pg::TextArray(devices)};
        // Both are ranges of the (device_id, event, id) index.
        pg::Result counts = c->Prepared("log_summaries",
                                        "SELECT device_id, COUNT(*), MIN(received_ms),"
                                        " COUNT(*) FILTER (WHERE event = 'game_start')"
                                        " FROM sdk_logs WHERE device_id = ANY($1::text[]) GROUP BY device_id",
                                        list, error);
        if (!counts.Ok()) return false;
        for (int i = 0; i < counts.Rows(); ++i) {
            // GROUP BY gives one row per device, so each entry is created here once, also when
            // `devices` names a device twice.
            DeviceLogSummary& d = out[counts.Text(i, 0)];
            d.records = counts.Int(i, 1);
            d.firstSeenMs = counts.Int(i, 2);
            d.gameStarts = counts.Int(i, 3);
        }
        return true;
    }

    // Finds for each ask the last status that arrived before the given time. `out` has the same
    // length and order as `asks`.
    bool StatusesBefore(const std::vector<StatusAsk>& asks, std::vector<std::optional<std::string>>& out,
                        std::string& error) override {
        // Sized before anything can fail, so each ask already has its place and those without an
        // answer stay nullopt.
        out.assign(asks.size(), std::nullopt);
        if (asks.empty()) return true;
        auto c = pool_.Take(error);
        if (!c) return false;
        std::vector<std::string> devices, before;
        for (const StatusAsk& a : asks) {
            // The two arrays are read in parallel by unnest, so they must get one entry each per
            // ask.
            devices.push_back(a.deviceId);
            before.push_back(std::to_string(a.beforeMs));
        }
        // Each ask is one backward step along the (device_id, event, id) index: arrival order.
        pg::Result res = c->Prepared("log_statuses_before",
                                     "SELECT a.n - 1, (SELECT l.value FROM sdk_logs l WHERE l.device_id = a.d"
                                     " AND l.event = 'kov_status' AND l.received_ms < a.b ORDER BY l.id DESC LIMIT 1)"
                                     " FROM unnest($1::text[], $2::text[]::bigint[]) WITH ORDINALITY AS a(d, b, n)",
                                     {pg::TextArray(devices), pg::TextArray(before)}, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i) {
            // The query fixes no row order, so each row names its ask: ORDINALITY counts from 1,
            // and minus 1 gives the index into `out`. The same device may be asked about twice
            // with different times. A NULL value leaves nullopt, which covers both no earlier
            // status and a status stored without a value.
            const int64_t n = res.Int(i, 0);
            if (n >= 0 && static_cast<size_t>(n) < out.size() && !PQgetisnull(res.r, i, 1))
                out[static_cast<size_t>(n)] = res.Text(i, 1);
        }
        return true;
    }

    // Newest first. Only the event, device, arrival time and value are filled; the other fields of
    // the row keep their defaults.
    bool StatusHistory(const std::string& device, int64_t limit, std::vector<LogRow>& out,
                       std::string& error) override {
        out.clear();
        auto c = pool_.Take(error);
        if (!c) return false;
        // A range of the (device_id, event, id) index.
        pg::Result res = c->Prepared("log_status_history",
                                     "SELECT received_ms, value FROM sdk_logs WHERE device_id = $1 AND event = 'kov_status'"
                                     " ORDER BY id DESC LIMIT $2",
                                     {device, std::to_string(limit)}, error);
        if (!res.Ok()) return false;
        for (int i = 0; i < res.Rows(); ++i) {
            LogRow r;
            r.event = "kov_status";
            r.deviceId = device;
            r.receivedMs = res.Int(i, 0);
            r.value = res.Text(i, 1);
            out.push_back(std::move(r));
        }
        return true;
    }

    // Works in two passes: first by age, then, if the table is still too large, by size. `deleted`
    // adds up both and also counts chunks already committed when a later one fails.
    bool Prune(int64_t beforeMs, int64_t maxBytes, int64_t& deleted, std::string& error) override {
        deleted = 0;
        auto c = pool_.Take(error);
        if (!c) return false;
        // Arrival order is id order: the records to drop are a prefix of the ids, taken in chunks
        // of short transactions.
        auto dropBelow = [&](int64_t id) {
            // Repeats until a chunk finds nothing: 12000 old records take deletes of 5000, 5000,
            // 2000 and 0. Each delete commits on its own, so a failure part way keeps what was
            // removed so far.
            for (;;) {
                pg::Result res = c->Prepared("log_drop",
                                             "DELETE FROM sdk_logs WHERE id IN (SELECT id FROM sdk_logs WHERE id < $1"
                                             " ORDER BY id LIMIT 5000)",
                                             {std::to_string(id)}, error);
                if (!res.Ok()) return false;
                // libpq reports the number of affected rows as text.
                const int64_t n = std::stoll(PQcmdTuples(res.r));
                deleted += n;
                if (n == 0) return true;
            }
        };
        // Finds the first id to keep. With ids 1 to 10 and record 7 the first one recent enough,
        // the result is 7 and ids 1 to 6 go. When all are too old it is the highest id plus 1,
        // which drops everything; an empty table gives 1, which drops nothing.
        pg::Result first = c->Prepared("log_first_kept",
                                       "SELECT COALESCE((SELECT id FROM sdk_logs WHERE received_ms >= $1 ORDER BY id LIMIT 1),"
                                       " (SELECT COALESCE(MAX(id), 0) + 1 FROM sdk_logs))",
                                       {std::to_string(beforeMs)}, error);
        if (!first.Ok() || !dropBelow(first.Int(0, 0))) return false;
        // A limit of 0 or less turns the pass by size off.
        if (maxBytes <= 0) return true;
        // Measured after the pass by age. SizeOn leaves out the share of dead rows, because
        // deleted rows do not shrink the file at once and the raw size would cause further
        // deletes.
        const int64_t used = SizeOn(c->get());
        if (used <= maxBytes) return true;
        pg::Result range = pg::Exec(c->get(), "SELECT COALESCE(MIN(id), 0), COALESCE(MAX(id), 0) FROM sdk_logs", {}, error);
        if (!range.Ok()) return false;
        const int64_t lo = range.Int(0, 0), hi = range.Int(0, 1);
        // Ids start at 1, so a highest id of 0 comes from the COALESCE of an empty table.
        if (hi < lo || hi == 0) return true;
        // Drops enough to end about a tenth below the limit, so the next call need not prune again
        // at once. With 1200 bytes used and a limit of 1000 the share is (200 + 100) / 1200, or
        // 0.25. The bytes are taken as spread evenly over the id range.
        const double share = std::min(1.0, static_cast<double>(used - maxBytes + maxBytes / 10) / static_cast<double>(used));
        // Continues the example: ids 1001 to 2000 give 1001 + 250 + 1 = 1252, and all ids below
        // that are dropped.
        return dropBelow(lo + static_cast<int64_t>(share * static_cast<double>(hi - lo + 1)) + 1);
    }

    // Gives 0 when no connection can be had or the query fails.
    int64_t SizeBytes() override {
        std::string error;
        auto c = pool_.Take(error);
        return c ? SizeOn(c->get()) : 0;
    }

private:
    // The table's bytes on disk less the share of dead rows (their space is reused by new ones).
    static int64_t SizeOn(PGconn* c) {
        // The message stays local and a failure returns 0, which Prune takes as being within the
        // limit, so it drops nothing on a size it could not measure.
        std::string error;
        // pg_total_relation_size counts the indexes as well as the rows. The row counts come from
        // the server's statistics and are estimates; COALESCE gives 0 when the table has no entry
        // there.
        pg::Result res = pg::Exec(c,
                                  "SELECT pg_total_relation_size('sdk_logs'),"
                                  " COALESCE((SELECT n_live_tup FROM pg_stat_user_tables WHERE relname = 'sdk_logs'), 0),"
                                  " COALESCE((SELECT n_dead_tup FROM pg_stat_user_tables WHERE relname = 'sdk_logs'), 0)",
                                  {}, error);
        if (!res.Ok()) return 0;
        const double size = static_cast<double>(res.Int(0, 0));
        const double live = static_cast<double>(res.Int(0, 1)), dead = static_cast<double>(res.Int(0, 2));
        // 1000 bytes with 300 live and 100 dead rows count as 750. Without any counts the full
        // size is used, which also avoids dividing by zero.
        return live + dead > 0 ? static_cast<int64_t>(size * live / (live + dead)) : static_cast<int64_t>(size);
    }

    pg::Pool pool_;
    int version_ = 0;
};

}  // namespace

// Returns a store only once it has been opened; on failure the half-built one is destroyed with
// its pool and `error` says why. A negative `upTo` applies all steps, and with `existing` set it
// is not used.
std::unique_ptr<ReviewStorage> OpenPostgresReviews(const std::string& uri, std::string& error, int upTo, bool existing) {
    auto s = std::make_unique<PostgresReviews>(uri);
    if (!s->Open(upTo, existing, error)) return nullptr;
    return s;
}

// The log store's counterpart, with the same handling of failure. With `readOnly` the schema is
// left as found and `upTo` has no effect.
std::unique_ptr<LogStorage> OpenPostgresLogs(const std::string& uri, std::string& error, int upTo, bool readOnly) {
    auto s = std::make_unique<PostgresLogs>(uri);
    if (!s->Open(upTo, readOnly, error)) return nullptr;
    return s;
}

}  // namespace server
