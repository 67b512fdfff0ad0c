// The server's transport: slow senders are cut off without holding anyone else up, idle kept-alive
// connections cost nothing the next client notices, a full store queue answers 503 at once, the
// access log cannot be forged through a path, and the wire details clients rely on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpServer.h"
#include "RedeemServer.h"
#include "Routes.h"
#include "ServerProcess.h"
#include "platform/net/WireCodec.h"
#include "support/TestEngine.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A raw loopback connection: the tests write exactly the bytes a slow or odd client would.
class Conn {
public:
    explicit Conn(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd_);
            fd_ = -1;
        }
        int one = 1;
        if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Conn() {
        if (fd_ >= 0) close(fd_);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool Send(const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until `done` says the bytes so far are complete, the peer closes, or `cap` passes.
    // False when the cap passed first.
    template <typename Done>
    bool ReadUntil(Done done, std::chrono::milliseconds cap = 10s) {
        const auto until = Clock::now() + cap;
        while (!done(in_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[16384];
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                return true;
            }
            in_.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // One whole answer (status line, headers, Content-Length body), taken off what was read.
    struct Answer {
        int status = 0;
        std::string head, body;
    };
    // `bodyless`: the answer to a HEAD, whose Content-Length names a body that is not sent.
    std::optional<Answer> Read(std::chrono::milliseconds cap = 10s, bool bodyless = false) {
        size_t total = 0;
        ReadUntil([&](const std::string& s) { return (total = Complete(s, bodyless)) > 0; }, cap);
        if (total == 0) return std::nullopt;
        Answer a;
        const size_t end = in_.find("\r\n\r\n");
        a.head = in_.substr(0, end + 2);
        a.body = in_.substr(end + 4, total - end - 4);
        a.status = std::atoi(in_.c_str() + 9);
        in_.erase(0, total);
        return a;
    }
    // True when the server closed the connection within `cap` (what it sent before is kept).
    bool ClosedWithin(std::chrono::milliseconds cap) {
        ReadUntil([this](const std::string&) { return closed_; }, cap);
        return closed_;
    }
    const std::string& received() const { return in_; }

private:
    // Bytes of the first complete answer in `s`, 0 while incomplete.
    static size_t Complete(const std::string& s, bool bodyless) {
        const size_t end = s.find("\r\n\r\n");
        if (end == std::string::npos) return 0;
        if (bodyless) return end + 4;
        size_t length = 0;
        const std::string head = s.substr(0, end);
        const auto at = head.find("Content-Length: ");
        if (at != std::string::npos) length = std::stoul(head.substr(at + 16));
        return s.size() >= end + 4 + length ? end + 4 + length : 0;
    }

    int fd_ = -1;
    std::string in_;
    bool closed_ = false;
};

std::string Get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// A fresh connection's answer to one request, and how long it took.
struct Timed {
    int status = 0;
    std::chrono::milliseconds took{};
};
Timed FreshRequest(int port, const std::string& path) {
    const auto t0 = Clock::now();
    Conn c(port);
    Timed t;
    if (c.ok() && c.Send(Get(path))) {
        if (auto a = c.Read(10s)) t.status = a->status;
    }
    t.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    return t;
}

// 100 senders trickle headers and 100 trickle a body, far more than there are store workers; a
// fresh client is answered while they trickle, and every trickler is cut off once its deadline has
// passed, not before.
TEST(Transport, SlowSendersAreCutOffWhileAFreshClientIsAnsweredAtOnce) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "s.sqlite3", "--header-timeout", "2000", "--body-timeout", "2000",
                                  "--workers", "2"});
    constexpr int kEach = 100;
    std::vector<std::unique_ptr<Conn>> headers, bodies;
    const auto opened = Clock::now();
    for (int i = 0; i < kEach; ++i) {
        headers.push_back(std::make_unique<Conn>(p.port()));
        ASSERT_TRUE(headers.back()->Send("GET /timestamp HTTP/1.1\r\n"));
        bodies.push_back(std::make_unique<Conn>(p.port()));
        ASSERT_TRUE(bodies.back()->Send("POST /submitV2 HTTP/1.1\r\nContent-Length: 1000\r\n\r\n"));
    }
    // The tricklers go on sending (a header line, a body byte) every 50 ms until they are cut off.
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        int n = 0;
        while (!stop) {
            ++n;
            for (auto& c : headers) c->Send("X-Slow-" + std::to_string(n) + ": 1\r\n");
            for (auto& c : bodies) c->Send("b");
            std::this_thread::sleep_for(50ms);
        }
    });
    // While every one of them is open and sending:
    const Timed ts = FreshRequest(p.port(), "/timestamp");
    const Timed hz = FreshRequest(p.port(), "/healthz");
    EXPECT_EQ(ts.status, 200);
    EXPECT_EQ(hz.status, 200);
    const auto freshDone = Clock::now();
    EXPECT_LT(freshDone - opened, 2000ms) << "the fresh requests came after the deadline: nothing was tested";

    for (auto* group : {&headers, &bodies})
        for (auto& c : *group) EXPECT_TRUE(c->ClosedWithin(10s)) << "a trickler was never cut off";
    const auto cut = Clock::now();
    stop = true;
    trickle.join();
    EXPECT_GE(cut - opened, 2000ms) << "cut off before the deadline";
    for (auto& c : headers) EXPECT_EQ(c->received(), "") << "a cut-off sender gets no answer";

    EXPECT_EQ(p.CountSoon("connection cut off: request headers not complete within 2000 ms", kEach), kEach)
        << p.Output();
    EXPECT_EQ(p.CountSoon("connection cut off: request body not complete within 2000 ms", kEach), kEach);
    EXPECT_EQ(p.Count("POST /submitV2"), 0) << "a cut-off body never reaches its route";
    EXPECT_EQ(p.Stop(), 0);
}

