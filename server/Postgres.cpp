/*
 * Runs SQL through libpq, lends out a bounded set of connections and brings a store's schema up to
 * date. Take hands out an idle connection or opens one, and Give takes it back or closes it. One
 * mutex guards the idle list, the count of open connections and the names prepared on each. That
 * count covers lent connections too, so a path that loses one must lower it or the pool shrinks
 * for good.
 */
#include "Postgres.h"

namespace server::pg {

namespace {
std::string Message(PGconn* c, const Result& res) {
    // Without a result object the reason is found only on the connection.
    std::string m = res.r ? PQresultErrorMessage(res.r) : PQerrorMessage(c);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m.empty() ? "unknown PostgreSQL error" : m;
}
// An idle connection whose server went away (a restart, a failover to a standby) is found out
// here, before a request is spent on it: the server's closing message and its end of stream are
// read without waiting (libpq's socket never blocks), each a read of its own.
bool StillOpen(PGconn* c) {
    for (int i = 0; i < 2; ++i)
        if (PQstatus(c) != CONNECTION_OK || !PQconsumeInput(c)) return false;
    return PQstatus(c) == CONNECTION_OK;
}
}  // namespace

Result Exec(PGconn* c, const std::string& sql, const std::vector<Param>& params, std::string& error) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // An empty optional becomes a null pointer, which libpq sends as SQL NULL. The pointers borrow
    // from `params`, which must stay unchanged until the call returns.
    for (auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    Result res(PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0));
    if (!res.Ok()) error = Message(c, res);
    return res;
}

bool Run(PGconn* c, const std::string& sql, std::string& error) {
    // Without parameters PQexec accepts several statements in one string, which PQexecParams does
    // not.
    Result res(PQexec(c, sql.c_str()));
    if (res.Ok()) return true;
    error = Message(c, res);
    return false;
}

