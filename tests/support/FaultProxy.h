#pragma once
// An HTTP proxy on a free port of 127.0.0.1 in front of the reference server that breaks the
// answers of one route on purpose. Requests arrive as /<service><path> (the game is given one
// base address per service, e.g. --time-url http://127.0.0.1:P/t); the service prefix is stripped
// before forwarding. Requests whose "/<service><path>" starts with the chosen target get the
// fault; every other request is forwarded untouched. One thread per connection, all joined when
// the proxy is destroyed (a held connection is released then).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

enum class Fault {
    None,
    Down,          // the connection is reset with no answer, as by a server that went away
    Http500,
    Slow,          // no answer at all until the proxy ends (longer than any time-out)
    WrongKey,      // the real answer, encrypted with another key
    GarbageBase64,
    WrongShape,    // valid JSON (encrypted as the route expects) of the wrong shape
    DeepJson,
    HugeBody,      // 10 MB
    ResetMidBody,  // headers promise more than comes, then a reset
    Late,          // the real answer, after a pause shorter than the time-outs (`late`)
};

class FaultProxy {
public:
    // `asRouteExpects(plain)`: a body as the route carries it (encrypted on the redeem routes);
    // `withWrongKey(body)`: the real answer encrypted with a key the game does not have.
    struct Codec {
        std::function<std::string(const std::string& plainAnswer)> asRouteExpects;
        std::function<std::string(const std::string& upstreamBody)> withWrongKey;
    };

    FaultProxy(int upstreamPort, std::string target, Fault fault, Codec codec = {},
               std::chrono::milliseconds late = std::chrono::seconds(2))
        : upstream_(upstreamPort), target_(std::move(target)), fault_(fault), codec_(std::move(codec)), late_(late) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) throw std::runtime_error("socket failed");
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 64) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("proxy cannot listen");
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~FaultProxy() {
        stop_ = true;
        acceptor_.join();
        close(listen_);
        std::lock_guard<std::mutex> lock(m_);
        for (auto& t : workers_) t.join();
    }

    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string url(const std::string& service) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + service;
    }
    int hits() const { return hits_; }  // requests that met the fault
    // The body of the HTTP 500 answer: server text a client never writes into its log.
    static constexpr const char* kErrorBody = "proxy error page: do not log me";

private:
    void Accept() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard<std::mutex> lock(m_);
            workers_.emplace_back([this, c] {
                Serve(c);
                close(c);
            });
        }
    }

    // Reads until `enough()` holds; false when the peer ends first or the proxy stops.
    bool ReadUntil(int fd, std::string& buf, const std::function<bool()>& enough) {
        char chunk[65536];
        while (!enough()) {
            if (stop_) return false;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            buf.append(chunk, static_cast<size_t>(n));
        }
        return true;
    }

    static bool WriteAll(int fd, const std::string& data) {
        size_t at = 0;
        while (at < data.size()) {
            const ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }

    static void Reset(int fd) {
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }

    static std::string Answer(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
               "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

    static size_t ContentLength(const std::string& head) {
        std::string lower;
        for (char ch : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
    }

    void Serve(int c) {
        std::string req;
        if (!ReadUntil(c, req, [&] { return req.find("\r\n\r\n") != std::string::npos; })) return;
        const size_t headEnd = req.find("\r\n\r\n") + 4;
        const size_t want = headEnd + ContentLength(req.substr(0, headEnd));
        if (!ReadUntil(c, req, [&] { return req.size() >= want; })) return;

        // "POST /r/submitV2 HTTP/1.1": the service and the path behind it.
        const size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
        const std::string fullPath = req.substr(sp1 + 1, sp2 - sp1 - 1);
        const size_t second = fullPath.find('/', 1);
        const std::string path = second == std::string::npos ? "/" : fullPath.substr(second);
        const bool hit = fault_ != Fault::None && fullPath.rfind(target_, 0) == 0;
        if (hit) ++hits_;

        if (hit && fault_ == Fault::Down) return Reset(c);
        if (hit && fault_ == Fault::Slow) {
            std::string ignored;
            ReadUntil(c, ignored, [] { return false; });
            return;
        }
        if (hit && fault_ == Fault::Http500) {
            WriteAll(c, Answer(500, kErrorBody));
            return;
        }
        if (hit && fault_ == Fault::GarbageBase64) {
            WriteAll(c, Answer(200, "%%%not*base64!!"));
            return;
        }
        if (hit && fault_ == Fault::WrongShape) {
            WriteAll(c, Answer(200, codec_.asRouteExpects(
                                        R"({"isSuccess":"yes","code":"0","msg":[1],"data":"surprise","timestamp":"soon"})")));
            return;
        }
        if (hit && fault_ == Fault::DeepJson) {
            WriteAll(c, Answer(200, codec_.asRouteExpects(std::string(100000, '[') + std::string(100000, ']'))));
            return;
        }
        if (hit && fault_ == Fault::HugeBody) {
            WriteAll(c, Answer(200, std::string(10u * 1024u * 1024u, 'A')));
            return;
        }
        if (hit && fault_ == Fault::ResetMidBody) {
            WriteAll(c, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4000\r\n\r\n" +
                            std::string(300, 'A'));
            return Reset(c);
        }

        if (hit && fault_ == Fault::Late) {
            const auto until = std::chrono::steady_clock::now() + late_;
            while (!stop_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        // Forward, one request per upstream connection.
        std::string head = req.substr(0, headEnd), body = req.substr(headEnd);
        head.replace(sp1 + 1, fullPath.size(), path);
        const int u = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(upstream_));
        if (u < 0 || connect(u, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            if (u >= 0) close(u);
            return Reset(c);
        }
        // Ask the server to close after its answer, so the answer ends where the stream ends.
        std::string forwarded;
        for (size_t from = 0; from < head.size();) {
            const size_t to = head.find("\r\n", from);
            std::string line = head.substr(from, to - from);
            from = to + 2;
            std::string lower;
            for (char ch : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (lower.rfind("connection:", 0) == 0 || line.empty()) continue;
            forwarded += line + "\r\n";
        }
        forwarded += "Connection: close\r\n\r\n" + body;
        std::string answer;
        if (WriteAll(u, forwarded)) ReadUntil(u, answer, [] { return false; });
        close(u);
        if (hit && fault_ == Fault::WrongKey) {
            const size_t end = answer.find("\r\n\r\n");
            const int status = answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 502;
            answer = Answer(status, codec_.withWrongKey(end == std::string::npos ? "" : answer.substr(end + 4)));
        }
        WriteAll(c, answer);
    }

    int upstream_;
    std::string target_;
    Fault fault_;
    Codec codec_;
    std::chrono::milliseconds late_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> hits_{0};
    std::thread acceptor_;
    std::mutex m_;
    std::list<std::thread> workers_;
};

}  // namespace testsupport
