// The log-collection route: what it accepts, what it refuses, what it stores, and the dump.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "LogCollection.h"
#include "RedeemServer.h"
#include "Routes.h"
#include "ServerProcess.h"
#include "platform/core/Application.h"
#include "support/TestEngine.h"
#include "support/Command.h"

using OJson = nlohmann::ordered_json;

namespace {

// The clock handed to the route, fixed so that receivedMs can be compared exactly. It counts
// milliseconds while the records' clientTs counts seconds: this is 123 ms after the first record's
// 1704067200.
constexpr int64_t kCollectNowMs = 1704067200123;

// Two records of different shape: the first has all the fields the tests look at, the second
// leaves out sessionId and package. Each value is JSON text inside a JSON string, so reading a
// field of it takes a second parse.
const char* kBatch =
    R"({"__logs__":[{"value":"{\"passTime\":\"0\"}","ev":"heartbeat","clientTs":"1704067200","logIndex":"0",)"
    R"("deviceId":"dev-1","sessionId":"dev-1_1704067200_5","package":"com.x"},)"
    R"({"value":"{\"model\":\"Zo\u00eb\"}","ev":"game_start","clientTs":"1704067201","logIndex":"1","deviceId":"dev-1"}]})";

class LogRoute : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<server::HttpServer> http;
    int port = 0;
    std::vector<std::string> problems;
    // Guards problems, which the server's threads append to while the test body may read it.
    std::mutex m;

    void SetUp() override {
        std::string error;
        server::RouteTable routes;
        ASSERT_TRUE(server::RegisterLogCollection(
            routes, dir / "logs.sqlite3", error,
            [this](const std::string& l) {
                std::lock_guard<std::mutex> lock(m);
                problems.push_back(l);
            },
            [] { return kCollectNowMs; }))
            << error;
        http = std::make_unique<server::HttpServer>(std::move(routes), server::HttpLimits{}, nullptr);
        ASSERT_TRUE(http->Bind(0, error)) << error;
        port = http->port();
        http->StartThread();
    }
    void TearDown() override {
        if (http) http->Stop();
    }
    httplib::Result Post(const std::string& body, const httplib::Headers& headers) {
        httplib::Client c("127.0.0.1", port);
        return c.Post(server::kLogTrackPath, headers, body, "application/json;charset=utf-8");
    }
    httplib::Result Post(const std::string& body) {
        return Post(body, {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}});
    }
    std::vector<server::LogRow> Rows(const std::string& event = "") {
        server::LogStore s;
        std::string error;
        EXPECT_TRUE(s.Open(dir / "logs.sqlite3", error)) << error;
        return s.Rows(event);
    }
};

TEST_F(LogRoute, StoresEveryRecordOfABatchAsARow) {
    auto res = Post(kBatch);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Compared as parsed JSON, so spacing in the response does not matter.
    EXPECT_EQ(OJson::parse(res->body), OJson::parse(R"({"success":true,"stored":2})"));
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].event, "heartbeat");
    EXPECT_EQ(rows[0].clientTs, "1704067200");
    EXPECT_EQ(rows[0].logIndex, "0");
    EXPECT_EQ(rows[0].deviceId, "dev-1");
    EXPECT_EQ(rows[0].sessionId, "dev-1_1704067200_5");
    EXPECT_EQ(rows[0].value, "{\"passTime\":\"0\"}");
    EXPECT_EQ(rows[0].receivedMs, kCollectNowMs);
    // package has no check of its own among the row's fields; it is found in the record text,
    // which keeps what the client sent beyond them.
    EXPECT_EQ(OJson::parse(rows[0].record)["package"], "com.x");
    EXPECT_EQ(rows[1].event, "game_start");
    // A field the client left out reads back as an empty string.
    EXPECT_EQ(rows[1].sessionId, "");
    EXPECT_EQ(OJson::parse(rows[1].value)["model"], "Zo\xc3\xab");
    EXPECT_EQ(Rows("game_start").size(), 1u);
}