// Builds an array literal: the values a"b and c become {"a\"b","c"}, and no values give {}.
// Quoting every element keeps commas, empty strings and the word NULL as plain text.
std::string TextArray(const std::vector<std::string>& values) {
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char ch : values[i]) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// Prepares a statement on its first use on this connection and only executes it afterwards. The
// name alone decides, so one name must always go with the same SQL.
Result Pool::Lease::Prepared(const char* name, const std::string& sql, const std::vector<Param>& params,
                             std::string& error) {
    bool have;
    {
        // The lock protects the map, which other leases change too; it is released before the
        // round trip to the server.
        std::lock_guard<std::mutex> lock(pool_.m_);
        have = pool_.prepared_[c_].count(name) > 0;
    }
    if (!have) {
        Result made(PQprepare(c_, name, sql.c_str(), static_cast<int>(params.size()), nullptr));
        if (!made.Ok()) {
            error = Message(c_, made);
            return made;
        }
        std::lock_guard<std::mutex> lock(pool_.m_);
        // Recorded only after success, so a failed preparation is tried again next time.
        pool_.prepared_[c_].insert(name);
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    Result res(PQexecPrepared(c_, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
    if (!res.Ok()) error = Message(c_, res);
    return res;
}

void Pool::Finish(PGconn* c) {
    // Call with the mutex held. The names must go with the connection, because a later one may get
    // the same address and would wrongly seem to have them prepared.
    prepared_.erase(c);
    PQfinish(c);
}

Pool::~Pool() {
    std::lock_guard<std::mutex> lock(m_);
    for (PGconn* c : idle_) Finish(c);
}

PGconn* Pool::Connect(std::string& error) {
    PGconn* c = PQconnectdb(uri_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // One line: a list of hosts gives a line (and an indented hint) per host tried.
        error = "cannot connect to PostgreSQL:";
        std::string part;
        // The closing zero is treated as a line end too, so the last line is added before the loop
        // stops. Two lines "a" and "b" come out as "a; b".
        for (const char* m = PQerrorMessage(c);; ++m) {
            if (*m == '\n' || *m == '\0') {
                while (!part.empty() && (part.front() == '\t' || part.front() == ' ')) part.erase(0, 1);
                if (!part.empty()) error += (error.back() == ':' ? " " : "; ") + part;
                part.clear();
                if (*m == '\0') break;
            } else {
                part += *m;
            }
        }
        PQfinish(c);
        return nullptr;
    }
    // Server notices ("already exists, skipping") are not problems.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    // A commit returns once it is on disk: an answer never runs ahead of the data.
    std::string why;
    if (!Run(c, "SET synchronous_commit TO on", why)) {
        error = why;
        PQfinish(c);
        return nullptr;
    }
    return c;
}

std::unique_ptr<Pool::Lease> Pool::Take(std::string& error) {
    PGconn* c = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_);
        // Waits without a time limit until a connection is idle or there is room for another.
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
        if (!idle_.empty()) {
            c = idle_.back();
            idle_.pop_back();
        } else {
            // The place is reserved before connecting, which happens outside the lock; otherwise
            // several callers could pass the size check together.
            ++open_;
        }
    }
    if (c && !StillOpen(c)) {
        std::lock_guard<std::mutex> lock(m_);
        // The dead connection's place stays counted, and the new connection below takes it over.
        Finish(c);
        c = nullptr;
    }
    if (!c) c = Connect(error);
    if (!c) {
        std::lock_guard<std::mutex> lock(m_);
        // Gives the reserved place back and wakes a waiter, which could otherwise sleep on
        // although there is room.
        --open_;
        freed_.notify_one();
        return nullptr;
    }
    return std::make_unique<Lease>(*this, c);
}

void Pool::Give(PGconn* c) {
    if (!c) return;
    // A connection left inside a transaction (an error between BEGIN and COMMIT) is rolled back.
    if (PQtransactionStatus(c) != PQTRANS_IDLE) {
        // A broken connection comes this way too; its rollback fails unnoticed and the status
        // check below sorts it out.
        std::string ignored;
        Run(c, "ROLLBACK", ignored);
    }
    std::lock_guard<std::mutex> lock(m_);
    if (PQstatus(c) == CONNECTION_OK) {
        idle_.push_back(c);
    } else {
        Finish(c);
        --open_;
    }
    freed_.notify_one();
}

int AppliedVersion(PGconn* c, const char* store, std::string& error) {
    Result res = Exec(c, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations WHERE store = $1", {store}, error);
    // 0 means no step has been applied yet, -1 that the version could not be read.
    return res.Ok() && res.Rows() == 1 ? static_cast<int>(res.Int(0, 0)) : -1;
}

bool Migrate(PGconn* c, const char* store, const std::vector<Migration>& steps, int upTo, int& version,
             std::string& error) {
    if (!Run(c, "BEGIN", error)) return false;
    auto fail = [&] {
        std::string ignored;
        Run(c, "ROLLBACK", ignored);
        return false;
    };
    // Servers starting together: one applies the steps, the others then find them applied.
    if (!Run(c, "SELECT pg_advisory_xact_lock(7245001)", error) ||
        !Run(c,
             "CREATE TABLE IF NOT EXISTS schema_migrations (store TEXT NOT NULL, version INTEGER NOT NULL,"
             " applied_at BIGINT NOT NULL, PRIMARY KEY (store, version))",
             error))
        return fail();
    // Read only once the lock is held, so a server that had to wait sees the steps another has
    // just committed.
    version = AppliedVersion(c, store, error);
    if (version < 0) return fail();
    for (const auto& step : steps) {
        // Steps must be listed in ascending order, since one below the current version is skipped.
        // At version 2 with steps 1 to 4 and `upTo` 3, only step 3 runs; a negative `upTo` sets no
        // ceiling.
        if (step.version <= version || (upTo >= 0 && step.version > upTo)) continue;
        if (!Run(c, step.sql, error)) {
            error = "migration " + std::to_string(step.version) + " of " + store + ": " + error;
            return fail();
        }
        // Recorded in the same transaction as the step itself, so the schema and its version
        // number cannot drift apart.
        if (!Exec(c,
                  "INSERT INTO schema_migrations (store, version, applied_at)"
                  " VALUES ($1, $2, CAST(EXTRACT(EPOCH FROM now()) AS BIGINT))",
                  {store, std::to_string(step.version)}, error)
                 .Ok())
            return fail();
        version = step.version;
    }
    if (!Run(c, "COMMIT", error)) return fail();
    return true;
}

}  // namespace server::pg