// 500 kept-alive connections that have each made a request and now wait: a fresh client's health
// check and time are answered at once, and every waiting connection still works afterwards.
TEST(Transport, AnIdleFleetOfKeptAliveConnectionsHoldsNobodyUp) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "s.sqlite3", "--workers", "4"});
    constexpr int kFleet = 500;
    std::vector<std::unique_ptr<Conn>> fleet;
    for (int i = 0; i < kFleet; ++i) {
        fleet.push_back(std::make_unique<Conn>(p.port()));
        ASSERT_TRUE(fleet.back()->ok());
        ASSERT_TRUE(fleet.back()->Send(Get("/timestamp")));
    }
    for (auto& c : fleet) {
        auto a = c->Read();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
    }
    for (const char* path : {"/healthz", "/timestamp", "/healthz"}) {
        const Timed t = FreshRequest(p.port(), path);
        EXPECT_EQ(t.status, 200) << path;
    }
    for (auto& c : fleet) ASSERT_TRUE(c->Send(Get("/timestamp")));
    int answered = 0;
    for (auto& c : fleet)
        if (auto a = c->Read(); a && a->status == 200) ++answered;
    EXPECT_EQ(answered, kFleet);
    EXPECT_EQ(p.Stop(), 0) << "stops with the fleet still connected";
}

TEST(Transport, AnIdleConnectionIsClosedAfterTheIdleTimeoutAndAFullServerRefusesMore) {
    testsupport::TempDir dir;
    testsupport::ServerProcess p({"--db", dir / "s.sqlite3", "--idle-timeout", "300", "--max-connections", "3"});
    Conn a(p.port()), b(p.port());
    ASSERT_TRUE(a.Send(Get("/timestamp")));
    ASSERT_TRUE(a.Read());
    const auto t0 = Clock::now();
    EXPECT_TRUE(a.ClosedWithin(10s));
    EXPECT_GE(Clock::now() - t0, 250ms) << "closed before it had been idle for its time-out";
    EXPECT_TRUE(b.ClosedWithin(10s)) << "a connection that never sent anything is idle too";

    // Three are allowed; the fourth is closed as it comes, and the three are answered.
    std::vector<std::unique_ptr<Conn>> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(std::make_unique<Conn>(p.port()));
        ASSERT_TRUE(three.back()->Send(Get("/timestamp")));
        ASSERT_TRUE(three.back()->Read());  // so it is counted before the next one comes
    }
    Conn fourth(p.port());
    fourth.Send(Get("/timestamp"));
    EXPECT_TRUE(fourth.ClosedWithin(10s));
    EXPECT_EQ(fourth.received(), "");
    for (auto& c : three) {
        ASSERT_TRUE(c->Send(Get("/timestamp")));
        auto r = c->Read();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    EXPECT_GE(p.CountSoon("connections refused:", 1), 1) << p.Output();
}

