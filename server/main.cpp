// puzzle-server: the reference redeem, time and log-collection service on 127.0.0.1.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <thread>

#include "LogCollection.h"
#include "RedeemServer.h"
#include "ReviewOperator.h"
#include "console/Console.h"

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
        "                     [--console-port P [--console-bind ADDR] [--console-tls]]\n"
        "                     [--add-operator NAME --role approver|viewer | --remove-operator NAME]\n"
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
        "  --console-port P  serve the operator console on its own port P (0 = any free port); never the\n"
        "                    devices' port. Pages from %s\n"
        "  --console-bind ADDR  the console's address (default 127.0.0.1)\n"
        "  --console-tls     the console is reached over HTTPS through a TLS proxy in front of it: its\n"
        "                    cookies are Secure. Without it, keep the console on loopback or behind such\n"
        "                    a proxy: it speaks plain HTTP\n"
        "  --console-idle-seconds N  a console session unused this long ends (default 1800; 8 h at most)\n"
        "  --add-operator NAME --role approver|viewer  add (or update) a console operator in the review\n"
        "                    store (--db); the password is the first line of standard input, kept as an\n"
        "                    Argon2id hash\n"
        "  --remove-operator NAME  remove a console operator; their sessions end\n"
        "  --help            this text\n"
        "Connections and store work:\n%s"
        "Routes: POST /mulitConfigV2, POST /submitV2, POST /review/status, GET /timestamp,\n"
        "POST /logstores/sdklog/track, "
        "GET /healthz (200 when the stores answer, else 503; never queued behind store work). One log\n"
        "line per request: method, route, status, microseconds. SIGTERM or SIGINT: finishes the requests\n"
        "in flight and exits 0.\n",
        server::ServerOptions::DefaultEconomyPath().c_str(), server::ServerOptions::DefaultKeyFile().c_str(),
        server::console::ConsoleOptions::DefaultFilesDir().c_str(), server::HttpLimitOptionsHelp().c_str());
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
    server::console::ConsoleOptions console;
    std::string addOperator, removeOperator, role;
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
        } else if (a == "--console-port" || a == "--console-idle-seconds") {
            const std::string v = value(a.c_str());
            char* end = nullptr;
            errno = 0;
            const long long n = std::strtoll(v.c_str(), &end, 10);
            const bool port = a == "--console-port";
            if (v.empty() || *end || errno != 0 || n < (port ? 0 : 1) || n > (port ? 65535 : console.maxSeconds)) {
                std::fprintf(stderr, "puzzle-server: bad %s %s\n", a.c_str(), v.c_str());
                return 2;
            }
            if (port) console.port = static_cast<int>(n);
            else console.idleSeconds = n;
        } else if (a == "--console-bind") {
            console.bind = value("--console-bind");
        } else if (a == "--console-tls") {
            console.tls = true;
        } else if (a == "--add-operator") {
            addOperator = value("--add-operator");
        } else if (a == "--remove-operator") {
            removeOperator = value("--remove-operator");
        } else if (a == "--role") {
            role = value("--role");
        } else {
            std::fprintf(stderr, "puzzle-server: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }

    const std::string logTarget = o.logDbPath.empty() ? server::DefaultLogTarget(o.dbPath) : o.logDbPath;
    if (dumpLogs) return server::DumpLogs(logTarget, event);
    if (!addOperator.empty() && !removeOperator.empty()) {
        std::fprintf(stderr, "puzzle-server: --add-operator and --remove-operator exclude each other\n");
        return 2;
    }
    if (!addOperator.empty()) return server::console::AddOperatorCommand(o.dbPath, addOperator, role, std::cin, std::cout, std::cerr);
    if (!removeOperator.empty()) return server::console::RemoveOperatorCommand(o.dbPath, removeOperator, std::cout, std::cerr);
    if (!role.empty()) {
        std::fprintf(stderr, "puzzle-server: --role goes with --add-operator\n");
        return 2;
    }
    if ((!decision.approveId.empty() || !decision.rejectId.empty() || !decision.reopenId.empty()) && !reviews) {
        std::fprintf(stderr, "puzzle-server: --approve, --reject and --reopen go with --reviews\n");
        return 2;
    }
    if (!decision.rejectId.empty()) {
        // The reason is shown on the player's phone: one short line of printable text (the
        // console's rule too).
        if (!server::console::ValidRejectReason(decision.reason)) {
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
    // The console: its own routes, pool and port; it shares the context (and so the stores).
    std::unique_ptr<server::console::Console> consoleApp;
    std::unique_ptr<server::HttpServer> consoleHttp;
    if (console.port >= 0) {
        if (console.port != 0 && console.port == srv.port()) {
            std::fprintf(stderr, "puzzle-server: --console-port must differ from the devices' port\n");
            return 2;
        }
        console.logTarget = logTarget;
        consoleApp = std::make_unique<server::console::Console>(ctx, console);
        if (!consoleApp->Load(error)) {
            std::fprintf(stderr, "puzzle-server: console: %s\n", error.c_str());
            return 1;
        }
        server::HttpLimits consoleLimits;
        consoleLimits.maxConnections = 256;
        consoleLimits.workers = 8;
        consoleLimits.queue = 64;
        consoleLimits.maxBody = 64 * 1024;
        consoleHttp = std::make_unique<server::HttpServer>(consoleApp->Routes(), consoleLimits,
                                                           [&ctx](const std::string& line) { ctx.Log("console " + line); });
        if (!consoleHttp->Bind(console.bind, console.port, error)) {
            std::fprintf(stderr, "puzzle-server: console: %s\n", error.c_str());
            return 1;
        }
        if (!console.tls && console.bind != "127.0.0.1" && console.bind != "::1")
            ctx.Log("console warning: plain HTTP on " + console.bind + ": put a TLS proxy in front and pass --console-tls");
        consoleHttp->StartThread();
    }
    ctx.FlushLog();
    std::printf("puzzle-server listening on http://127.0.0.1:%d\n", srv.port());
    if (consoleHttp) {
        const bool v6 = console.bind.find(':') != std::string::npos;
        std::printf("puzzle-server console on http://%s%s%s:%d\n", v6 ? "[" : "", console.bind.c_str(), v6 ? "]" : "",
                    consoleHttp->port());
    }
    std::fflush(stdout);

    server::HttpServer* consoleServer = consoleHttp.get();
    std::thread waiter([&srv, consoleServer, set] {
        int sig = 0;
        sigwait(&set, &sig);
        if (consoleServer) consoleServer->RequestStop();
        srv.http().RequestStop();
    });
    waiter.detach();
    bool ok = srv.Listen();
    if (consoleHttp) consoleHttp->Stop();
    ctx.FlushLog();
    std::printf("puzzle-server stopped\n");
    return ok ? 0 : 1;
}
