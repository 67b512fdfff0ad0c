// The log-collection route: what it accepts, what it refuses, what it stores, and the dump.
#include <gtest/gtest.h>

#include <sqlite3.h>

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

constexpr int64_t kCollectNowMs = 1704067200123;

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
    EXPECT_EQ(OJson::parse(rows[0].record)["package"], "com.x");
    EXPECT_EQ(rows[1].event, "game_start");
    EXPECT_EQ(rows[1].sessionId, "");
    EXPECT_EQ(OJson::parse(rows[1].value)["model"], "Zo\xc3\xab");
    EXPECT_EQ(Rows("game_start").size(), 1u);
}

TEST_F(LogRoute, RefusesWhatIsNotABatchAndStoresNothing) {
    struct Case {
        const char* name;
        std::string body;
        httplib::Headers headers;  // empty: the two right headers
    };
    auto size = [](const std::string& b) { return std::to_string(b.size()); };
    std::string good = kBatch;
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
    EXPECT_TRUE(Rows().empty());
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(problems.size(), std::size(cases));
}

TEST_F(LogRoute, ValuesAreStoredLiterallyNeverAsSql) {
    std::string body = R"({"__logs__":[{"ev":"x'); DROP TABLE sdk_logs; --","deviceId":"' OR '1'='1"}]})";
    auto res = Post(body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event, "x'); DROP TABLE sdk_logs; --");
    EXPECT_EQ(rows[0].deviceId, "' OR '1'='1");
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
    EXPECT_EQ(got[0]["logIndex"], "0");
    EXPECT_EQ(got[0]["record"]["package"], "com.x");
    EXPECT_EQ(got[1]["event"], "game_start");

    std::ostringstream only;
    EXPECT_EQ(server::DumpLogs(dir / "logs.sqlite3", "game_start", only, err), 0);
    std::string text = only.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(LogDump, AMissingOrForeignDatabaseIsAnErrorAndIsNotCreated) {
    testsupport::TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(server::DumpLogs(dir / "none.sqlite3", "", out, err), 1);
    EXPECT_NE(err.str().find("cannot open"), std::string::npos);
    EXPECT_FALSE(engine::FileExists(dir / "none.sqlite3"));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "other.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ostringstream err2;
    EXPECT_EQ(server::DumpLogs(dir / "other.sqlite3", "", out, err2), 1);
    EXPECT_NE(err2.str().find("cannot read analytics records"), std::string::npos);
    EXPECT_TRUE(out.str().empty());
}

// The reference server binary serves the route into its --db database.
TEST(LogCollectionBinary, StoresIntoTheDatabaseOfItsDbOption) {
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
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(db, error)) << error;
    EXPECT_EQ(s.Count(), 2);

    // puzzle-server --db FILE --dump-logs --event NAME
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
