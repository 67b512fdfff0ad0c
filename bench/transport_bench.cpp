// The server's transport under many connections (scripts/bench-server --transport runs it):
//   bench_transport_bench idle PORT [IDLE [SLOW [SAMPLES [ROUNDS]]]]
//     opens IDLE kept-alive connections (each makes one request, then waits) and SLOW senders (a
//     header line every 2 s, reopened when the server cuts them off), then times SAMPLES fresh
//     connections asking GET /healthz and as many asking GET /timestamp (one every 5 ms), ROUNDS
//     times; prints p50 and p99 of each round and the median p99 over the rounds.
//   bench_transport_bench config-body KEY
//     prints the encrypted configuration request of one device (for wrk).
//   bench_transport_bench submit PORT KEY [CONNECTIONS [SECONDS]]
//     CONNECTIONS clients (64), each on its own kept-alive connection, send valid encrypted
//     cash-out submissions of distinct devices and submission ids for SECONDS (5), one at a time;
//     prints the accepted rate and the latencies. Every answer must be an accepted review.
//   bench_transport_bench fsync DIR [SECONDS]
//     the disk's single-fsync rate in DIR: 4 KiB written and fdatasync'd, one after the other, in a
//     1 MiB file allocated beforehand.
#include <arpa/inet.h>
#include <fcntl.h>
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
#include <mutex>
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
int ReadAnswer(int fd, std::string* body = nullptr) {
    std::string in;
    char buf[4096];
    for (;;) {
        const size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            const auto at = in.find("Content-Length: ");
            if (at != std::string::npos && at < end) length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
            if (in.size() >= end + 4 + length) {
                if (body) *body = in.substr(end + 4, length);
                return std::atoi(in.c_str() + 9);
            }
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

// A cash-out the default economy accepts (the whole balance of 100 coins), of its own device and
// submission id.
std::string SubmissionBody(const std::string& id, const std::string& key) {
    const std::string plain =
        R"({"gameId":"puzzle","packageName":"com.vorelle.picturepuzzle","system":"android","deviceId":"dev-)" + id +
        R"(","idfa":"ad-)" + id + R"(","submissionId":"sub-)" + id +
        R"(","cashInfo":{"amount":100,"paypalAccount":"player@example.com","email":"player@example.com",)"
        R"("itemName":"AllAmount","itemValue":100,"itemCurrency":"coin"},)"
        R"("achievement":{"KOV_open_times":"3","KOV_cash_amount_coin":"100","KOV_active_day":"3","KOV_cp_level":"20"}})";
    return engine::WireCodec::Encrypt(plain, key).value_or("");
}

int Submit(int port, const std::string& key, int connections, int seconds) {
    // Distinct ids in every run, so a second run on the same store is not all repeats.
    const std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    std::atomic<bool> stop{false};
    std::atomic<long> accepted{0}, failed{0};
    std::mutex m;
    std::vector<double> ms;
    std::string firstFailure;
    std::vector<std::thread> clients;
    const auto t0 = Clock::now();
    for (int c = 0; c < connections; ++c) {
        clients.emplace_back([&, c] {
            std::vector<double> mine;
            int fd = Connect(port);
            for (long n = 0; !stop && fd >= 0; ++n) {
                const std::string body = SubmissionBody(run + "-" + std::to_string(c) + "-" + std::to_string(n), key);
                const std::string req = "POST /submitV2 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                const auto s0 = Clock::now();
                std::string answer;
                const int status = SendAll(fd, req) ? ReadAnswer(fd, &answer) : 0;
                const auto plain = status == 200 ? engine::WireCodec::Decrypt(answer, key) : std::nullopt;
                if (!plain || plain->find(R"("isSuccess":true)") == std::string::npos) {
                    ++failed;
                    std::lock_guard<std::mutex> lock(m);
                    if (firstFailure.empty())
                        firstFailure = "status " + std::to_string(status) + ": " + plain.value_or(answer).substr(0, 200);
                    if (status == 0) break;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
                ++accepted;
            }
            if (fd >= 0) close(fd);
            std::lock_guard<std::mutex> lock(m);
            ms.insert(ms.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : clients) t.join();
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("submissions: %ld accepted in %.2f s = %.0f/s over %d connections, p50 %.2f ms p99 %.2f ms, %ld failed\n",
                accepted.load(), took, static_cast<double>(accepted.load()) / took, connections, Percentile(ms, 0.5),
                Percentile(ms, 0.99), failed.load());
    if (!firstFailure.empty()) std::printf("first failure: %s\n", firstFailure.c_str());
    return failed == 0 && accepted > 0 ? 0 : 1;
}

int Fsync(const std::string& dir, int seconds) {
    const std::string path = dir + "/fsync-probe";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        return 1;
    }
    const std::string block(4096, 'x');
    // A ring written and synced once before the clock starts: the timed syncs then carry data
    // only, never the file's growth (the quickest sync the disk offers, as a reused log gets).
    constexpr off_t kRing = 1 << 20;
    for (off_t at = 0; at < kRing; at += 4096)
        if (pwrite(fd, block.data(), block.size(), at) != static_cast<ssize_t>(block.size())) {
            std::perror("fsync probe");
            close(fd);
            return 1;
        }
    fsync(fd);
    long syncs = 0;
    off_t at = 0;
    const auto t0 = Clock::now();
    const auto until = t0 + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        if (pwrite(fd, block.data(), block.size(), at) != static_cast<ssize_t>(block.size()) || fdatasync(fd) != 0) {
            std::perror("fsync probe");
            close(fd);
            return 1;
        }
        ++syncs;
        at = (at + 4096) % kRing;
    }
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    close(fd);
    unlink(path.c_str());
    std::printf("fsync: %ld in %.2f s = %.0f/s (4 KiB write + fdatasync in an allocated 1 MiB file, one at a time)\n", syncs, took,
                static_cast<double>(syncs) / took);
    return 0;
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
    if (mode == "submit" && argc >= 4) {
        auto arg = [&](int i, int d) { return argc > i ? std::atoi(argv[i]) : d; };
        return Submit(std::atoi(argv[2]), argv[3], arg(4, 64), arg(5, 5));
    }
    if (mode == "fsync" && argc >= 3) return Fsync(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
    std::fprintf(stderr,
                 "usage: %s idle PORT [IDLE [SLOW [SAMPLES [ROUNDS]]]] | config-body KEY |"
                 " submit PORT KEY [CONNECTIONS [SECONDS]] | fsync DIR [SECONDS]\n",
                 argv[0]);
    return 2;
}
