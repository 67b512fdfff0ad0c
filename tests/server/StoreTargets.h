#pragma once
// Store targets for the tests, one per engine. SQLite is a file in the case's temporary folder;
// PostgreSQL and ClickHouse are a fresh database on the servers scripts/test starts (named by
// PUZZLE_TEST_POSTGRES_URL and PUZZLE_TEST_CLICKHOUSE_URL), dropped at the end of the case. Without
// the variable a case of that engine is skipped: no test needs a server the script did not start.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>

#include <httplib.h>

#include "Store.h"
#include "support/TestEngine.h"

namespace storetest {

inline const char* EnvOf(server::Engine e) {
    return e == server::Engine::Postgres ? "PUZZLE_TEST_POSTGRES_URL"
           : e == server::Engine::ClickHouse ? "PUZZLE_TEST_CLICKHOUSE_URL"
                                              : "";
}

inline std::string UniqueName() {
    static std::atomic<int> n{0};
    std::random_device rd;
    return "t_" + std::to_string(getpid()) + "_" + std::to_string(n++) + "_" + std::to_string(rd() % 100000);
}

// One case's store of one engine. Empty target() when the engine's server is not there.
class ScratchStore {
public:
    ScratchStore(server::Engine e, const testsupport::TempDir& dir) : engine_(e) {
        if (e == server::Engine::Sqlite) {
            target_ = dir / "store.sqlite3";
            return;
        }
        const char* base = std::getenv(EnvOf(e));
        if (!base || !*base) return;
        base_ = base;
        name_ = UniqueName();
        if (e == server::Engine::Postgres) {
            if (!Pg("CREATE DATABASE " + name_)) return;
            // postgresql://user@host:port/db -> same server, database name_
            target_ = base_.substr(0, base_.rfind('/') + 1) + name_;
        } else {
            target_ = base_ + "/" + name_;  // the store creates the database
        }
    }
    ~ScratchStore() {
        if (name_.empty()) return;
        if (engine_ == server::Engine::Postgres) Pg("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        else Ch("DROP DATABASE IF EXISTS " + name_);
    }
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    const std::string& target() const { return target_; }
    // Runs `sql` on the case's store itself, behind the server's back (SQLite and PostgreSQL).
    bool Exec(const std::string& sql) {
        if (engine_ == server::Engine::Sqlite) {
            sqlite3* db = nullptr;
            bool ok = sqlite3_open(target_.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!ok) error = db ? sqlite3_errmsg(db) : "cannot open";
            sqlite3_close(db);
            return ok;
        }
        return Pg(sql, target_);
    }
    std::string skipReason() const {
        return std::string(EnvOf(engine_)) + " is not set: " + server::EngineName(engine_) +
               " cases need the server scripts/test starts";
    }
    std::string error;

private:
    bool Pg(const std::string& sql) { return Pg(sql, base_); }
    bool Pg(const std::string& sql, const std::string& uri) {
        PGconn* c = PQconnectdb(uri.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) error = PQresultErrorMessage(r);
            PQclear(r);
        } else {
            error = PQerrorMessage(c);
        }
        PQfinish(c);
        return ok;
    }
    bool Ch(const std::string& sql) {
        std::string hostPort = base_.substr(std::string("clickhouse://").size());
        auto colon = hostPort.rfind(':');
        httplib::Client c(hostPort.substr(0, colon), std::stoi(hostPort.substr(colon + 1)));
        auto res = c.Post("/", sql, "text/plain");
        return res && res->status == 200;
    }

    server::Engine engine_;
    std::string target_, base_, name_;
};

inline std::string EngineLabel(const ::testing::TestParamInfo<server::Engine>& info) {
    return server::EngineName(info.param);
}

}  // namespace storetest

// In a fixture's SetUp: the case's store, or a skip naming the missing variable.
#define STORE_OR_SKIP(store)                                                      \
    do {                                                                          \
        if ((store).target().empty()) {                                           \
            if (!(store).error.empty()) FAIL() << (store).error;                  \
            GTEST_SKIP() << (store).skipReason();                                 \
        }                                                                         \
    } while (0)

namespace storetest {

// A case per engine on a scratch review store of its own; Open() reads it at a schema version.
class ReviewStoreCase : public ::testing::TestWithParam<server::Engine> {
protected:
    testsupport::TempDir dir;
    ScratchStore store{GetParam(), dir};
    void SetUp() override { STORE_OR_SKIP(store); }
    std::unique_ptr<server::ReviewStorage> Open(int upTo = -1) {
        std::string error;
        auto s = server::OpenReviewStorage(store.target(), error, upTo);
        EXPECT_TRUE(s) << error;
        return s;
    }
};

}  // namespace storetest
