// The loss of the money database's primary under load: two servers submit to a PostgreSQL primary
// with a synchronous standby (scripts/stores.sh), the primary is killed with SIGKILL, the standby is
// promoted, and the servers, given both hosts in --db, carry on on it. Every acknowledged review is
// then there exactly once, with the id its answer gave, and resends make no second review.
#include <gtest/gtest.h>

#include <dirent.h>
#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "RedeemServer.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/net/WireCodec.h"
#include "server/ServerProcess.h"
#include "server/WireRequests.h"
#include "support/Command.h"
#include "support/TestEngine.h"

// A namespace of its own: the suite builds in unity batches beside files with helpers of these names.
namespace failover {

using OJson = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The rows of `sql` on `uri`, each a list of texts; false with `error` when it fails.
bool Query(const std::string& uri, const std::string& sql, std::vector<std::vector<std::string>>& rows,
           std::string& error) {
    rows.clear();
    PGconn* c = PQconnectdb(uri.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (!ok) {
        error = PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) error = PQresultErrorMessage(r);
        for (int i = 0; ok && i < PQntuples(r); ++i) {
            std::vector<std::string> row;
            for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
            rows.push_back(std::move(row));
        }
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

std::string Value(const std::string& uri, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    std::string error;
    if (!Query(uri, sql, rows, error) || rows.empty() || rows[0].empty()) return "";
    return rows[0][0];
}

// "127.0.0.1:PORT" of a postgresql://USER@HOST:PORT/DB address.
std::string HostPort(const std::string& url) {
    const size_t at = url.find('@'), slash = url.rfind('/');
    return url.substr(at + 1, slash - at - 1);
}

bool PairReady(const std::string& primary, const std::string& standby) {
    return Value(primary, "SELECT pg_is_in_recovery()") == "f" && Value(standby, "SELECT pg_is_in_recovery()") == "t" &&
           Value(primary, "SELECT sync_state FROM pg_stat_replication") == "sync";
}

// The postmaster of the cluster in `dataDir` and every process it started, as a lost machine loses them.
int KillCluster(const std::string& dataDir) {
    std::ifstream pidFile(dataDir + "/postmaster.pid");
    long pm = 0;
    pidFile >> pm;
    if (pm <= 0) return 0;
    std::vector<long> pids = {pm};
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const long pid = std::atol(e->d_name);
            if (pid <= 0) continue;
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long ppid = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == pm) pids.push_back(pid);
        }
        closedir(d);
    }
    for (long pid : pids) kill(static_cast<pid_t>(pid), SIGKILL);
    return static_cast<int>(pids.size());
}

using servertest::SubmissionBody;
using servertest::WireKey;

// The review id an answer accepts `name` with; "" for no answer, a 503 or anything else.
std::string Accepted(const httplib::Result& res, const std::string& name, const std::string& key) {
    if (!res || res->status != 200) return "";
    OJson j;
    auto plain = engine::WireCodec::Decrypt(res->body, key);
    if (!plain || !engine::JsonText::Read(*plain, j) || !j.is_object() || !j.value("isSuccess", false)) return "";
    if (!j.contains("data") || j["data"].value("submissionId", std::string()) != name) return "";
    return j["data"].value("reviewId", std::string());
}

}  // namespace failover

