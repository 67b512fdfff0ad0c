#include <gtest/gtest.h>

#include <httplib.h>

#include "server/ServerProcess.h"
#include "support/TestEngine.h"

TEST(ServerBinary, ServesOnAFreeLoopbackPortAndStopsOnSigterm) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "s.sqlite3"});
    httplib::Client c("127.0.0.1", p.port());
    auto res = c.Get("/timestamp");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto bad = c.Post("/mulitConfigV2", "garbage", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(p.Stop(), 0) << p.Output();
    EXPECT_EQ(p.CountSoon("GET /timestamp 200", 1), 1) << p.Output();
    EXPECT_EQ(p.CountSoon("POST /mulitConfigV2 400", 1), 1) << p.Output();
}

TEST(ServerBinary, RefusesToStartWithoutAUsableKeyOrEconomy) {
    testsupport::TempDir dir;
    std::string shortKey = dir.Write("short.key", "abc");
    std::string badEco = dir.Write("eco.json", "{\"mulit_currency\":[]}");
    for (auto args : {std::vector<std::string>{"--key-file", shortKey}, {"--key-file", dir / "missing.key"},
                      {"--economy", badEco}, {"--port", "x"}, {"--frobnicate"}}) {
        args.push_back("--db");
        args.push_back(dir / "s.sqlite3");
        EXPECT_THROW(testsupport::ServerProcess p(args), std::runtime_error) << args[0];
    }
}
