// The fleet tool against a server process on loopback: a short run of every route sees no error,
// and a run against an address where nothing listens counts its failures.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "server/ServerProcess.h"
#include "support/Command.h"
#include "support/TestEngine.h"

namespace {

std::string Fleet(const std::string& args) { return testsupport::BinDir() + "/puzzle-fleet " + args + " 2>&1"; }

// The requests and errors the printed table gives for `route`.
bool RouteLine(const std::string& out, const std::string& route, long& requests, long& errors) {
    std::smatch m;
    const std::regex line(route + R"(\s+(\d+)\s+[\d.]+\s+[\d.]+\s+[\d.]+\s+(\d+))");
    if (!std::regex_search(out, m, line)) return false;
    requests = std::stol(m[1]);
    errors = std::stol(m[2]);
    return true;
}

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);  // nothing listens there now
    return ntohs(a.sin_port);
}

}  // namespace

TEST(Fleet, AShortRunOfEveryRouteAgainstAServerHasNoErrors) {
    testsupport::TempDir dir;
    testsupport::ServerProcess server({"--db", dir / "reviews.sqlite3", "--log-db", dir / "logs.sqlite3"});
    const testsupport::CommandRun run = testsupport::RunCommand(
        Fleet("--url " + server.url() + " --devices 60 --seconds 3 --session-seconds 1 --log-batches 2"
              " --batch-records 20 --cashout-every 10 --threads 2"));
    EXPECT_TRUE(run.exitedWith(0)) << run.output << server.Output();
    EXPECT_NE(run.output.find("errors: 0\n"), std::string::npos) << run.output;
    const std::pair<const char*, long> routes[] = {{"POST /mulitConfigV2", 120}, {"GET /timestamp", 120},
                                                   {"POST /logstores/sdklog/track", 120}, {"POST /submitV2", 6}};
    for (auto [route, expected] : routes) {
        long requests = -1, errors = -1;
        ASSERT_TRUE(RouteLine(run.output, route, requests, errors)) << route << "\n" << run.output;
        EXPECT_EQ(requests, expected) << route << "\n" << run.output;
        EXPECT_EQ(errors, 0) << route;
    }
    // Each cash-out is a review the server stored.
    EXPECT_EQ(server.CountSoon("accepted review", 6), 6) << server.Output();
}

TEST(Fleet, RequestsNobodyAnswersAreCountedAsErrors) {
    const testsupport::CommandRun run = testsupport::RunCommand(
        Fleet("--url http://127.0.0.1:" + std::to_string(FreePort()) +
              " --devices 5 --seconds 1 --session-seconds 0.2 --log-batches 1 --cashout-every 0 --threads 1"));
    EXPECT_TRUE(run.exitedWith(1)) << run.output;
    long requests = -1, errors = -1;
    ASSERT_TRUE(RouteLine(run.output, "GET /timestamp", requests, errors)) << run.output;
    EXPECT_EQ(requests, 10);
    EXPECT_EQ(errors, 10);
    EXPECT_NE(run.output.find("errors: 25\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("refused"), std::string::npos) << run.output;
}