TEST(PostgresFailover, EveryAcknowledgedReviewOutlivesThePrimaryOnceAndResendsAddNone) {
    namespace f = failover;
    using f::Clock;
    const std::string primary = f::Env("PUZZLE_TEST_PG_PRIMARY_URL"), standby = f::Env("PUZZLE_TEST_PG_STANDBY_URL"),
                      pairDir = f::Env("PUZZLE_TEST_PG_PAIR_DIR");
    // Not a skip: the loss of the primary is a guarantee of the money store, tested on every run.
    ASSERT_TRUE(!primary.empty() && !standby.empty() && !pairDir.empty())
        << "PUZZLE_TEST_PG_PRIMARY_URL, PUZZLE_TEST_PG_STANDBY_URL and PUZZLE_TEST_PG_PAIR_DIR are not set: "
           "run the tests through scripts/test, or `scripts/stores.sh` and export what it prints";
    // An earlier run used the pair up (or left it half way): the same pair anew on the same ports.
    if (!f::PairReady(primary, standby)) {
        const auto reset = testsupport::RunCommand("bash '" PUZZLE_TEST_SOURCE_DIR "/scripts/stores.sh' --pg-pair-reset '" +
                                                   pairDir + "' 2>&1");
        ASSERT_TRUE(reset.exitedWith(0)) << reset.output;
        ASSERT_TRUE(f::PairReady(primary, standby)) << "the pair is not a primary with a synchronous standby";
    }
    std::random_device rd;
    const std::string db = "failover_" + std::to_string(getpid()) + "_" + std::to_string(rd() % 100000);
    std::vector<std::vector<std::string>> rows;
    std::string error;
    ASSERT_TRUE(f::Query(primary, "CREATE DATABASE " + db, rows, error)) << error;
    // Both hosts; a connection is taken only where writes are accepted.
    const std::string target = "postgresql://postgres@" + f::HostPort(primary) + "," + f::HostPort(standby) + "/" + db +
                               "?target_session_attrs=read-write&connect_timeout=2";
    const std::string standbyDb = standby.substr(0, standby.rfind('/') + 1) + db;

    testsupport::TempDir dir;
    testsupport::ServerProcess a({"--db", target, "--log-db", dir / "logs-a.sqlite3"});
    testsupport::ServerProcess b({"--db", target, "--log-db", dir / "logs-b.sqlite3"});
    const std::string key = f::WireKey();

    // Devices submitting one cash-out after another; one without a definite answer is sent again
    // (the same request) until it has one, as the game does.
    std::mutex m;
    std::map<std::string, std::string> acked;  // submission -> review id of its first acceptance
    std::map<std::string, std::string> bodies;
    std::atomic<int> ackedCount{0}, unanswered{0};
    std::atomic<bool> stop{false};
    const auto hardStop = Clock::now() + std::chrono::seconds(120);
    auto device = [&](int t) {
        httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
        for (httplib::Client* c : {&ca, &cb}) {
            c->set_keep_alive(true);
            c->set_read_timeout(15, 0);
        }
        for (int i = 0; !stop && Clock::now() < hardStop; ++i) {
            const std::string name = "fo-" + std::to_string(t) + "-" + std::to_string(i);
            const std::string body = f::SubmissionBody(name, key);
            {
                std::lock_guard<std::mutex> lock(m);
                bodies[name] = body;
            }
            for (int attempt = 0; Clock::now() < hardStop; ++attempt) {
                httplib::Client& c = (i + attempt) % 2 ? cb : ca;
                const std::string id = f::Accepted(c.Post("/submitV2", body, "text/plain"), name, key);
                if (!id.empty()) {
                    std::lock_guard<std::mutex> lock(m);
                    acked.emplace(name, id);
                    ++ackedCount;
                    break;
                }
                ++unanswered;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    };
    std::vector<std::thread> devices;
    for (int t = 0; t < 6; ++t) devices.emplace_back(device, t);
    auto waitFor = [&](int count) {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (ackedCount < count && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ackedCount >= count;
    };

    const bool loaded = waitFor(60);
    const int ackedBeforeKill = ackedCount;
    const int killed = f::KillCluster(pairDir + "/primary");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int unansweredWhileDown = unanswered;
    // The operator's promotion; once alone it must not wait for a standby of its own.
    const std::string promoted = f::Value(standby, "SELECT pg_promote(true, 60)");
    std::string alter;
    f::Query(standby, "ALTER SYSTEM SET synchronous_standby_names = ''", rows, alter);
    f::Value(standby, "SELECT pg_reload_conf()");
    const bool carriedOn = waitFor(ackedBeforeKill + 60);
    stop = true;
    for (auto& t : devices) t.join();

    std::printf("failover: %d acknowledged before the kill, %d in all; %d sends without an answer\n", ackedBeforeKill,
                ackedCount.load(), unanswered.load());
    ASSERT_TRUE(loaded) << "no load before the kill\n" << a.Output();
    EXPECT_GE(killed, 2) << "the primary's postmaster and its processes";
    EXPECT_EQ(promoted, "t") << "the standby was not promoted";
    EXPECT_GT(unansweredWhileDown, 0) << "the kill came under load: some submissions had no answer";
    ASSERT_TRUE(carriedOn) << "the servers did not carry on on the promoted standby\n" << a.Output() << b.Output();

    // Every submission ended acknowledged, each in the store once with the id its answer gave.
    ASSERT_EQ(acked.size(), bodies.size()) << "some devices never had an answer";
    ASSERT_TRUE(f::Query(standbyDb, "SELECT submission_key, review_id FROM reviews", rows, error)) << error;
    std::map<std::string, std::vector<std::string>> stored;
    for (auto& row : rows) stored[row[0]].push_back(row[1]);
    EXPECT_EQ(rows.size(), acked.size()) << "a review the devices were never told of, or one lost";
    int lost = 0, twice = 0, other = 0;
    for (auto& [name, id] : acked) {
        auto it = stored.find(name);
        if (it == stored.end()) ++lost;
        else if (it->second.size() != 1) ++twice;
        else if (it->second[0] != id) ++other;
    }
    EXPECT_EQ(lost, 0) << "acknowledged reviews missing after the failover";
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(other, 0) << "stored under another review id than the device was told";

    // Each resend, through either server, is answered with its review and stores nothing new.
    int differing = 0, n = 0;
    httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
    for (auto& [name, id] : acked) {
        httplib::Client& c = n++ % 2 ? cb : ca;
        if (f::Accepted(c.Post("/submitV2", bodies[name], "text/plain"), name, key) != id) ++differing;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(f::Value(standbyDb, "SELECT COUNT(*) FROM reviews"), std::to_string(acked.size()));
}
