/*
 * Starts the built server binary as a child process and judges it from outside: by its HTTP
 * answers, its exit code and what it prints. Most tests run it through a helper that waits for it
 * to serve; those that need the output of a failed start or of the help text run a plain command
 * instead. Each server gets a database in a temporary folder, so tests share no state. Checks on
 * the whole output come after the server has stopped, when no further lines can follow.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "server/ServerProcess.h"
#include "support/TestEngine.h"
#include "support/Command.h"

TEST(ServerBinary, ServesOnAFreeLoopbackPortAndStopsOnSigterm) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "s.sqlite3"});
    httplib::Client c("127.0.0.1", p.port());
    auto res = c.Get("/timestamp");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // A body the server cannot use must cost a 400 and no more: the process still has to stop with
    // exit code 0 afterwards.
    auto bad = c.Post("/mulitConfigV2", "garbage", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(p.Stop(), 0) << p.Output();
    // Awaited instead of counted at once, since printed lines may reach the test a little later.
    EXPECT_EQ(p.CountSoon("GET /timestamp 200", 1), 1) << p.Output();
    EXPECT_EQ(p.CountSoon("POST /mulitConfigV2 400", 1), 1) << p.Output();
}

// Access lines are written in batches off the request threads: none is lost or reordered within a
// connection, and all are out before the stop line.
TEST(ServerBinary, EveryRequestOfSeveralConnectionsIsLoggedBeforeTheStopLine) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "s.sqlite3"});
    constexpr int kConnections = 4, kRequests = 150;
    std::vector<std::thread> clients;
    for (int t = 0; t < kConnections; ++t)
        clients.emplace_back([&p, t] {
            httplib::Client c("127.0.0.1", p.port());
            c.set_keep_alive(true);  // one connection, so one request thread answers them in turn
            // The paths do not exist on purpose: the 404 line then carries the connection and the
            // request number, which the check below reads back.
            for (int i = 0; i < kRequests; ++i) c.Get(("/missing-" + std::to_string(t) + "-" + std::to_string(i)).c_str());
        });
    // All requests are answered before the stop is sent, so any line absent later was lost in
    // logging.
    for (auto& c : clients) c.join();
    EXPECT_EQ(p.Stop(), 0) << p.Output();
    const auto lines = p.Lines();
    // The request number due next on each connection: after "GET /missing-2-7 404" the entry for 2
    // is 8. Lines of different connections may mix freely.
    std::vector<int> next(kConnections, 0);
    int stopAt = -1, logged = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (lines[i].find("puzzle-server stopped") != std::string::npos) stopAt = static_cast<int>(i);
        if (!std::regex_search(lines[i], m, std::regex(R"(^GET /missing-(\d+)-(\d+) 404 )"))) continue;
        const int t = std::stoi(m[1]), n = std::stoi(m[2]);
        EXPECT_EQ(n, next[static_cast<size_t>(t)]) << "connection " << t << " out of order";
        next[static_cast<size_t>(t)] = n + 1;
        // The lines are walked in order, so a stop line already seen means this one was printed
        // after it.
        EXPECT_EQ(stopAt, -1) << "access line after the stop line: " << lines[i];
        ++logged;
    }
    // The order check cannot notice lines cut off at the end of a connection; the total of 4 * 150
    // = 600 does.
    EXPECT_EQ(logged, kConnections * kRequests);
    EXPECT_GE(stopAt, 0);
}

TEST(ServerBinary, RefusesToStartWithoutAUsableKeyOrEconomy) {
    testsupport::TempDir dir;
    std::string shortKey = dir.Write("short.key", "abc");
    std::string badEco = dir.Write("eco.json", "{\"mulit_currency\":[]}");
    for (auto args : {std::vector<std::string>{"--key-file", shortKey}, {"--key-file", dir / "missing.key"},
                      {"--economy", badEco}, {"--port", "x"}, {"--frobnicate"}}) {
        // Every case also gets a usable database, so the start can fail only on the argument under
        // test. The list's elements are constant, hence the copy in args.
        args.push_back("--db");
        args.push_back(dir / "s.sqlite3");
        // The helper throws when the server does not come up; args[0] names the case.
        EXPECT_THROW(testsupport::ServerProcess p(args), std::runtime_error) << args[0];
    }
}

// An economy a device could not read stops the server at start, saying which value is wrong.
TEST(ServerBinary, AnEconomyValueOutsideTheFloatRangeStopsTheStart) {
    testsupport::TempDir dir;
    const std::string eco = testsupport::SourceDir() + "/fuzz/regressions/economy/item-value-above-float-range.json";
    // Run as a plain command, because the error text is needed and the helper would only throw.
    const std::string cmd = testsupport::BinDir() + "/puzzle-server --port 0 --db " + (dir / "s.sqlite3") +
                            " --economy " + eco + " 2>&1";
    const testsupport::CommandRun run = testsupport::RunCommand(cmd);
    const std::string& out = run.output;
    EXPECT_TRUE(run.code() > 0) << out;
    // The largest float is about 3.4e38, so 1e+39 does not fit. The message has to name the path
    // of the value.
    EXPECT_NE(out.find("item_configs[0].value: 1e+39 is out of range"), std::string::npos) << out;
    // The economy must be refused before the port is opened.
    EXPECT_EQ(out.find("listening"), std::string::npos) << out;
}

// /healthz answers for both stores; every request leaves one line of method, route, status and
// microseconds, without the caller's address or anything of the body.
TEST(ServerBinary, HealthAndAccessLines) {
    testsupport::TempDir dir;
    // A loopback port nobody listens on: bound for a moment, never listened on, closed.
    int closed = 0;
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, so the system picks a free one; getsockname() then tells
        // which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        closed = ntohs(a.sin_port);
        close(fd);
    }
    struct Case {
        std::vector<std::string> args;
        int health;
    } cases[] = {
        {{"--db", dir / "a.sqlite3"}, 200},
        {{"--db", dir / "b.sqlite3", "--log-db", dir / "b-logs.sqlite3"}, 200},
        {{"--db", dir / "c.sqlite3", "--log-db", "clickhouse://127.0.0.1:" + std::to_string(closed)}, 503},
    };
    for (auto& c : cases) {
        testsupport::ServerProcess p(c.args);
        httplib::Client client("127.0.0.1", p.port());
        auto res = client.Get("/healthz");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.health) << c.args.back();
        // The body is a marker to search the output for; whatever the server answers, the text
        // must not appear there.
        auto sub = client.Post("/submitV2", "secret-body-text", "text/plain");
        ASSERT_TRUE(sub);
        EXPECT_EQ(p.Stop(), 0);
        std::string log = p.Output();
        EXPECT_EQ(p.Count("GET /healthz " + std::to_string(c.health) + " "), 1) << log;
        for (auto& l : p.Lines()) {
            // Start, stop and error lines have another form and are not held to it.
            if (l.rfind("GET ", 0) != 0 && l.rfind("POST ", 0) != 0) continue;
            EXPECT_TRUE(std::regex_search(l, std::regex(R"(^(GET|POST) /\S+ \d{3} \d+us )"))) << l;
            EXPECT_EQ(l.substr(0, l.find(" | ")).find("127.0.0.1"), std::string::npos) << "caller's address: " << l;
            EXPECT_EQ(l.find("secret-body"), std::string::npos) << l;
        }
        if (c.health == 503) {
            EXPECT_NE(log.find("store unreachable"), std::string::npos) << log;
        }
    }
}

TEST(ServerBinary, HelpListsEveryOption) {
    // Only standard output is read, so the help has to be printed there and not to the error
    // stream.
    FILE* f = popen((testsupport::BinDir() + "/puzzle-server --help").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // Called after reading to the end; zero means a normal exit with code 0.
    EXPECT_EQ(pclose(f), 0);
    // Kept by hand: a new option is covered only once it is added here.
    for (const char* o : {"--port", "--db", "--log-db", "--economy", "--key-file", "--dump-logs", "--event", "--help",
                          "postgresql://", "clickhouse://", "/healthz", "--max-connections", "--idle-timeout",
                          "--header-timeout", "--body-timeout", "--workers", "--queue", "Retry-After"})
        EXPECT_NE(out.find(o), std::string::npos) << o << " missing from:\n" << out;
}