// Each case spoils one thing in an otherwise acceptable request. The answer must be a 400 with a
// JSON error text, one line must reach the problem log, and no row may appear.
TEST_F(LogRoute, RefusesWhatIsNotABatchAndStoresNothing) {
    struct Case {
        const char* name;
        std::string body;
        httplib::Headers headers;  // empty: the two right headers
    };
    auto size = [](const std::string& b) { return std::to_string(b.size()); };
    std::string good = kBatch;
    // The size cases need a strict number: a parser that stops at the first non-digit would read
    // the right length from the one ending in "x" and accept it.
    const Case cases[] = {
        {"no api version", good, {{"x-log-bodyrawsize", size(good)}}},
        {"no raw size", good, {{"x-log-apiversion", "0.6.0"}}},
        {"raw size too small", good, {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", "10"}}},
        {"raw size not a number", good, {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", size(good) + "x"}}},
        {"raw size negative", good, {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", "-" + size(good)}}},
        {"not JSON", "{\"__logs__\":[", {}},
        {"no __logs__", "{\"logs\":[]}", {}},
        {"__logs__ not an array", "{\"__logs__\":{}}", {}},
        {"a record not an object", R"({"__logs__":[{"ev":"a"},5]})", {}},
        {"a value not a string", R"({"__logs__":[{"ev":"a","logIndex":3}]})", {}},
        {"a record without ev", R"({"__logs__":[{"ev":"a"},{"value":"{}"}]})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = c.headers.empty() ? Post(c.body) : Post(c.body, c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        OJson j = OJson::parse(res->body);
        EXPECT_EQ(j["success"], false);
        EXPECT_FALSE(j["error"].get<std::string>().empty());
    }
    // Two of the refused batches begin with a valid record, {"ev":"a"}, so an empty table also
    // shows that a batch is stored whole or not at all.
    EXPECT_TRUE(Rows().empty());
    std::lock_guard<std::mutex> lock(m);
    // One report per refusal, 11 here. The lock is needed because the server is still running.
    EXPECT_EQ(problems.size(), std::size(cases));
}

// Uses quotes and SQL in stored values and in the event filter; both must be treated as plain
// text.
TEST_F(LogRoute, ValuesAreStoredLiterallyNeverAsSql) {
    std::string body = R"({"__logs__":[{"ev":"x'); DROP TABLE sdk_logs; --","deviceId":"' OR '1'='1"}]})";
    auto res = Post(body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event, "x'); DROP TABLE sdk_logs; --");
    EXPECT_EQ(rows[0].deviceId, "' OR '1'='1");
    // Pasted into a quoted comparison, this filter would read event = '' OR '1'='1' and match the
    // stored row. As a literal name it matches none.
    EXPECT_TRUE(Rows("' OR '1'='1").empty());
}

TEST_F(LogRoute, DumpPrintsJsonLinesFilteredByEvent) {
    ASSERT_EQ(Post(kBatch)->status, 200);
    std::ostringstream out, err;
    EXPECT_EQ(server::DumpLogs(dir / "logs.sqlite3", "", out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    std::vector<OJson> got;
    while (std::getline(lines, line)) got.push_back(OJson::parse(line));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["event"], "heartbeat");
    // Still the string "0" the client sent, not a number.
    EXPECT_EQ(got[0]["logIndex"], "0");
    // The record is nested as a JSON object, so its fields are reachable without a second parse.
    EXPECT_EQ(got[0]["record"]["package"], "com.x");
    EXPECT_EQ(got[1]["event"], "game_start");

    std::ostringstream only;
    EXPECT_EQ(server::DumpLogs(dir / "logs.sqlite3", "game_start", only, err), 0);
    std::string text = only.str();
    // One newline means one record: lines end with it, and none may occur inside a record.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(LogDump, AMissingOrForeignDatabaseIsAnErrorAndIsNotCreated) {
    testsupport::TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(server::DumpLogs(dir / "none.sqlite3", "", out, err), 1);
    EXPECT_NE(err.str().find("cannot open"), std::string::npos);
    // SQLite creates a missing file by default when it writes to it, so a mistyped path could
    // otherwise leave an empty database behind.
    EXPECT_FALSE(engine::FileExists(dir / "none.sqlite3"));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "other.sqlite3").c_str(), &db), SQLITE_OK);
    // Writing a table makes this a real SQLite file that opens without trouble but holds no log
    // records, so the failure comes at reading and has a different message.
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ostringstream err2;
    EXPECT_EQ(server::DumpLogs(dir / "other.sqlite3", "", out, err2), 1);
    EXPECT_NE(err2.str().find("cannot read analytics records"), std::string::npos);
    // Both failed dumps were given the same out, so this covers the two of them.
    EXPECT_TRUE(out.str().empty());
}

// The reference server binary keeps analytics in a file of its own beside its --db review store
// (a flood of records never grows the money's file), owner-only like the review store.
TEST(LogCollectionBinary, StoresBesideTheReviewStoreOfItsDbOption) {
    testsupport::TempDir dir;
    std::string db = dir / "server.sqlite3";
    {
        testsupport::ServerProcess p({"--db", db});
        httplib::Client c("127.0.0.1", p.port());
        std::string body = kBatch;
        auto res = c.Post(server::kLogTrackPath,
                          {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}}, body,
                          "application/json;charset=utf-8");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << p.Output();
        p.Stop();  // its request log is complete once it has stopped
        EXPECT_EQ(p.Count("stored 2 records"), 1) << p.Output();
    }
    const std::string logs = dir / "server.logs.sqlite3";
    EXPECT_EQ(server::DefaultLogTarget(db), logs);
    for (const std::string& file : {db, logs}) {
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    {
        sqlite3* money = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &money, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(money, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sdk_logs'", -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 0) << "analytics in the review store's file";
        sqlite3_finalize(st);
        sqlite3_close(money);
    }
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(logs, error)) << error;
    EXPECT_EQ(s.Count(), 2);

    // puzzle-server --db FILE --dump-logs --event NAME reads the same analytics store
    std::string cmd = testsupport::BinDir() + "/puzzle-server --db '" + db + "' --dump-logs --event game_start";
    const testsupport::CommandRun run = testsupport::RunCommand(cmd);
    const std::string& out = run.output;
    EXPECT_TRUE(run.exitedWith(0)) << out;
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    OJson line = OJson::parse(out);
    EXPECT_EQ(line["event"], "game_start");
    EXPECT_EQ(line["deviceId"], "dev-1");
}

// An in-process server that never gets a batch leaves no log database behind.
TEST(LogCollectionRoutes, OpenTheDatabaseWithTheFirstBatch) {
    testsupport::TempDir dir;
    server::SetLogCollectionDbPath(dir / "lazy.sqlite3");
    server::ServerContext ctx;
    ctx.log = [](const std::string&) {};
    server::RouteTable routes;
    routes.Add("POST", server::kLogTrackPath, server::RunOn::Pool, server::LogTrackHandler(ctx));
    server::HttpServer http(std::move(routes), {}, nullptr);
    std::string error;
    ASSERT_TRUE(http.Bind(0, error)) << error;
    int port = http.port();
    http.StartThread();
    EXPECT_FALSE(engine::FileExists(dir / "lazy.sqlite3"));
    httplib::Client c("127.0.0.1", port);
    std::string body = kBatch;
    auto res = c.Post(server::kLogTrackPath,
                      {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}}, body,
                      "application/json");
    http.Stop();
    server::SetLogCollectionDbPath("");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(engine::FileExists(dir / "lazy.sqlite3"));
}

}  // namespace

namespace {

// Each device may send its allowance of records a minute (a minute's worth at once); the bucket
// refills with time, all or nothing per batch, and a batch bigger than a minute's worth never fits.
TEST(LogRateLimit, AllowsEachDeviceItsRecordsAMinute) {
    server::LogRateLimit limit(60, 3);
    struct Step {
        std::vector<std::pair<std::string, int64_t>> batch;
        int64_t atMs;
        int64_t wait;  // 0: taken
    } steps[] = {
        {{{"a", 50}}, 0, 0},
        {{{"a", 20}}, 0, 10},          // 10 left: 10 more take 10 s
        {{{"b", 60}}, 0, 0},           // its own allowance
        {{{"a", 10}, {"b", 1}}, 0, 1},  // b has none left: nothing taken from a either
        {{{"a", 10}}, 0, 0},
        {{{"a", 30}}, 30000, 0},       // half a minute gave back 30
        {{{"c", 61}}, 0, 60},          // never fits
        {{{"c", 1}}, 0, 0},
        {{{"d", 1}}, 0, 60},           // three busy devices remembered: a fourth waits
        {{{"d", 1}}, 120000, 0},       // once the others are whole again they are forgotten
    };
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(limit.Take(steps[i].batch, steps[i].atMs), steps[i].wait) << "step " << i;
    EXPECT_LE(limit.Devices(), 3u);
}

// Device ids come from the device: long ones are remembered in a few words, and a flood of fresh
// ids never grows the memory past the cap.
TEST(LogRateLimit, RemembersAtMostItsCapOfDevicesWhateverTheirIds) {
    server::LogRateLimit limit(10, 1000);
    const std::string longId(200000, 'x');
    EXPECT_EQ(limit.Take({{longId, 10}}, 0), 0);
    EXPECT_GT(limit.Take({{longId, 1}}, 0), 0) << "the same long id is the same device";
    int refused = 0;
    for (int i = 0; i < 5000; ++i) refused += limit.Take({{std::to_string(i) + longId.substr(0, 100), 1}}, 0) > 0;
    EXPECT_LE(limit.Devices(), 1000u);
    EXPECT_GE(refused, 4000);
}

// A flood from one device gets 429 with Retry-After once its allowance is used; other devices are
// served; nothing of a refused batch is stored. Through the server binary and its --log-rate.
TEST(LogCollectionBinary, AFloodFromOneDeviceIsRefusedWith429) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "server.sqlite3", "--log-rate", "6"});
    httplib::Client c("127.0.0.1", p.port());
    auto post = [&](const std::string& device) {
        const std::string body = R"({"__logs__":[{"ev":"heartbeat","deviceId":")" + device + R"("},)"
                                 R"({"ev":"game_start","deviceId":")" + device + R"("}]})";
        return c.Post(server::kLogTrackPath,
                      {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}}, body,
                      "application/json");
    };
    int ok = 0, refused = 0;
    for (int i = 0; i < 20; ++i) {
        auto res = post("flooder");
        ASSERT_TRUE(res);
        if (res->status == 200) ++ok;
        if (res->status == 429) {
            ++refused;
            EXPECT_TRUE(res->has_header("Retry-After"));
            EXPECT_GE(std::stoi(res->get_header_value("Retry-After")), 1);
        }
    }
    // Six records a minute: three batches of two, perhaps a fourth as the bucket refills.
    EXPECT_GE(ok, 3);
    EXPECT_LE(ok, 4);
    EXPECT_EQ(ok + refused, 20);
    auto other = post("someone-else");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    p.Stop();
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(dir / "server.logs.sqlite3", error)) << error;
    EXPECT_EQ(s.Count(), 2 * (ok + 1));
}