// An in-process server on the real route table plus a route whose store work waits for the test.
class Saturated : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    server::ServerContext ctx;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> blocked{0}, probing{0};
    std::unique_ptr<server::HttpServer> http;
    std::vector<std::string> lines;

    void SetUp() override {
        std::string error;
        ctx.wireKey = "0123456789abcdef";
        ctx.economy = server::Economy::Load(server::ServerOptions::DefaultEconomyPath(), error);
        ASSERT_TRUE(ctx.economy) << error;
        ASSERT_TRUE(ctx.reviews.Open(dir / "reviews.sqlite3", error)) << error;
        ctx.log = [this](const std::string& l) { lines.push_back(l); };  // called under the context's lock
        server::SetLogCollectionDbPath(dir / "logs.sqlite3");
        server::RouteTable routes = server::ServerRoutes(ctx);
        routes.Add("POST", "/held", server::RunOn::Pool, [this](const server::Request&, server::Response& res) {
            ++blocked;
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [this] { return release; });
            res.set_content("done", "text/plain");
        });
        // A store probe that hangs (the health check's part of the store not answering).
        routes.Add("GET", "/held-probe", server::RunOn::Probe, [this](const server::Request&, server::Response& res) {
            ++probing;
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        server::HttpLimits limits;
        limits.workers = 1;
        limits.queue = 1;
        limits.probeTimeout = std::chrono::milliseconds(300);
        http = std::make_unique<server::HttpServer>(std::move(routes), limits, [this](const std::string& l) { ctx.Log(l); });
        ASSERT_TRUE(http->Bind(0, error)) << error;
        http->StartThread();
    }
    void TearDown() override {
        Release();
        if (http) http->Stop();
        server::SetLogCollectionDbPath("");
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        cv.notify_all();
    }
    static std::string Post(const std::string& path, const std::string& body) {
        return "POST " + path + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    std::string ConfigRequest(const std::string& device) const {
        return engine::WireCodec::Encrypt(
                   R"({"gameId":"puzzle","system":"android","packageName":"com.vorelle.picturepuzzle","deviceId":")" +
                       device + R"(","idfa":"ad-7","channel":"Organic"})",
                   ctx.wireKey)
            .value();
    }
    template <typename F>
    static bool Soon(F f) {
        for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(2ms))
            if (f()) return true;
        return false;
    }
};

// One worker held, one request queued: every further request for store work is answered 503 with
// Retry-After at once, while the health check and the time are answered as ever; the held ones are
// answered when the store lets go.
TEST_F(Saturated, AFullStoreQueueAnswers503WithRetryAfterAtOnce) {
    Conn first(http->port()), second(http->port());
    ASSERT_TRUE(first.Send(Post("/held", "1")));
    ASSERT_TRUE(Soon([&] { return blocked == 1; }));
    ASSERT_TRUE(second.Send(Post("/held", "2")));
    ASSERT_TRUE(Soon([&] { return http->QueuedWork() == 1; }));

    for (const std::string path : {"/submitV2", "/mulitConfigV2", "/logstores/sdklog/track", "/held"}) {
        SCOPED_TRACE(path);
        Conn c(http->port());
        // The configuration of a device not noted yet is store work (one that cannot be read is not).
        ASSERT_TRUE(c.Send(Post(path, path == "/mulitConfigV2" ? ConfigRequest("dev-new") : "x")));
        auto a = c.Read();  // while the worker is still held: nothing waited for it
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 503);
        EXPECT_NE(a->head.find("\r\nRetry-After: 1\r\n"), std::string::npos) << a->head;
    }
    for (const char* path : {"/healthz", "/timestamp"}) {
        Conn c(http->port());
        ASSERT_TRUE(c.Send(Get(path)));
        auto a = c.Read();
        ASSERT_TRUE(a) << path;
        EXPECT_EQ(a->status, 200) << path;
    }
    EXPECT_EQ(blocked, 1) << "the queued request waits for the worker";
    Release();
    for (Conn* c : {&first, &second}) {
        auto a = c->Read();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
        EXPECT_EQ(a->body, "done");
    }
    http->Stop();
    int busy = 0;
    for (auto& l : lines)
        if (l.find(" 503 ") != std::string::npos && l.find("busy: store work queue full") != std::string::npos) ++busy;
    EXPECT_EQ(busy, 4);
}

