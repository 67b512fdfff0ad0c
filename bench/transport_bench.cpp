// The server's transport under many connections (scripts/bench-server --transport runs it):
//   bench_transport_bench idle PORT [IDLE [SLOW [SAMPLES [ROUNDS]]]]
//     opens IDLE kept-alive connections (each makes one request, then waits) and SLOW senders (a
//     header line every 2 s, reopened when the server cuts them off), then times SAMPLES fresh
//     connections asking GET /healthz and as many asking GET /timestamp (one every 5 ms), ROUNDS
//     times; prints p50 and p99 of each round and the median p99 over the rounds.
//   bench_transport_bench config-body KEY
//     prints the encrypted configuration request of one device (for wrk).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cash_screens/CashScreensLayer.h"
#include "platform/net/WireCodec.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SendAll(int fd, const std::string& s) {
    size_t at = 0;
    while (at < s.size()) {
        const ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer (headers and a Content-Length body); its status, 0 on failure.
int ReadAnswer(int fd) {
    std::string in;
    char buf[4096];
    for (;;) {
        const size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            const auto at = in.find("Content-Length: ");
            if (at != std::string::npos && at < end) length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
            if (in.size() >= end + 4 + length) return std::atoi(in.c_str() + 9);
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return 0;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return 0;
        in.append(buf, static_cast<size_t>(n));
    }
}

std::string Get(const char* path) { return std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    return v[i];
}

int Idle(int port, int idle, int slow, int samples, int rounds) {
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);

    std::vector<int> fleet;
    fleet.reserve(static_cast<size_t>(idle));
    for (int i = 0; i < idle; ++i) {
        const int fd = Connect(port);
        if (fd < 0 || !SendAll(fd, Get("/timestamp")) || ReadAnswer(fd) != 200) {
            std::fprintf(stderr, "idle connection %d failed\n", i);
            return 1;
        }
        fleet.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> cut{0};
    std::thread slowThread([&] {
        std::vector<int> fds(static_cast<size_t>(slow), -1);
        int line = 0;
        while (!stop) {
            ++line;
            for (int& fd : fds) {
                if (fd >= 0) {
                    char b;
                    const ssize_t n = recv(fd, &b, 1, MSG_DONTWAIT);
                    const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                    if (closed || !SendAll(fd, "X-Slow-" + std::to_string(line) + ": 1\r\n")) {
                        close(fd);
                        fd = -1;
                        ++cut;
                    }
                }
                if (fd < 0) {
                    fd = Connect(port);
                    if (fd >= 0) SendAll(fd, "GET /timestamp HTTP/1.1\r\n");
                }
            }
            for (int i = 0; i < 20 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int fd : fds)
            if (fd >= 0) close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<double> p99s[2];
    const char* paths[2] = {"/healthz", "/timestamp"};
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            std::vector<double> ms;
            for (int i = 0; i < samples; ++i) {
                const auto t0 = Clock::now();
                const int fd = Connect(port);
                const bool ok = fd >= 0 && SendAll(fd, Get(paths[k])) && ReadAnswer(fd) == 200;
                if (fd >= 0) close(fd);
                if (!ok) ++failures;
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // A fresh client every few milliseconds, so the rounds last long enough for the
                // slow senders to be cut off and come back while they run.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const double p99 = Percentile(ms, 0.99);
            p99s[k].push_back(p99);
            std::printf("round %d: %s fresh connection p50 %.2f ms p99 %.2f ms (%d samples)\n", r + 1, paths[k],
                        Percentile(ms, 0.5), p99, samples);
        }
    }
    // Still there: every idle connection answers once more.
    int alive = 0;
    for (int fd : fleet)
        if (SendAll(fd, Get("/timestamp")) && ReadAnswer(fd) == 200) ++alive;
    stop = true;
    slowThread.join();
    for (int fd : fleet) close(fd);
    std::printf("idle: %d kept-alive connections (%d still answered after), %d slow senders (%ld cut off and reopened)\n",
                idle, alive, slow, cut.load());
    for (int k = 0; k < 2; ++k)
        std::printf("median p99 %s: %.2f ms over %d rounds\n", paths[k], Percentile(p99s[k], 0.5), rounds);
    std::printf("failures: %d\n", failures);
    return failures == 0 && alive == idle ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    cash_screens::RegisterCashScreensLayer();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "config-body" && argc == 3) {
        auto body = engine::WireCodec::Encrypt(
            R"({"gameId":"puzzle","system":"android","packageName":"com.vorelle.picturepuzzle",)"
            R"("deviceId":"bench-device","idfa":"bench-ad","channel":"Organic"})",
            argv[2]);
        if (!body) return 1;
        std::fwrite(body->data(), 1, body->size(), stdout);
        return 0;
    }
    if (mode == "idle" && argc >= 3) {
        auto arg = [&](int i, int d) { return argc > i ? std::atoi(argv[i]) : d; };
        return Idle(std::atoi(argv[2]), arg(3, 10000), arg(4, 200), arg(5, 1000), arg(6, 3));
    }
    std::fprintf(stderr, "usage: %s idle PORT [IDLE [SLOW [SAMPLES [ROUNDS]]]] | config-body KEY\n", argv[0]);
    return 2;
}
