// puzzle-fleet: plays N phones against a reference server and prints rate, p50/p99 per route and
// errors. Exit status 0 when no request failed, 1 when some did, 2 on a bad command line.
//   build/bin/puzzle-fleet --url http://127.0.0.1:18080 --devices 1000 --seconds 10
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Fleet.h"
#include "platform/net/NetConfig.h"

namespace {

const char* kUsage =
    "usage: puzzle-fleet --url http://HOST:PORT [options]\n"
    "  --devices N          devices in the fleet (1000)\n"
    "  --seconds S          sessions start during S seconds (10)\n"
    "  --rate R             sessions started a second (devices / seconds: each device one session)\n"
    "  --session-seconds L  a session's requests spread over L seconds (5)\n"
    "  --log-batches B      log batches a session (4)\n"
    "  --batch-records K    records a log batch (80)\n"
    "  --cashout-every C    one session in C ends in a cash-out, at most one a device (30; 0 for none)\n"
    "  --threads T          client threads (4)\n"
    "  --timeout-ms MS      per request (5000)\n"
    "  --key-file FILE      the wire key (" PUZZLE_FLEET_DEFAULT_KEY_FILE ")\n"
    "A session: configuration and time at its start and again half-way, its log batches spread\n"
    "evenly, the cash-out (when it has one) at its end; each session on its own kept-alive connection.\n";

bool Number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    fleet::Options o;
    std::string url, keyFile = PUZZLE_FLEET_DEFAULT_KEY_FILE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << "puzzle-fleet: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string v = argv[++i];
        double n = 0;
        auto number = [&](auto& into) {
            if (!Number(v, n)) return false;
            into = static_cast<std::remove_reference_t<decltype(into)>>(n);
            return true;
        };
        bool ok = true;
        if (a == "--url") url = v;
        else if (a == "--key-file") keyFile = v;
        else if (a == "--devices") ok = number(o.devices);
        else if (a == "--seconds") ok = number(o.seconds);
        else if (a == "--rate") ok = number(o.rate);
        else if (a == "--session-seconds") ok = number(o.sessionSeconds);
        else if (a == "--log-batches") ok = number(o.logBatches);
        else if (a == "--batch-records") ok = number(o.batchRecords);
        else if (a == "--cashout-every") ok = number(o.cashoutEvery);
        else if (a == "--threads") ok = number(o.threads);
        else if (a == "--timeout-ms") ok = number(o.timeoutMs);
        else {
            std::cerr << "puzzle-fleet: unknown option " << a << "\n" << kUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "puzzle-fleet: " << a << " needs a number, got \"" << v << "\"\n";
            return 2;
        }
    }
    // http://HOST:PORT[/]: the fleet speaks plain HTTP to one address (a balancer or a server).
    const std::string scheme = "http://";
    std::string rest = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : "";
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t colon = rest.rfind(':');
    double port = 0;
    if (colon == std::string::npos || colon == 0 || !Number(rest.substr(colon + 1), port) || port < 1 || port > 65535) {
        std::cerr << "puzzle-fleet: --url needs http://HOST:PORT, got \"" << url << "\"\n";
        return 2;
    }
    o.host = rest.substr(0, colon);
    o.port = static_cast<int>(port);
    std::string why;
    if (!engine::NetConfig::ReadKeyFile(keyFile, o.key, why)) {
        std::cerr << "puzzle-fleet: " << why << "\n";
        return 2;
    }
    // Every session holds a connection: take every descriptor the system allows.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    fleet::Report report = fleet::Run(o, why);
    if (!why.empty()) {
        std::cerr << "puzzle-fleet: " << why << "\n";
        return 2;
    }
    std::cout << fleet::Format(report, o) << std::flush;
    return report.Errors() == 0 ? 0 : 1;
}