// A device's first configuration request goes to the store pool and writes its note; a repeat
// within the hour is answered on the loop with the same bytes, even while the pool is held and its
// queue full (it does no store work); a device not yet noted still needs the pool.
TEST_F(Saturated, AConfigurationRepeatWithinTheHourIsAnsweredWithoutThePool) {
    auto request = [&](const std::string& device) { return Post("/mulitConfigV2", ConfigRequest(device)); };
    std::string error;
    ASSERT_EQ(ctx.reviews.KnownDevice("dev-a", error), false) << error;
    std::string firstBody;
    {
        Conn c(http->port());
        ASSERT_TRUE(c.Send(request("dev-a")));
        auto a = c.Read();
        ASSERT_TRUE(a);
        ASSERT_EQ(a->status, 200);
        firstBody = a->body;
    }
    EXPECT_EQ(ctx.reviews.KnownDevice("dev-a", error), true) << "the first request writes the note " << error;

    Conn first(http->port()), second(http->port());
    ASSERT_TRUE(first.Send(Post("/held", "1")));
    ASSERT_TRUE(Soon([&] { return blocked == 1; }));
    ASSERT_TRUE(second.Send(Post("/held", "2")));
    ASSERT_TRUE(Soon([&] { return http->QueuedWork() == 1; }));
    {
        Conn c(http->port());
        ASSERT_TRUE(c.Send(request("dev-a")));
        auto a = c.Read();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
        EXPECT_EQ(a->body, firstBody);
    }
    {
        Conn c(http->port());
        ASSERT_TRUE(c.Send(request("dev-b")));
        auto a = c.Read();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 503) << "a device that needs its note waits for the pool";
    }
    EXPECT_EQ(ctx.reviews.KnownDevice("dev-b", error), false) << error;
    Release();
    http->Stop();
    int open = 0;
    for (auto& l : lines)
        if (l.find("POST /mulitConfigV2 200") != std::string::npos && l.find("open for device d***") != std::string::npos) ++open;
    EXPECT_EQ(open, 2) << "both answers log the same remark";
}

// The devices remembered as noted are bounded: beyond the bound they are forgotten and the next
// request of each writes its note again (harmless: a note is idempotent).
TEST(ReviewStoreDevices, TheRememberedDevicesAreBoundedAndForgetAfterAnHour) {
    testsupport::TempDir dir;
    server::ReviewStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir / "reviews.sqlite3", error)) << error;
    store.SetRememberedDevices(3);
    constexpr int64_t t = 1704067200;
    for (const char* d : {"a", "b", "c"}) ASSERT_TRUE(store.NoteDevice(d, t, error)) << error;
    EXPECT_TRUE(store.NotedRecently("a", t + 3599));
    EXPECT_FALSE(store.NotedRecently("a", t + 3600)) << "an hour on, it is written again";
    EXPECT_FALSE(store.NotedRecently("a", t - 1)) << "a clock that went back does not count";
    EXPECT_FALSE(store.NotedRecently("z", t));
    ASSERT_TRUE(store.NoteDevice("c", t + 10, error));  // a known one does not overflow
    EXPECT_EQ(store.RememberedDevices(), 3u);
    ASSERT_TRUE(store.NoteDevice("d", t, error));
    EXPECT_LE(store.RememberedDevices(), 3u);
    EXPECT_TRUE(store.NotedRecently("d", t));
    EXPECT_FALSE(store.NotedRecently("a", t)) << "forgotten beyond the bound";
    for (const char* d : {"a", "b", "c", "d"}) EXPECT_EQ(store.KnownDevice(d, error), true) << d;
}

