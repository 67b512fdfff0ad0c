#pragma once
// The reference server: redeem configuration and cash-out review, server time, analytics batches and
// the health check (the route table of Routes.h) on the event-loop transport of HttpServer.h.
// Listens on 127.0.0.1 only.
#include <memory>
#include <string>

#include "HttpServer.h"
#include "ServerContext.h"

namespace server {

struct ServerOptions {
    int port = 18080;              // 0: any free port
    std::string dbPath = "server.sqlite3";  // review store target (Store.h)
    std::string logDbPath;         // analytics store target; empty: dbPath
    std::string economyPath;       // default: the shipped economy
    std::string keyFile;           // default: the shipped wire key
    HttpLimits limits;

    static std::string DefaultEconomyPath();
    static std::string DefaultKeyFile();
};

class RedeemServer {
public:
    explicit RedeemServer(ServerContext& ctx, const HttpLimits& limits = {});
    ~RedeemServer();

    // Loads key, economy and database named by `options` into the context.
    static bool Prepare(const ServerOptions& options, ServerContext& ctx, std::string& error);

    // Binds 127.0.0.1:`port` (0 = a free port). False when the port is taken.
    bool Bind(int port, std::string& error) { return http_.Bind(port, error); }
    int port() const { return http_.port(); }
    // Serves until Stop (blocking).
    bool Listen() { return http_.Listen(); }
    // Serves on a thread of its own.
    void StartThread() { http_.StartThread(); }
    // Requests in flight are answered, then the loop ends (waits for it with StartThread).
    void Stop() { http_.Stop(); }

    HttpServer& http() { return http_; }

private:
    ServerContext& ctx_;
    HttpServer http_;
};

}  // namespace server
