#include "RedeemServer.h"

#include <chrono>
#include <cstdio>

#include "Routes.h"
#include "platform/net/NetConfig.h"

#ifndef PUZZLE_SERVER_DEFAULT_ECONOMY
#define PUZZLE_SERVER_DEFAULT_ECONOMY "server/economy.json"
#endif
#ifndef PUZZLE_SERVER_DEFAULT_KEY_FILE
#define PUZZLE_SERVER_DEFAULT_KEY_FILE "assets/StreamingAssets/wire.key"
#endif

namespace server {

namespace {
thread_local std::chrono::steady_clock::time_point t_start;
constexpr size_t kRequestThreads = 64;
constexpr size_t kKeepAliveRequests = 10000;

void AppendNumber(std::string& out, long long v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", v);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
}
}

std::string ServerOptions::DefaultEconomyPath() { return PUZZLE_SERVER_DEFAULT_ECONOMY; }
std::string ServerOptions::DefaultKeyFile() { return PUZZLE_SERVER_DEFAULT_KEY_FILE; }

bool RedeemServer::Prepare(const ServerOptions& o, ServerContext& ctx, std::string& error) {
    std::string keyFile = o.keyFile.empty() ? ServerOptions::DefaultKeyFile() : o.keyFile;
    if (!engine::NetConfig::ReadKeyFile(keyFile, ctx.wireKey, error)) return false;
    std::string eco = o.economyPath.empty() ? ServerOptions::DefaultEconomyPath() : o.economyPath;
    std::vector<std::string> warnings;
    ctx.economy = Economy::Load(eco, error, &warnings);
    for (auto& w : warnings) ctx.Log("economy warning: " + w);
    if (!ctx.economy) return false;
    ctx.dbPath = o.dbPath;
    return ctx.reviews.Open(o.dbPath, error);
}

RedeemServer::RedeemServer(ServerContext& ctx) : ctx_(ctx) {
    http_.set_payload_max_length(1u << 20);
    // Request threads mostly wait on a store (a synced commit, a ClickHouse insert): more of them
    // than cores keep the core busy and let concurrent log batches share one insert.
    http_.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
    // Answers go out as header + body writes; without this, Nagle and delayed ACKs stall each
    // kept-alive request for tens of milliseconds.
    http_.set_tcp_nodelay(true);
    // A device keeps its connection for a session; closing it every few requests (the library's
    // default) made accept, shutdown and close a third of the configuration route's time.
    http_.set_keep_alive_max_count(kKeepAliveRequests);
    http_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_start = std::chrono::steady_clock::now();
        TakeRequestNote();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        NoteRequest("handler failed: " + what);
        res.status = 500;
        res.set_content("internal error", "text/plain");
    });
    // One line per request: what was asked and how it went; never a body, an address or device text
    // (remarks escape and mask what they quote).
    http_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t_start).count();
        const std::string note = TakeRequestNote();
        std::string line;
        line.reserve(req.method.size() + req.path.size() + note.size() + 64);
        line.append(req.method).append(" ").append(req.path).append(" ");
        AppendNumber(line, res.status);
        line.append(" ");
        AppendNumber(line, static_cast<long long>(us));
        line.append("us in=");
        AppendNumber(line, static_cast<long long>(req.body.size()));
        line.append("B out=");
        AppendNumber(line, static_cast<long long>(res.body.size()));
        line.append("B");
        if (!note.empty()) line.append(" | ").append(note);
        ctx_.Log(line);
    });
    http_.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        std::string why;
        bool ok = ctx_.reviews.Ping(why);
        if (ok && ctx_.logHealth) ok = ctx_.logHealth(why);
        if (!ok) NoteRequest("store unreachable: " + why);
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "ok\n" : "store unreachable\n", "text/plain");
    });
    RegisterRedeemRoutes(http_, ctx_);
    RegisterLogCollectionRoutes(http_, ctx_);
}

RedeemServer::~RedeemServer() { Stop(); }

bool RedeemServer::Bind(int port, std::string& error) {
    if (port == 0) {
        port_ = http_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            error = "cannot bind 127.0.0.1 to any port";
            return false;
        }
        return true;
    }
    if (!http_.bind_to_port("127.0.0.1", port)) {
        error = "cannot bind 127.0.0.1:" + std::to_string(port) + " (in use?)";
        return false;
    }
    port_ = port;
    return true;
}

bool RedeemServer::Listen() { return http_.listen_after_bind(); }

void RedeemServer::StartThread() {
    listenEnded_ = false;
    thread_ = std::thread([this] {
        http_.listen_after_bind();
        listenEnded_ = true;
    });
}

void RedeemServer::Stop() {
    // A stop that comes before the thread is listening would be missed and the join would hang.
    while (thread_.joinable() && !http_.is_running() && !listenEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_.stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace server
