// puzzle-server: the reference redeem, time and log-collection service on 127.0.0.1.
#include <csignal>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "LogCollection.h"
#include "RedeemServer.h"
#include "ReviewOperator.h"

#include "platform/net/NetLayer.h"

namespace {

void Usage() {
    std::printf(
        "usage: puzzle-server [--port P] [--db TARGET] [--log-db TARGET] [--economy FILE] [--key-file FILE]\n"
        "                     [--dump-logs [--event NAME]] [--reviews [--approve ID | --reject ID]]\n"
        "  --port P          port on 127.0.0.1 (default 18080; 0 = any free port)\n"
        "  --db TARGET       review store, and the analytics store unless --log-db is given:\n"
        "                    a SQLite file (default server.sqlite3 in the current folder) or a\n"
        "                    PostgreSQL URI postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE\n"
        "  --log-db TARGET   analytics store: a SQLite file, a postgresql:// URI, or ClickHouse's\n"
        "                    HTTP interface clickhouse://HOST[:PORT][/DATABASE] (reviews never go there)\n"
        "  --economy FILE    economy file (default %s)\n"
        "  --key-file FILE   16-byte wire key file (default %s)\n"
        "  --dump-logs       print the stored analytics records (of --log-db, else --db) as JSON lines and exit\n"
        "  --event NAME      with --dump-logs: only records of this event\n"
        "  --reviews         list the stored cash-out requests (--db: SQLite or PostgreSQL) with what\n"
        "                    the analytics store (--log-db, any engine) knows of each device, and exit\n"
        "  --approve ID      with --reviews: mark the open request ID approved\n"
        "  --reject ID       with --reviews: mark the open request ID rejected\n"
        "  --help            this text\n"
        "Routes: POST /mulitConfigV2, POST /submitV2, GET /timestamp, POST /logstores/sdklog/track,\n"
        "GET /healthz (200 when the stores answer, else 503). One log line per request: method, route,\n"
        "status, microseconds. SIGTERM or SIGINT: finishes the requests in flight and exits 0.\n",
        server::ServerOptions::DefaultEconomyPath().c_str(), server::ServerOptions::DefaultKeyFile().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    engine::RegisterNetLayer();  // the one layer the server links
    server::ServerOptions o;
    bool dumpLogs = false;
    std::string event;
    bool reviews = false;
    std::string approveId, rejectId;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "puzzle-server: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--port") {
            std::string v = value("--port");
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "puzzle-server: bad port %s\n", v.c_str());
                return 2;
            }
            o.port = static_cast<int>(p);
        } else if (a == "--db") {
            o.dbPath = value("--db");
        } else if (a == "--log-db") {
            o.logDbPath = value("--log-db");
        } else if (a == "--economy") {
            o.economyPath = value("--economy");
        } else if (a == "--key-file") {
            o.keyFile = value("--key-file");
        } else if (a == "--dump-logs") {
            dumpLogs = true;
        } else if (a == "--event") {
            event = value("--event");
        } else if (a == "--reviews") {
            reviews = true;
        } else if (a == "--approve") {
            approveId = value("--approve");
        } else if (a == "--reject") {
            rejectId = value("--reject");
        } else {
            std::fprintf(stderr, "puzzle-server: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }

    const std::string logTarget = o.logDbPath.empty() ? o.dbPath : o.logDbPath;
    if (dumpLogs) return server::DumpLogs(logTarget, event);
    if ((!approveId.empty() || !rejectId.empty()) && !reviews) {
        std::fprintf(stderr, "puzzle-server: --approve and --reject go with --reviews\n");
        return 2;
    }
    if (reviews) {
        const std::string economy = o.economyPath.empty() ? server::ServerOptions::DefaultEconomyPath() : o.economyPath;
        return server::RunReviews(o.dbPath, logTarget, economy, approveId, rejectId, std::cout, std::cerr);
    }
    server::SetLogCollectionDbPath(logTarget);

    // Signals go to one waiting thread, which stops the server cleanly.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    server::ServerContext ctx;
    std::string error;
    if (!server::RedeemServer::Prepare(o, ctx, error)) {
        std::fprintf(stderr, "puzzle-server: %s\n", error.c_str());
        return 1;
    }
    server::RedeemServer srv(ctx);
    if (!srv.Bind(o.port, error)) {
        std::fprintf(stderr, "puzzle-server: %s\n", error.c_str());
        return 1;
    }
    ctx.FlushLog();
    std::printf("puzzle-server listening on http://127.0.0.1:%d\n", srv.port());
    std::fflush(stdout);

    std::thread waiter([&srv, set] {
        int sig = 0;
        sigwait(&set, &sig);
        srv.http().stop();
    });
    waiter.detach();
    bool ok = srv.Listen();
    ctx.FlushLog();
    std::printf("puzzle-server stopped\n");
    return ok ? 0 : 1;
}