// The retention thread runs when a tenth of the budget has arrived, not only on its clock.
TEST(LogRetention, ArrivalsPastATenthOfTheBudgetStartAPass) {
    testsupport::TempDir dir;
    // What the retention thread writes to outlives the store that stops the thread.
    std::mutex m;
    std::vector<std::string> said;
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(dir / "logs.sqlite3", error)) << error;
    server::LogPolicy policy;
    policy.retentionDays = 0;
    policy.maxBytes = 256 * 1024;
    policy.pruneEveryMs = 3600000;  // the clock alone would not come during the test
    s.StartRetention(policy, [] { return int64_t{1767225600000}; }, [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        said.push_back(line);
    });
    std::vector<std::string> batch;
    for (int i = 0; i < 100; ++i) batch.push_back(R"({"ev":"bulk","deviceId":"d","value":")" + std::string(1000, 'x') + R"("})");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.Insert(batch, 1767225600000 + i, error)) << error;
    // The pass shrinks the file before it says so: wait for its line, not only for the size.
    auto dropped = [&] {
        std::lock_guard<std::mutex> lock(m);
        for (const std::string& line : said)
            if (line.find("retention dropped") != std::string::npos) return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((s.storage()->SizeBytes() > policy.maxBytes || !dropped()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(s.storage()->SizeBytes(), policy.maxBytes);
    EXPECT_LT(s.Count(), 1000);
    EXPECT_TRUE(dropped());
}

}  // namespace

namespace {

// A review file of an earlier version, analytics inside: the server says where they stay and
// sends new records beside it; the old ones stay readable through --log-db.
TEST(LogCollectionBinary, AnOldSingleFileStoreKeepsItsRecordsInPlace) {
    testsupport::TempDir dir;
    const std::string db = dir / "server.sqlite3";
    {
        server::LogStore old;
        std::string error;
        ASSERT_TRUE(old.Open(db, error)) << error;
        ASSERT_TRUE(old.Insert(std::vector<std::string>{R"({"ev":"game_start","deviceId":"old-1"})"}, 1000, error)) << error;
    }
    {
        testsupport::ServerProcess p({"--db", db});
        httplib::Client c("127.0.0.1", p.port());
        const std::string body = kBatch;
        auto res = c.Post(server::kLogTrackPath,
                          {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}}, body,
                          "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        p.Stop();
        EXPECT_EQ(p.Count("still holds analytics records of an earlier version"), 1) << p.Output();
    }
    server::LogStore old, fresh;
    std::string error;
    ASSERT_TRUE(old.Open(db, error)) << error;
    ASSERT_TRUE(fresh.Open(dir / "server.logs.sqlite3", error)) << error;
    EXPECT_EQ(old.Count(), 1);
    EXPECT_EQ(fresh.Count(), 2);
    const testsupport::CommandRun run =
        testsupport::RunCommand(testsupport::BinDir() + "/puzzle-server --log-db '" + db + "' --dump-logs");
    EXPECT_TRUE(run.exitedWith(0)) << run.output;
    EXPECT_NE(run.output.find("old-1"), std::string::npos) << run.output;
}

}  // namespace
