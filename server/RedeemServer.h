#pragma once
// The reference server: redeem configuration and cash-out review, server time, and whatever the
// other route files register (Routes.h). Listens on 127.0.0.1 only.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "ServerContext.h"

namespace server {

struct ServerOptions {
    int port = 18080;              // 0: any free port
    std::string dbPath = "server.sqlite3";  // review store target (Store.h)
    std::string logDbPath;         // analytics store target; empty: dbPath
    std::string economyPath;       // default: the shipped economy
    std::string keyFile;           // default: the shipped wire key

    static std::string DefaultEconomyPath();
    static std::string DefaultKeyFile();
};

class RedeemServer {
public:
    explicit RedeemServer(ServerContext& ctx);
    ~RedeemServer();

    // Loads key, economy and database named by `options` into the context.
    static bool Prepare(const ServerOptions& options, ServerContext& ctx, std::string& error);

    // Binds 127.0.0.1:`port` (0 = a free port). False when the port is taken.
    bool Bind(int port, std::string& error);
    int port() const { return port_; }
    // Serves until Stop (blocking).
    bool Listen();
    // Serves on a thread of its own.
    void StartThread();
    void Stop();

    httplib::Server& http() { return http_; }

private:
    ServerContext& ctx_;
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
};

}  // namespace server
