#pragma once
// A fleet of simulated phones against the reference server: each device plays sessions with the
// daily mix (configuration and time at the start and once more half-way, log batches spread over
// the session, now and then a cash-out at its end), each session on its own kept-alive connection,
// sessions started at a fixed rate whatever the answers take (an open loop, as real phones are).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fleet {

enum Route { kConfig = 0, kTime, kLog, kSubmit, kRouteCount };
const char* RouteName(int route);

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string key;               // the wire key (16 bytes)
    int devices = 1000;
    double seconds = 10;           // sessions start during this long
    double rate = 0;               // sessions started a second; 0: devices / seconds
    double sessionSeconds = 5;     // a session's requests spread over this long
    int logBatches = 4;            // log batches a session
    int batchRecords = 80;         // records a batch
    int cashoutEvery = 30;         // one session in this many ends in a cash-out (0: none)
    int threads = 4;
    int timeoutMs = 5000;          // per request
};

struct RouteReport {
    uint64_t requests = 0;  // answered or failed
    uint64_t errors = 0;
    std::vector<float> latencyMs;  // sorted, one per answered request
    double Percentile(double p) const;
};

struct Report {
    double wallSeconds = 0;
    uint64_t sessions = 0;
    uint64_t cashouts = 0;
    double maxStartLateMs = 0;  // how far behind its schedule the fleet started a session
    RouteReport routes[kRouteCount];
    std::map<std::string, uint64_t> errorKinds;  // what went wrong, how often
    uint64_t Errors() const;
};

// Plays the fleet; returns what it saw. `error` is set (and the report empty) when it cannot start.
Report Run(const Options& options, std::string& error);
// The printed form: the rate, p50/p99 per route, errors (and their kinds).
std::string Format(const Report& report, const Options& options);

}  // namespace fleet