// A store that does not answer the health probe makes the health check 503 at its deadline, also
// for the checks queued behind the hung probe; store work is not held up by it.
TEST_F(Saturated, AHealthProbeWithoutAnAnswerIs503AtItsDeadline) {
    Conn hung(http->port());
    ASSERT_TRUE(hung.Send(Get("/held-probe")));
    ASSERT_TRUE(Soon([&] { return probing == 1; }));
    for (int i = 0; i < 2; ++i) {
        Conn c(http->port());
        const auto t0 = Clock::now();
        ASSERT_TRUE(c.Send(Get("/healthz")));
        auto a = c.Read();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 503);
        EXPECT_EQ(a->body, "store unreachable\n");
        EXPECT_GE(Clock::now() - t0, 250ms) << "answered before its deadline";
    }
    auto first = hung.Read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 503);
    Conn c(http->port());
    ASSERT_TRUE(c.Send(Post("/mulitConfigV2", "x")));
    auto work = c.Read();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->status, 400) << "store work goes on";
    Release();
    http->Stop();
    int late = 0;
    for (auto& l : lines)
        if (l.find("store unreachable: no answer within 300 ms") != std::string::npos) ++late;
    EXPECT_EQ(late, 3);
}

// Method and path are client text: a percent-encoded line break cannot start a line of its own, and
// terminal escapes, NUL and long paths come out escaped and clipped.
TEST(TransportLog, APathCannotForgeOrBreakAnAccessLine) {
    testsupport::TempDir dir;
    server::ServerContext ctx;
    std::mutex m;
    std::vector<std::string> lines;
    std::string error;
    ctx.wireKey = "0123456789abcdef";
    ctx.economy = server::Economy::Load(server::ServerOptions::DefaultEconomyPath(), error);
    ASSERT_TRUE(ctx.economy) << error;
    ASSERT_TRUE(ctx.reviews.Open(dir / "reviews.sqlite3", error)) << error;
    ctx.log = [&](const std::string& l) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(l);
    };
    auto srv = std::make_unique<server::RedeemServer>(ctx);
    ASSERT_TRUE(srv->Bind(0, error)) << error;
    srv->StartThread();
    struct Case {
        const char* name;
        std::string request;
        std::string logged;  // a part of its line
    };
    const std::string longPath = "/" + std::string(5000, 'a');
    const Case cases[] = {
        {"encoded line break", Get("/timestamp%0aPOST%20/submitV2"), "GET /timestamp\\x0aPOST\\x20/submitV2 404 "},
        {"encoded CR LF and a fake status", Get("/x%0d%0aGET%20/healthz%20200%20"), "GET /x\\x0d\\x0aGET\\x20/healthz"},
        {"terminal escape", Get("/%1b[2J%1b]0;owned%07"), "GET /\\x1b[2J\\x1b]0;owned\\x07 404 "},
        {"NUL", Get("/time%00stamp"), "GET /time\\x00stamp 404 "},
        {"a backslash that looks like an escape", Get("/a\\x0ab"), "GET /a\\\\x0ab 404 "},
        {"5,000-byte path", Get(longPath), "GET /" + std::string(127, 'a') + "... 404 "},
        {"raw escape in the method", "G\x1bT / HTTP/1.1\r\n\r\n", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conn conn(srv->port());
        ASSERT_TRUE(conn.Send(c.request));
        ASSERT_TRUE(conn.Read());
    }
    srv->Stop();
    srv.reset();
    ctx.FlushLog();
    std::string all;
    for (auto& l : lines) all += l + "\n";
    for (const Case& c : cases) EXPECT_NE(all.find(c.logged), std::string::npos) << c.name << " in\n" << all;
    EXPECT_EQ(lines.size(), std::size(cases)) << all;
    for (auto& l : lines) {
        for (char ch : l) {
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(u >= 0x20 && u < 0x7f) << "raw byte " << int(u) << " in " << l;
        }
        EXPECT_LT(l.size(), 400u) << "not clipped";
        EXPECT_NE(l.rfind("POST /submitV2", 0), 0u) << "a forged line: " << l;
        EXPECT_NE(l.rfind("GET /healthz", 0), 0u) << "a forged line: " << l;
    }
}

