// The server binary over each engine: two servers on one store, a crash (SIGKILL) in the middle
// of a burst of submissions or log batches, and a clean stop (SIGTERM) in the middle of one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include <atomic>
#include <barrier>
#include <map>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "LogCollection.h"
#include "RedeemServer.h"
#include "StoreTargets.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/net/WireCodec.h"
#include "server/ServerProcess.h"
#include "server/WireRequests.h"
#include "support/Command.h"

namespace {

using OJson = nlohmann::ordered_json;
using server::Engine;

using servertest::SubmissionBody;
using servertest::WireKey;

// The review id of an accepted answer for `name`; empty with `problem` otherwise.
std::string ReviewIdOf(const httplib::Result& res, const std::string& name, const std::string& key,
                       std::string& problem) {
    // The text "no answer" is matched word for word by Burst::Start to end a sender, so the two
    // places must change together.
    if (!res) {
        problem = "no answer";
        return "";
    }
    // Checked before decrypting, so an error status is reported by its number and not as an
    // unreadable answer.
    if (res->status != 200) {
        problem = "HTTP " + std::to_string(res->status);
        return "";
    }
    OJson j;
    auto plain = engine::WireCodec::Decrypt(res->body, key);
    if (!plain || !engine::JsonText::Read(*plain, j) || !j.is_object() || !j.contains("isSuccess")) {
        problem = "unreadable answer";
    } else if (!j["isSuccess"].get<bool>()) {
        problem = "refused: " + j.value("msg", std::string());
    } else if (j["data"].value("submissionId", std::string()) != name) {
        // The answer echoes the submission's name; without this check, an id meant for another
        // request would pass as this one's.
        problem = "answer for another submission";
    } else {
        // `problem` is not cleared on success, so a caller tells failure by the empty return and
        // not by leftover text from an earlier call.
        return j["data"]["reviewId"].get<std::string>();
    }
    return "";
}

// What the operator's command lists for `target` (standard output and error), and its exit code.
std::string ReviewsListing(const std::string& target, int& code) {
    // The single quotes keep the shell from acting on characters such as & or ? in a database
    // address, so `target` must not contain a single quote itself.
    const std::string cmd = testsupport::BinDir() + "/puzzle-server --reviews --db '" + target + "' 2>&1";
    testsupport::CommandRun r = testsupport::RunCommand(cmd);
    code = r.code();
    return r.output;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class MoneyEngines : public ::testing::TestWithParam<Engine> {
protected:
    // Declared before `store`, which is built from it; members are destroyed in reverse, so the
    // store goes first.
    testsupport::TempDir dir;
    storetest::ScratchStore store{GetParam(), dir};
    std::string key = WireKey();
    void SetUp() override { STORE_OR_SKIP(store); }
    // Opens the store from the test process itself, so checks rest on what was stored and not on
    // what a server says. A failed open is recorded by EXPECT, which does not end the test, and
    // null is returned.
    std::unique_ptr<server::ReviewStorage> Reviews() {
        std::string error;
        auto s = server::OpenReviewStorage(store.target(), error);
        EXPECT_TRUE(s) << error;
        return s;
    }
};

TEST_P(MoneyEngines, TwoServersOnOneStoreSeeEachOthersReviewsAndStoreARacedSubmissionOnce) {
    testsupport::ServerProcess a({"--db", store.target()});
    testsupport::ServerProcess b({"--db", store.target()});
    httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
    std::string problem;
    const std::string first = ReviewIdOf(ca.Post("/submitV2", SubmissionBody("first", key), "text/plain"), "first",
                                         key, problem);
    ASSERT_FALSE(first.empty()) << problem << a.Output();
    // The operator of the other server sees it at once.
    int code = -1;
    std::string listing = ReviewsListing(store.target(), code);
    EXPECT_EQ(code, 0) << listing;
    // The text after the id closes it, so a longer id that begins the same way is not counted.
    EXPECT_EQ(CountOf(listing, "review " + first + "  open"), 1) << listing;
    // The first server took this submission, so the second can give the same id only by finding it
    // in the shared store.
    EXPECT_EQ(ReviewIdOf(cb.Post("/submitV2", SubmissionBody("first", key), "text/plain"), "first", key, problem),
              first)
        << problem << "\n" << b.Output();

    constexpr int kRounds = 60;
    // Both threads must arrive once in each round, or the other one blocks for good. That is why a
    // failed post is noted in `problems` and the loop goes on.
    std::barrier together(2);
    // Sized up front, with a separate pair for each thread and read after the joins, so no lock is
    // needed.
    std::vector<std::string> idsA(kRounds), idsB(kRounds), problemsA(kRounds), problemsB(kRounds);
    auto run = [&](int port, std::vector<std::string>& ids, std::vector<std::string>& problems) {
        httplib::Client c("127.0.0.1", port);
        c.set_keep_alive(true);
        // Turns off the batching of small writes, which could pull the two posts of a round apart.
        c.set_tcp_nodelay(true);
        c.set_read_timeout(20, 0);
        for (size_t i = 0; i < kRounds; ++i) {
            // The name holds the round but not the server, so both threads send the same
            // submission.
            const std::string name = "race-" + std::to_string(i);
            const std::string body = SubmissionBody(name, key);
            together.arrive_and_wait();
            ids[i] = ReviewIdOf(c.Post("/submitV2", body, "text/plain"), name, key, problems[i]);
        }
    };
    std::thread ta(run, a.port(), std::ref(idsA), std::ref(problemsA));
    std::thread tb(run, b.port(), std::ref(idsB), std::ref(problemsB));
    ta.join();
    tb.join();
    for (size_t i = 0; i < kRounds; ++i) {
        // Checked on its own because two empty ids would pass the comparison below.
        EXPECT_FALSE(idsA[i].empty()) << "round " << i << ": A " << problemsA[i];
        EXPECT_EQ(idsA[i], idsB[i]) << "round " << i << ": B " << problemsB[i];
    }
    // 60 raced submissions and "first" make 61 reviews; storing both sides of each race would give
    // 121.
    EXPECT_EQ(Reviews()->Count(), kRounds + 1);
    // Each raced submission is one request in the operator's listing.
    listing = ReviewsListing(store.target(), code);
    EXPECT_EQ(code, 0) << listing;
    // The added newline lets a review on the very first line match, while "review " inside a line
    // is not counted.
    EXPECT_EQ(CountOf("\n" + listing, "\nreview "), kRounds + 1) << listing;
    for (size_t i = 0; i < kRounds; ++i)
        EXPECT_EQ(CountOf(listing, "review " + idsA[i] + "  "), 1) << "round " << i << "\n" << listing;
}

// Senders post distinct submissions until told to stop; what each one sent and what was answered.
struct Burst {
    // Guards `sent` and `acknowledged` while the senders run; the tests read both without it after
    // Join.
    std::mutex m;
    std::vector<std::string> sent;
    std::map<std::string, std::string> acknowledged;  // submission -> review id
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;

    void Start(int port, const std::string& key, int senders) {
        // The threads keep `this`, so the Burst must stay in place until Join; port and key are
        // copied because Start returns while they still run.
        for (int t = 0; t < senders; ++t)
            threads.emplace_back([this, port, key, t] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                c.set_read_timeout(10, 0);
                for (int n = 0; !stop; ++n) {
                    const std::string name = "burst-" + std::to_string(t) + "-" + std::to_string(n);
                    {
                        // Noted before the post, since a server can store a submission and die
                        // before answering. The lock is released before the request, so senders do
                        // not wait on each other's network calls.
                        std::lock_guard<std::mutex> lock(m);
                        sent.push_back(name);
                    }
                    std::string problem;
                    std::string id = ReviewIdOf(c.Post("/submitV2", SubmissionBody(name, key), "text/plain"), name,
                                                key, problem);
                    if (id.empty()) {
                        if (problem == "no answer") break;  // the server is gone
                        // A refused or failed submission is not retried; it stays in `sent`
                        // without an id and the next name is tried.
                        continue;
                    }
                    std::lock_guard<std::mutex> lock(m);
                    acknowledged[name] = id;
                }
            });
    }
    size_t Acknowledged() {
        std::lock_guard<std::mutex> lock(m);
        return acknowledged.size();
    }
    // Gives up after 2000 waits of 5 ms, about 10 seconds, without reporting it, so a caller that
    // needs the count must check it.
    void WaitFor(size_t n) {
        for (int i = 0; i < 2000 && Acknowledged() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // `stop` comes first, or a sender whose server still answers would loop on and the join would
    // hang. It must run before the Burst is destroyed, as destroying a joinable thread ends the
    // process.
    void Join() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

TEST_P(MoneyEngines, AfterSigkillMidBurstEveryAcknowledgedReviewIsThereOnce) {
    Burst burst;
    {
        testsupport::ServerProcess s({"--db", store.target()});
        burst.Start(s.port(), key, 4);
        burst.WaitFor(40);
        // 128 + 9 = 137, the shell's convention for death by signal, shows that the server did not
        // exit by itself. EXPECT rather than ASSERT, so that Join is still reached.
        EXPECT_EQ(s.Kill(), 128 + SIGKILL);
        burst.Join();
    }
    ASSERT_GE(burst.acknowledged.size(), 40u);
    auto reviews = Reviews();
    std::string error;
    for (auto& [name, id] : burst.acknowledged) {
        auto back = reviews->FindByKey(name, error);
        ASSERT_TRUE(back) << name << " was acknowledged as " << id << " but is not stored " << error;
        EXPECT_EQ(back->reviewId, id);
    }
    // Every submission sent, answered or not, is resent to the restarted server: the acknowledged
    // ones get their review back, the rest are stored now, and each is there exactly once.
    testsupport::ServerProcess again({"--db", store.target()});
    httplib::Client c("127.0.0.1", again.port());
    for (auto& name : burst.sent) {
        std::string problem;
        std::string id = ReviewIdOf(c.Post("/submitV2", SubmissionBody(name, key), "text/plain"), name, key, problem);
        ASSERT_FALSE(id.empty()) << name << ": " << problem;
        auto acked = burst.acknowledged.find(name);
        // An unanswered submission has no earlier id to compare; for it, being accepted now is
        // enough.
        if (acked != burst.acknowledged.end()) {
            EXPECT_EQ(id, acked->second) << name;
        }
    }
    // Names differ by sender and number, so a lost review makes the count too low and a duplicate
    // makes it too high.
    EXPECT_EQ(reviews->Count(), static_cast<int64_t>(burst.sent.size()));
}

TEST_P(MoneyEngines, SigtermMidBurstAnswersWhatItTookAndExitsZero) {
    Burst burst;
    int status = -1;
    {
        testsupport::ServerProcess s({"--db", store.target()});
        burst.Start(s.port(), key, 4);
        burst.WaitFor(20);
        // The senders are still posting here; `burst.stop` is not set until Join, so the signal
        // arrives under load.
        status = s.Stop();
        burst.Join();
        EXPECT_EQ(s.Count("puzzle-server stopped"), 1) << s.Output();
    }
    EXPECT_EQ(status, 0);
    auto reviews = Reviews();
    std::string error;
    // Unanswered submissions are left out, because without an answer they may or may not have been
    // stored.
    for (auto& [name, id] : burst.acknowledged) {
        auto back = reviews->FindByKey(name, error);
        ASSERT_TRUE(back) << name << " " << error;
        EXPECT_EQ(back->reviewId, id);
    }
}

// A store that fails under the server is a retryable 503 with no verdict, never a refusal; the
// server keeps serving and its health check says so.
TEST_P(MoneyEngines, StorageErrorsAnswer503AndTheHealthCheckFails) {
    testsupport::ServerProcess s({"--db", store.target()});
    httplib::Client c("127.0.0.1", s.port());
    // Asked before the table is dropped, so the later 503 can be put down to the failing store.
    auto healthy = c.Get("/healthz");
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
    ASSERT_TRUE(store.Exec("DROP TABLE reviews")) << store.error;
    auto res = c.Post("/submitV2", SubmissionBody("after-drop", key), "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    // A body that does not decrypt with the key cannot be read by a client as a refusal.
    EXPECT_FALSE(engine::WireCodec::Decrypt(res->body, key)) << "no encrypted verdict";
    auto sick = c.Get("/healthz");
    ASSERT_TRUE(sick);
    EXPECT_EQ(sick->status, 503);
    EXPECT_EQ(s.Stop(), 0);
    EXPECT_EQ(s.Count("POST /submitV2 503"), 1) << s.Output();
}

INSTANTIATE_TEST_SUITE_P(Engines, MoneyEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         storetest::EngineLabel);

class LogBurstEngines : public ::testing::TestWithParam<Engine> {
protected:
    testsupport::TempDir dir;
    storetest::ScratchStore store{GetParam(), dir};
    void SetUp() override { STORE_OR_SKIP(store); }
};

TEST_P(LogBurstEngines, AfterSigkillMidBurstEveryAcknowledgedBatchIsThereOnceAndNoBatchInPart) {
    // Each row carries its batch name as sessionId, so counting rows per session shows whether a
    // batch is whole.
    constexpr int kPerBatch = 50;
    std::mutex m;
    // Set to false before the post and to true after a 200, so a batch cut off by the kill is
    // still checked below.
    std::map<std::string, bool> batches;  // batch -> acknowledged
    std::atomic<bool> stop{false};
    std::atomic<int> acked{0};
    {
        // Reviews go to a SQLite file whatever the engine; the store under test holds the logs.
        testsupport::ServerProcess s({"--db", dir / "reviews.sqlite3", "--log-db", store.target()});
        std::vector<std::thread> senders;
        // Capturing by reference works because the threads are joined inside this block, before
        // `s` is destroyed; `t` is copied because the loop changes it.
        for (int t = 0; t < 3; ++t)
            senders.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", s.port());
                c.set_keep_alive(true);
                c.set_read_timeout(10, 0);
                for (int n = 0; !stop; ++n) {
                    const std::string batch = "b" + std::to_string(t) + "-" + std::to_string(n);
                    OJson logs = OJson::array();
                    for (int i = 0; i < kPerBatch; ++i)
                        logs.push_back({{"ev", "heartbeat"}, {"sessionId", batch}, {"logIndex", std::to_string(i)}});
                    const std::string body = engine::JsonText::Write(OJson{{"__logs__", logs}});
                    {
                        std::lock_guard<std::mutex> lock(m);
                        batches[batch] = false;
                    }
                    auto res = c.Post(server::kLogTrackPath,
                                      {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}},
                                      body, "application/json");
                    if (!res) break;
                    if (res->status != 200) continue;
                    std::lock_guard<std::mutex> lock(m);
                    batches[batch] = true;
                    // An atomic count beside the map lets the waiting loop below poll without
                    // taking the lock.
                    ++acked;
                }
            });
        for (int i = 0; i < 2000 && acked < 30; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(s.Kill(), 128 + SIGKILL);
        stop = true;
        for (auto& t : senders) t.join();
    }
    ASSERT_GE(acked.load(), 30);
    server::LogStore logs;
    std::string error;
    ASSERT_TRUE(logs.Open(store.target(), error)) << error;
    std::map<std::string, int> rows;
    for (auto& r : logs.Rows()) ++rows[r.sessionId];
    for (auto& [batch, ok] : batches) {
        if (ok) {
            // Indexing gives 0 for a batch with no rows, so a lost batch fails as 0 against 50
            // instead of being passed over.
            EXPECT_EQ(rows[batch], kPerBatch) << "acknowledged batch " << batch;
        } else {
            // Without an answer, 0 or 50 rows are both right, as the kill may fall before or after
            // the write; 37 would mean a batch was split.
            EXPECT_TRUE(rows[batch] == 0 || rows[batch] == kPerBatch) << batch << " stored in part: " << rows[batch];
        }
    }
}

// ClickHouse is run here but not in the review suite above, which covers SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, LogBurstEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres, Engine::ClickHouse),
                         storetest::EngineLabel);

}  // namespace
