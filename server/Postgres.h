#pragma once
// libpq helpers of the server's PostgreSQL engines: a result that clears itself, statements with
// bound text parameters only (never values in SQL text), and a small pool of connections.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace server::pg {

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept {
        if (this != &o) {
            PQclear(r);
            r = o.r;
            o.r = nullptr;
        }
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        auto s = PQresultStatus(r);
        return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
    }
    int Rows() const { return r ? PQntuples(r) : 0; }
    std::string Text(int row, int col) const {
        return PQgetisnull(r, row, col) ? std::string() : std::string(PQgetvalue(r, row, col),
                                                                       static_cast<size_t>(PQgetlength(r, row, col)));
    }
    int64_t Int(int row, int col) const { return PQgetisnull(r, row, col) ? 0 : std::stoll(PQgetvalue(r, row, col)); }
    // The SQLSTATE of a failure ("" when none).
    std::string State() const {
        const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        return s ? s : "";
    }
};

using Param = std::optional<std::string>;  // nullopt is SQL NULL

// Runs `sql` with `params` as $1..$n (text); on failure `error` gets the server's message.
Result Exec(PGconn* c, const std::string& sql, const std::vector<Param>& params, std::string& error);
// Runs commands without parameters.
bool Run(PGconn* c, const std::string& sql, std::string& error);
// `values` as one PostgreSQL text array literal ({"a","b"}), for a parameter cast to text[].
std::string TextArray(const std::vector<std::string>& values);

// Connections opened on demand up to `size`; Lease hands one out and takes it back at its end.
class Pool {
public:
    Pool(std::string uri, size_t size) : uri_(std::move(uri)), size_(size) {}
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    class Lease {
    public:
        Lease(Pool& pool, PGconn* c) : pool_(pool), c_(c) {}
        ~Lease() { pool_.Give(c_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PGconn* get() const { return c_; }
        explicit operator bool() const { return c_ != nullptr; }
        // Runs `sql` as the statement `name`, prepared once per connection.
        Result Prepared(const char* name, const std::string& sql, const std::vector<Param>& params, std::string& error);

    private:
        Pool& pool_;
        PGconn* c_;
    };
    // A working connection (reset when it was broken); null with `error` when none can be had.
    std::unique_ptr<Lease> Take(std::string& error);

private:
    void Give(PGconn* c);
    PGconn* Connect(std::string& error);
    void Finish(PGconn* c);  // with m_ held
    std::string uri_;
    size_t size_;
    std::mutex m_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    size_t open_ = 0;
    std::unordered_map<PGconn*, std::set<std::string>> prepared_;  // statement names of each connection
};

// Brings `store` up to the last of `steps` (or `upTo` when not negative) under an advisory lock,
// each step once, in one transaction; `version` gets the version reached.
struct Migration {
    int version;
    const char* sql;
};
bool Migrate(PGconn* c, const char* store, const std::vector<Migration>& steps, int upTo, int& version,
             std::string& error);
// The highest version of `store` applied, or -1 with `error`.
int AppliedVersion(PGconn* c, const char* store, std::string& error);

}  // namespace server::pg
