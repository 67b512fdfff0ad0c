// puzzle-server: the reference redeem, time and log-collection service on 127.0.0.1.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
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

// Every kept-alive phone is a descriptor: the soft limit (often 1024) goes up to the hard one.
rlim_t RaiseDescriptorLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit want = lim;
        want.rlim_cur = lim.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &want) == 0) lim = want;
    }
    return lim.rlim_cur;
}

void Usage() {
    std::printf(
        "usage: puzzle-server [--port P] [--db TARGET] [--log-db TARGET] [--economy FILE] [--key-file FILE]\n"
        "                     [--log-rate N] [--log-retention-days D] [--log-max-mb M]\n"
        "                     [--dump-logs [--event NAME]]\n"
        "                     [--reviews [--limit N] [--page P] [--state S] [--marked] | --approve ID |\n"
        "                      --reject ID --reason TEXT [--forfeit] | --reopen ID] [--operator NAME]\n"
        "  --port P          port on 127.0.0.1 (default 18080; 0 = any free port)\n"
        "  --db TARGET       review store: a SQLite file (default server.sqlite3 in the current folder)\n"
        "                    or a PostgreSQL URI postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE\n"
        "  --log-db TARGET   analytics store: a SQLite file, a postgresql:// URI, or ClickHouse's\n"
        "                    HTTP interface clickhouse://HOST[:PORT][/DATABASE] (reviews never go there);\n"
        "                    default: a file of its own beside a SQLite --db (NAME.logs.sqlite3), the\n"
        "                    same database for a PostgreSQL --db\n"
        "  --log-rate N      analytics records a device may send a minute (default 6000; 0: no limit);\n"
        "                    beyond it the route answers 429 with Retry-After\n"
        "  --log-retention-days D  analytics records older than D days are dropped (default 30; 0: kept)\n"
        "  --log-max-mb M    size budget of the analytics store: the oldest records go beyond it\n"
        "                    (default 2048; 0: none); both are enforced every minute\n"
        "  --economy FILE    economy file (default %s)\n"
        "  --key-file FILE   16-byte wire key file (default %s)\n"
        "  --dump-logs       print the stored analytics records (of the analytics store) as JSON lines and exit\n"
        "  --event NAME      with --dump-logs: only records of this event\n"
        "  --reviews         list the stored cash-out requests (--db: SQLite or PostgreSQL) with what\n"
        "                    the analytics store (--log-db, any engine) knows of each device, and exit\n"
        "  --limit N         with --reviews: requests a page (default 100), oldest first\n"
        "  --page P          with --reviews: which page (default 1)\n"
        "  --state S         with --reviews: only requests that are open, approved or rejected\n"
        "  --marked          with --reviews: only requests stored with a mark\n"
        "  --approve ID      with --reviews: mark the open request ID approved\n"
        "  --reject ID       with --reviews: mark the open request ID rejected; --reason TEXT (required)\n"
        "                    is what the device is told; the amount goes back to its balance unless\n"
        "                    --forfeit is given\n"
        "  --reopen ID       with --reviews: undo the decision on ID while its device has not received it\n"
        "  --operator NAME   who decides (default: the OS user); kept with the decision\n"
        "  --help            this text\n"
        "Connections and store work:\n%s"
        "Routes: POST /mulitConfigV2, POST /submitV2, POST /review/status, GET /timestamp,\n"
        "POST /logstores/sdklog/track, "
        "GET /healthz (200 when the stores answer, else 503; never queued behind store work). One log\n"
        "line per request: method, route, status, microseconds. SIGTERM or SIGINT: finishes the requests\n"
        "in flight and exits 0.\n",
        server::ServerOptions::DefaultEconomyPath().c_str(), server::ServerOptions::DefaultKeyFile().c_str(),
        server::HttpLimitOptionsHelp().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    engine::RegisterNetLayer();  // the one layer the server links
    server::ServerOptions o;
    bool dumpLogs = false;
    std::string event;
    bool reviews = false;
    server::ReviewDecisionOptions decision;
    server::ReviewListing listing;
    server::LogPolicy logPolicy;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string bad;
        if (const int taken = server::ParseHttpLimitOption(argc, argv, i, o.limits, bad); taken != 0) {
            if (taken > 0) continue;
            std::fprintf(stderr, "puzzle-server: %s\n", bad.c_str());
            return 2;
        }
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
        } else if (a == "--log-rate" || a == "--log-retention-days" || a == "--log-max-mb" || a == "--limit" ||
                   a == "--page") {
            const std::string v = value(a.c_str());
            char* end = nullptr;
            errno = 0;
            const long long n = std::strtoll(v.c_str(), &end, 10);
            const bool positive = a == "--limit" || a == "--page";
            if (v.empty() || *end || errno != 0 || n < (positive ? 1 : 0) || n > (int64_t{1} << 40)) {
                std::fprintf(stderr, "puzzle-server: bad %s %s\n", a.c_str(), v.c_str());
                return 2;
            }
            if (a == "--log-rate") logPolicy.recordsPerMinute = n;
            else if (a == "--log-retention-days") logPolicy.retentionDays = n;
            else if (a == "--log-max-mb") logPolicy.maxBytes = n * 1024 * 1024;
            else if (a == "--limit") listing.limit = n;
            else listing.page = n;
        } else if (a == "--state") {
            listing.state = value("--state");
            if (listing.state != "open" && listing.state != "approved" && listing.state != "rejected") {
                std::fprintf(stderr, "puzzle-server: --state is open, approved or rejected\n");
                return 2;
            }
        } else if (a == "--marked") {
            listing.mark = server::MarkFilter::Marked;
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
            decision.approveId = value("--approve");
        } else if (a == "--reject") {
            decision.rejectId = value("--reject");
        } else if (a == "--reopen") {
            decision.reopenId = value("--reopen");
        } else if (a == "--reason") {
            decision.reason = value("--reason");
        } else if (a == "--forfeit") {
            decision.forfeit = true;
        } else if (a == "--operator") {
            decision.operatorName = value("--operator");
        } else {
            std::fprintf(stderr, "puzzle-server: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }

    const std::string logTarget = o.logDbPath.empty() ? server::DefaultLogTarget(o.dbPath) : o.logDbPath;
    if (dumpLogs) return server::DumpLogs(logTarget, event);
    if ((!decision.approveId.empty() || !decision.rejectId.empty() || !decision.reopenId.empty()) && !reviews) {
        std::fprintf(stderr, "puzzle-server: --approve, --reject and --reopen go with --reviews\n");
        return 2;
    }
    if (!decision.rejectId.empty()) {
        // The reason is shown on the player's phone: one short line of printable text.
        bool printable = !decision.reason.empty() && decision.reason.size() <= 200;
        for (char ch : decision.reason) {
            const auto c = static_cast<unsigned char>(ch);
            printable = printable && c >= 0x20 && c != 0x7f;
        }
        if (!printable) {
            std::fprintf(stderr, "puzzle-server: --reject needs --reason TEXT (1 to 200 bytes, one line)\n");
            return 2;
        }
    }
    if (reviews) {
        const std::string economy = o.economyPath.empty() ? server::ServerOptions::DefaultEconomyPath() : o.economyPath;
        return server::RunReviews(o.dbPath, logTarget, economy, decision, listing, std::cout, std::cerr);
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
    ctx.logPolicy = logPolicy;
    if (o.logDbPath.empty())
        if (const std::string notice = server::OldAnalyticsNotice(o.dbPath); !notice.empty()) ctx.Log(notice);
    std::string error;
    if (!server::RedeemServer::Prepare(o, ctx, error)) {
        std::fprintf(stderr, "puzzle-server: %s\n", error.c_str());
        return 1;
    }
    // Descriptors beyond the connections: stores, log files, the listening socket.
    constexpr rlim_t kReserve = 64;
    const rlim_t fds = RaiseDescriptorLimit();
    if (fds > kReserve && o.limits.maxConnections > fds - kReserve) {
        ctx.Log("--max-connections " + std::to_string(o.limits.maxConnections) + " lowered to " +
                std::to_string(fds - kReserve) + ": the process may open " + std::to_string(fds) + " descriptors");
        o.limits.maxConnections = static_cast<size_t>(fds - kReserve);
    }
    server::RedeemServer srv(ctx, o.limits);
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
        srv.http().RequestStop();
    });
    waiter.detach();
    bool ok = srv.Listen();
    ctx.FlushLog();
    std::printf("puzzle-server stopped\n");
    return ok ? 0 : 1;
}
