#pragma once
// The server's HTTP transport: one event loop owns every connection (kept-alive ones cost a socket
// and a few hundred bytes while they wait), route handlers run where their route says (RunOn), and
// each connection has deadlines, so no client holds anything for longer than they allow:
//   idle     waiting for the first byte of a request (also for an answer to be taken)
//   header   from that byte to the end of the request's headers
//   body     from there to the end of its body
// Store work runs on a bounded pool; when its queue is full the request is answered 503 with
// Retry-After at once. Listens on 127.0.0.1 unless told another address.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "HttpMessage.h"

namespace server {

struct HttpLimits {
    size_t maxConnections = 16384;  // more are closed as they come
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{30000};
    size_t workers = 64;      // store pool threads (they mostly wait on a commit or an insert)
    size_t queue = 1024;      // store work waiting for a worker; beyond it: 503
    size_t maxBody = 1u << 20;  // larger bodies: 413
    std::chrono::milliseconds probeTimeout{2000};  // a health probe slower than this: 503
    int retryAfterSeconds = 1;  // in the 503 of a full queue
};

class HttpServer {
public:
    using LogLine = std::function<void(const std::string&)>;

    // `log` receives one line per request (method, path, status, time, sizes, the handler's
    // remarks) and one per connection cut off; called on the loop thread.
    HttpServer(RouteTable routes, HttpLimits limits, LogLine log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:`port` (0 = a free port). False when the port is taken.
    bool Bind(int port, std::string& error);
    // Binds `address` (an IPv4 or IPv6 literal) instead: the operator console may listen elsewhere.
    bool Bind(const std::string& address, int port, std::string& error);
    int port() const;
    // Serves until Stop (blocking): requests in flight are answered, then it returns.
    bool Listen();
    // Serves on a thread of its own.
    void StartThread();
    // Asks the loop to stop and returns at once (any thread, e.g. a signal waiter).
    void RequestStop();
    // Stops and waits for the loop thread of StartThread, if any.
    void Stop();

    const HttpLimits& limits() const;
    // Connections open now, and store work waiting for a worker (for tests and figures).
    size_t OpenConnections() const;
    size_t QueuedWork() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The limits' command-line options, shared by the server's --help and its parser.
//   --max-connections N --idle-timeout MS --header-timeout MS --body-timeout MS --workers N --queue N
// Returns 1 when `args[i]` was such an option and consumed its value (i advanced), 0 when it is not
// one of them, -1 with `error` on a bad value.
int ParseHttpLimitOption(int argc, char** argv, int& i, HttpLimits& limits, std::string& error);
std::string HttpLimitOptionsHelp();

}  // namespace server
