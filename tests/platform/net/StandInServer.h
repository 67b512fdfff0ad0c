/*
 * An acceptor thread hands each connection to a worker, which gathers bytes until the head and the
 * announced body are complete, records the request, calls the handler and sends the reply. A
 * connection carries one request and is then closed. The mutex guards the stop flag, the worker
 * list and the recorded requests, while the two counters are atomic so that tests can poll them.
 * Socket waits last at most 20 ms at a time, which lets each loop notice Stop. Handlers run on the
 * workers, several at once if clients overlap, so state they share needs its own guard.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (free port) for client tests: answers each request with
// what the handler returns, or holds the connection open until the server stops (a server that
// never answers). One thread per connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The threads hold this. The mutex member rules out copying and moving, so the pointer stays valid
// until Stop has joined them.
class StandInServer {
public:
    struct Request {
        std::string method, path, body;
        std::map<std::string, std::string> headers;  // names in lower case
    };
    struct Reply {
        int status = 200;
        std::string body;
        bool hang = false;  // never answer; the connection is closed when the server stops
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit StandInServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket failed");
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname reads back below.
        a.sin_port = 0;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 64) != 0)
            throw std::runtime_error("bind/listen failed");
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, once the socket listens and the port is known. A client may connect as
        // soon as the constructor returns, since the system queues connections until they are
        // accepted.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~StandInServer() { Stop(); }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            // After an explicit Stop the destructor returns here, so the socket is not closed
            // twice.
            if (stopping_) return;
            stopping_ = true;
        }
        cv_.notify_all();
        // The acceptor is joined first, because after that no worker can be added to the list.
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_);
            // The workers are moved out and joined without the lock, since they take it themselves
            // to read the stop flag; joining under it would deadlock.
            workers.swap(workers_);
        }
        for (auto& t : workers) t.join();
        close(fd_);
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requestCount() const { return requests_.load(); }
    // Hung requests whose client closed the connection.
    int hungClosedByClient() const { return hungClosed_.load(); }
    // Returns a copy, so the caller can read it while workers go on adding requests.
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(m_);
        return seen_;
    }

private:
    void AcceptLoop() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_);
                if (stopping_) return;
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard<std::mutex> lock(m_);
            // Finished workers stay in the list until Stop joins them.
            workers_.emplace_back([this, c] { Serve(c); });
        }
    }

    bool Stopping() {
        std::lock_guard<std::mutex> lock(m_);
        return stopping_;
    }

    void Serve(int c) {
        std::string data;
        char buf[65536];
        size_t headEnd = std::string::npos;
        Request req;
        size_t need = 0;
        while (!Stopping()) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            if (headEnd == std::string::npos) {
                // TCP may split the data anywhere, even inside the blank line, so the whole buffer
                // is searched, not just the newest part.
                headEnd = data.find("\r\n\r\n");
                if (headEnd == std::string::npos) continue;
                ParseHead(data.substr(0, headEnd), req);
                auto it = req.headers.find("content-length");
                // Without a content-length the body counts as empty and the request is answered
                // right after its head.
                need = it == req.headers.end() ? 0 : std::stoul(it->second);
            }
            // The 4 is the length of the blank-line mark. With a head of 100 bytes and a body of
            // 7, the answer waits for 111 bytes.
            if (data.size() - headEnd - 4 >= need) {
                req.body = data.substr(headEnd + 4, need);
                Answer(c, req);
                break;
            }
        }
        close(c);
    }

    static void ParseHead(const std::string& head, Request& req) {
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        size_t s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
        req.method = first.substr(0, s1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from
        // position 4.
        req.path = first.substr(s1 + 1, s2 - s1 - 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            // The head is passed without its final line end, so the last header runs to the end of
            // the string.
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                // Header names ignore case, so lower case gives tests one spelling to look up. The
                // cast matters because tolower is undefined for negative char values.
                for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                req.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = e + 2;
        }
    }

    void Answer(int c, const Request& req) {
        // Counted before the handler runs, so a request that is never answered counts too. It is
        // recorded just after, so requests() may lag behind the count for a moment.
        ++requests_;
        {
            std::lock_guard<std::mutex> lock(m_);
            seen_.push_back(req);
        }
        Reply r = handler_ ? handler_(req) : Reply{};
        if (r.hang) {
            // Held open until the server stops, or until the client closes it (counted).
            char b[256];
            while (!Stopping()) {
                pollfd p{c, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                // Zero means that the client closed the connection, and an error is counted the
                // same way. Further bytes from the client are read and dropped.
                if (recv(c, b, sizeof b, 0) <= 0) {
                    ++hungClosed_;
                    return;
                }
            }
            // Ended by Stop and not by the client, so it is not counted; Serve closes the
            // connection.
            return;
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                          std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
        size_t sent = 0;
        // A large body goes out in many partial sends. Polling with a non-blocking send keeps a
        // client that has stopped reading from holding the worker past Stop.
        while (sent < out.size() && !Stopping()) {
            pollfd p{c, POLLOUT, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP)) break;
            // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
            // SIGPIPE, which ends the test process by default.
            ssize_t n = send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) break;  // the client gave up (a body it would not take)
            sent += static_cast<size_t>(n);
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    // Mutable because requests() is const and still has to lock it.
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::vector<Request> seen_;
    std::atomic<int> requests_{0};
    std::atomic<int> hungClosed_{0};
};

}  // namespace testsupport