// What clients on the wire rely on: pipelined requests answered in order, Connection: close and
// HTTP/1.0 honoured, 100-continue, HEAD, a body over the limit refused, an unknown route 404.
TEST(TransportWire, AnswersWhatClientsSendTheWayTheyExpect) {
    testsupport::TempDir dir;
    server::ServerContext ctx;
    std::string error;
    ctx.log = [](const std::string&) {};
    ctx.wireKey = "0123456789abcdef";
    ctx.economy = server::Economy::Load(server::ServerOptions::DefaultEconomyPath(), error);
    ASSERT_TRUE(ctx.economy) << error;
    ASSERT_TRUE(ctx.reviews.Open(dir / "reviews.sqlite3", error)) << error;
    ctx.nowMillis = [] { return int64_t{1704067200123}; };
    server::RedeemServer srv(ctx);
    ASSERT_TRUE(srv.Bind(0, error)) << error;
    srv.StartThread();
    const std::string ts = "{\"timestamp\":1704067200123}";

    {  // two requests in one write, answered in order on the same connection
        Conn c(srv.port());
        ASSERT_TRUE(c.Send(Get("/timestamp") + Get("/healthz")));
        auto a = c.Read(), b = c.Read();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->body, ts);
        EXPECT_EQ(b->body, "ok\n");
        EXPECT_NE(a->head.find("Content-Type: application/json\r\n"), std::string::npos) << a->head;
    }
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string body;  // "*": not compared
        bool closes;
    };
    const Case cases[] = {
        {"Connection: close", Get("/timestamp", "Connection: close\r\n"), 200, ts, true},
        {"HTTP/1.0", "GET /timestamp HTTP/1.0\r\n\r\n", 200, ts, true},
        {"HTTP/1.0 keep-alive", "GET /timestamp HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, ts, false},
        {"HEAD", "HEAD /timestamp HTTP/1.1\r\n\r\n", 200, "", false},
        {"unknown route", Get("/nothing"), 404, "", false},
        {"wrong method", "POST /timestamp HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 404, "", false},
        {"body over 1 MB", "POST /submitV2 HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413, "*", true},
        {"not HTTP", "hello there\r\n\r\n", 400, "*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conn conn(srv.port());
        ASSERT_TRUE(conn.Send(c.request));
        auto a = conn.Read(10s, c.request.rfind("HEAD", 0) == 0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, c.status);
        if (c.body != "*") {
            EXPECT_EQ(a->body, c.body);
        }
        if (c.closes) {
            EXPECT_TRUE(conn.ClosedWithin(5s));
        } else {
            ASSERT_TRUE(conn.Send(Get("/timestamp")));
            auto again = conn.Read();
            ASSERT_TRUE(again) << "kept alive";
            EXPECT_EQ(again->body, ts);
        }
    }
    {  // a client that waits for 100 Continue before its body
        Conn c(srv.port());
        ASSERT_TRUE(c.Send("POST /submitV2 HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n"));
        ASSERT_TRUE(c.ReadUntil([](const std::string& s) { return s.find("\r\n\r\n") != std::string::npos; }, 5s));
        EXPECT_EQ(c.received().rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << c.received();
        ASSERT_TRUE(c.Send("abc"));
        c.ReadUntil([](const std::string& s) { return s.find("400 Bad Request") != std::string::npos; }, 5s);
        EXPECT_NE(c.received().find("cannot decrypt body"), std::string::npos) << c.received();
    }
    srv.Stop();
}

}  // namespace
