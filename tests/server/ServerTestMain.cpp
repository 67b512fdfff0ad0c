// The server suite's main. The HTTP library (Debian's compiled cpp-httplib) builds function-local
// statics on first use (the regexes of its response parser) and later reads them past a guard
// byte the thread sanitizer cannot see: built on one client thread, they look unordered to the
// next client thread that reads them. One request and answer here, before any test starts a
// thread, builds them on this thread; every thread started later follows it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/TestEngine.h"

namespace {

void WarmUpHttpLibrary() {
    httplib::Server server;
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Post("/", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "server tests: no port for the HTTP warm-up\n");
        return;
    }
    std::atomic<bool> ended{false};
    std::thread listening([&] {
        server.listen_after_bind();
        ended = true;
    });
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && !ended && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        auto got = client.Get("/");
        auto posted = client.Post("/", "warm-up", "text/plain");
        if (!got || got->status != 200 || !posted || posted->status != 200)
            std::fprintf(stderr, "server tests: the HTTP warm-up got no answer\n");
    }
    server.stop();
    listening.join();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::RegisterLinkedLayers();
    if (!::testing::GTEST_FLAG(list_tests)) WarmUpHttpLibrary();
    return RUN_ALL_TESTS();
}
