#include "Fleet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/JsonText.h"
#include "platform/net/WireCodec.h"

namespace fleet {

namespace {

using Clock = std::chrono::steady_clock;
using OJson = nlohmann::ordered_json;

constexpr const char* kPaths[kRouteCount] = {"/mulitConfigV2", "/timestamp", "/logstores/sdklog/track", "/submitV2"};

double Since(Clock::time_point t0, Clock::time_point t) { return std::chrono::duration<double>(t - t0).count(); }

// One request of a session, due `at` seconds after the session starts.
struct Step {
    double at;
    Route route;
};

struct Session {
    uint64_t index = 0;
    int device = 0;
    bool cashout = false;
    Clock::time_point start;
    std::vector<Step> steps;
    size_t next = 0;  // the step in flight or due next

    int fd = -1;
    uint32_t generation = 0;  // bumps with each connection, so stale events are told apart
    bool connected = false;
    bool reused = false;      // the connection has answered a request before
    bool retried = false;     // the request went out again after a kept-alive connection closed
    bool inFlight = false;
    std::string out;          // the request, and how much of it went out
    size_t sent = 0;
    std::string in;           // the answer so far
    Clock::time_point sentAt;
    uint64_t deadlineTicket = 0;
};

// An HTTP/1.1 answer as far as it has arrived: complete once its body is whole.
struct Answer {
    int status = 0;
    bool close = false;
    std::string body;
};

// Parses `in`: 1 complete (answer filled, `used` bytes), 0 needs more, -1 malformed.
int ParseAnswer(const std::string& in, Answer& a, size_t& used) {
    const size_t head = in.find("\r\n\r\n");
    if (head == std::string::npos) return in.size() > 65536 ? -1 : 0;
    if (in.compare(0, 9, "HTTP/1.1 ") != 0 && in.compare(0, 9, "HTTP/1.0 ") != 0) return -1;
    a.status = std::atoi(in.c_str() + 9);
    a.close = in.compare(0, 9, "HTTP/1.0 ") == 0;
    long long length = -1;
    bool chunked = false;
    size_t line = in.find("\r\n") + 2;
    while (line < head) {
        size_t end = in.find("\r\n", line);
        std::string h = in.substr(line, end - line);
        line = end + 2;
        const size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        std::string name = h.substr(0, colon), value = h.substr(colon + 1);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        for (auto& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "content-length") length = std::atoll(value.c_str());
        else if (name == "transfer-encoding" && value.find("chunked") != std::string::npos) chunked = true;
        else if (name == "connection") a.close = value.find("close") != std::string::npos;
    }
    size_t at = head + 4;
    if (chunked) {
        a.body.clear();
        for (;;) {
            const size_t eol = in.find("\r\n", at);
            if (eol == std::string::npos) return 0;
            const unsigned long size = std::strtoul(in.c_str() + at, nullptr, 16);
            at = eol + 2;
            if (size == 0) {
                const size_t trailerEnd = in.find("\r\n", at);
                if (trailerEnd == std::string::npos) return 0;
                used = trailerEnd + 2;
                return 1;
            }
            if (in.size() < at + size + 2) return 0;
            a.body.append(in, at, size);
            at += size + 2;
        }
    }
    if (length < 0) length = 0;  // the server always states it; no body otherwise
    if (in.size() < at + static_cast<size_t>(length)) return 0;
    a.body = in.substr(at, static_cast<size_t>(length));
    used = at + static_cast<size_t>(length);
    return 1;
}

struct Timer {
    double at;  // seconds from the run's start
    uint64_t slot;
    uint64_t ticket;  // 0: the session's next step is due; else a deadline of that ticket
    bool operator>(const Timer& o) const { return at > o.at; }
};

struct Shared {
    const Options& o;
    std::string runId;
    uint64_t sessions;
    double rate;
    Clock::time_point t0;
    std::vector<std::atomic<bool>> cashedOut;
    sockaddr_in addr{};
    Shared(const Options& options, uint64_t n, double r) : o(options), sessions(n), rate(r), cashedOut(static_cast<size_t>(options.devices)) {}
};

class Worker {
public:
    Worker(Shared& s, int id) : s_(s), id_(id) {}
    ~Worker() {
        if (ep_ >= 0) close(ep_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Run() {
        ep_ = epoll_create1(0);
        if (ep_ < 0) {
            Fail(kConfig, "epoll_create1 failed");
            return;
        }
        nextSession_ = static_cast<uint64_t>(id_);
        std::vector<epoll_event> events(256);
        while (nextSession_ < s_.sessions || live_ > 0) {
            StartDueSessions();
            FireTimers();
            double wait = 0.05;
            if (nextSession_ < s_.sessions) wait = std::min(wait, StartTime(nextSession_) - Now());
            if (!timers_.empty()) wait = std::min(wait, timers_.top().at - Now());
            const int ms = std::max(0, static_cast<int>(std::ceil(wait * 1000)));
            const int n = epoll_wait(ep_, events.data(), static_cast<int>(events.size()), ms);
            for (int i = 0; i < n; ++i) {
                const uint64_t slot = events[static_cast<size_t>(i)].data.u64 >> 32;
                const uint32_t gen = static_cast<uint32_t>(events[static_cast<size_t>(i)].data.u64 & 0xffffffffu);
                if (slot < slots_.size() && slots_[slot] && slots_[slot]->generation == gen && slots_[slot]->fd >= 0)
                    Progress(slot);
            }
        }
    }

    Report report;

private:
    double Now() const { return Since(s_.t0, Clock::now()); }
    double StartTime(uint64_t index) const { return static_cast<double>(index) / s_.rate; }

    void StartDueSessions() {
        const double now = Now();
        while (nextSession_ < s_.sessions && StartTime(nextSession_) <= now) {
            report.maxStartLateMs = std::max(report.maxStartLateMs, (now - StartTime(nextSession_)) * 1000);
            StartSession(nextSession_);
            nextSession_ += static_cast<uint64_t>(s_.o.threads);
        }
    }

    void StartSession(uint64_t index) {
        auto ss = std::make_unique<Session>();
        ss->index = index;
        ss->device = static_cast<int>(index % static_cast<uint64_t>(s_.o.devices));
        ss->start = Clock::now();
        const double L = s_.o.sessionSeconds;
        ss->steps = {{0, kConfig}, {0, kTime}, {L / 2, kConfig}, {L / 2, kTime}};
        for (int b = 0; b < s_.o.logBatches; ++b)
            ss->steps.push_back({L * (b + 1) / (s_.o.logBatches + 1), kLog});
        if (s_.o.cashoutEvery > 0 && index % static_cast<uint64_t>(s_.o.cashoutEvery) ==
                                         static_cast<uint64_t>(s_.o.cashoutEvery - 1) &&
            !s_.cashedOut[static_cast<size_t>(ss->device)].exchange(true)) {
            ss->cashout = true;
            ss->steps.push_back({L, kSubmit});
        }
        std::stable_sort(ss->steps.begin(), ss->steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
        uint64_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
            slots_[slot] = std::move(ss);
        } else {
            slot = slots_.size();
            slots_.push_back(std::move(ss));
        }
        ++live_;
        ++report.sessions;
        if (slots_[slot]->cashout) ++report.cashouts;
        SendNext(slot);
    }

    void FireTimers() {
        const double now = Now();
        while (!timers_.empty() && timers_.top().at <= now) {
            Timer t = timers_.top();
            timers_.pop();
            if (t.slot >= slots_.size() || !slots_[t.slot]) continue;
            Session& ss = *slots_[t.slot];
            if (t.ticket == 0) {
                if (!ss.inFlight) SendNext(t.slot);
            } else if (ss.inFlight && ss.deadlineTicket == t.ticket) {
                Failed(t.slot, "timeout after " + std::to_string(s_.o.timeoutMs) + " ms");
            }
        }
    }

    // Sends the session's next step if it is due, else waits for it; ends the session after its last.
    void SendNext(uint64_t slot) {
        Session& ss = *slots_[slot];
        if (ss.next >= ss.steps.size()) {
            EndSession(slot);
            return;
        }
        const double due = Since(s_.t0, ss.start) + ss.steps[ss.next].at;
        if (due > Now()) {
            timers_.push({due, slot, 0});
            return;
        }
        ss.out = Request(ss, ss.steps[ss.next].route);
        ss.sent = 0;
        ss.in.clear();
        ss.inFlight = true;
        ss.retried = false;
        ss.sentAt = Clock::now();
        ss.deadlineTicket = ++tickets_;
        timers_.push({Now() + s_.o.timeoutMs / 1000.0, slot, ss.deadlineTicket});
        if (ss.fd < 0 && !Connect(slot)) return;
        Progress(slot);
    }

    bool Connect(uint64_t slot) {
        Session& ss = *slots_[slot];
        ss.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (ss.fd < 0) {
            Failed(slot, std::string("socket: ") + std::strerror(errno));
            return false;
        }
        int one = 1;
        setsockopt(ss.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ss.connected = false;
        ss.reused = false;
        ++ss.generation;
        const int rc = connect(ss.fd, reinterpret_cast<const sockaddr*>(&s_.addr), sizeof s_.addr);
        if (rc != 0 && errno != EINPROGRESS) {
            Failed(slot, std::string("connect: ") + std::strerror(errno));
            return false;
        }
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        ev.data.u64 = (slot << 32) | ss.generation;
        if (epoll_ctl(ep_, EPOLL_CTL_ADD, ss.fd, &ev) != 0) {
            Failed(slot, std::string("epoll_ctl: ") + std::strerror(errno));
            return false;
        }
        return true;
    }

    void Progress(uint64_t slot) {
        Session& ss = *slots_[slot];
        if (!ss.connected) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(ss.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0) return Failed(slot, std::string("connect: ") + std::strerror(err));
            ss.connected = true;
        }
        while (ss.inFlight && ss.sent < ss.out.size()) {
            const ssize_t n = send(ss.fd, ss.out.data() + ss.sent, ss.out.size() - ss.sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0) return Lost(slot, std::string("send: ") + std::strerror(errno));
            ss.sent += static_cast<size_t>(n);
        }
        char buf[65536];
        for (;;) {
            const ssize_t n = recv(ss.fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0) return Lost(slot, std::string("recv: ") + std::strerror(errno));
            if (n == 0) {
                if (!ss.inFlight) {  // closed while idle: a new connection for the next step
                    Disconnect(ss);
                    return;
                }
                return Lost(slot, "connection closed before the answer");
            }
            if (!ss.inFlight) return Disconnect(ss);  // bytes nobody asked for
            ss.in.append(buf, static_cast<size_t>(n));
        }
        if (!ss.inFlight) return;
        Answer a;
        size_t used = 0;
        const int parsed = ParseAnswer(ss.in, a, used);
        if (parsed < 0) return Failed(slot, "malformed HTTP answer");
        if (parsed == 0) return;
        Completed(slot, a);
    }

    // A kept-alive connection the server closed just as the request went out: once more on a new
    // one, as an HTTP client does; any other loss is an error.
    void Lost(uint64_t slot, const std::string& why) {
        Session& ss = *slots_[slot];
        if (ss.reused && !ss.retried && ss.in.empty()) {
            Disconnect(ss);
            ss.retried = true;
            ss.sent = 0;
            if (Connect(slot)) Progress(slot);
            return;
        }
        Failed(slot, why);
    }

    void Completed(uint64_t slot, const Answer& a) {
        Session& ss = *slots_[slot];
        const Route route = ss.steps[ss.next].route;
        const std::string problem = Check(route, a);
        if (!problem.empty()) return Failed(slot, problem);
        const float ms = static_cast<float>(std::chrono::duration<double, std::milli>(Clock::now() - ss.sentAt).count());
        report.routes[route].requests++;
        report.routes[route].latencyMs.push_back(ms);
        ss.inFlight = false;
        ss.reused = true;
        if (a.close) Disconnect(ss);
        ss.next++;
        SendNext(slot);
    }

    void Failed(uint64_t slot, const std::string& why) {
        Session& ss = *slots_[slot];
        const Route route = ss.next < ss.steps.size() ? ss.steps[ss.next].route : kConfig;
        Fail(route, why);
        Disconnect(ss);
        ss.inFlight = false;
        ss.next++;
        SendNext(slot);
    }

    void Fail(Route route, const std::string& why) {
        report.routes[route].requests++;
        report.routes[route].errors++;
        report.errorKinds[std::string(RouteName(route)) + ": " + why]++;
    }

    void Disconnect(Session& ss) {
        if (ss.fd >= 0) close(ss.fd);
        ss.fd = -1;
        ss.connected = false;
        ++ss.generation;
    }

    void EndSession(uint64_t slot) {
        Disconnect(*slots_[slot]);
        slots_[slot].reset();
        free_.push_back(slot);
        --live_;
    }

    std::string DeviceId(const Session& ss) const { return "fleet-" + s_.runId + "-" + std::to_string(ss.device); }

    std::string Request(const Session& ss, Route route) {
        const std::string host = s_.o.host + ":" + std::to_string(s_.o.port);
        std::string body, type = "text/plain", extra;
        const std::string device = DeviceId(ss);
        if (route == kConfig) {
            OJson req = {{"gameId", "puzzle"}, {"system", "android"}, {"packageName", "com.vorelle.picturepuzzle"},
                         {"deviceId", device}, {"idfa", "00000000-0000-0000-0000-000000000000"}, {"channel", "organic"}};
            body = engine::WireCodec::Encrypt(engine::JsonText::Write(req), s_.o.key).value_or("");
        } else if (route == kSubmit) {
            OJson cash = {{"amount", 150.25}, {"paypalAccount", "player@example.com"}, {"email", "player@example.com"},
                          {"itemName", "AllAmount"}, {"itemValue", 150.25}, {"itemCurrency", "coin"}};
            // A device that meets the first item's conditions: the whole balance is under them.
            OJson ach = {{"KOV_open_times", "3"}, {"KOV_cash_amount_coin", "150.25"}, {"KOV_active_day", "3"},
                         {"KOV_cp_level", "20"}};
            OJson req = {{"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"system", "android"},
                         {"deviceId", device}, {"idfa", "00000000-0000-0000-0000-000000000000"},
                         {"cashInfo", cash}, {"achievement", ach},
                         {"submissionId", "fleet-" + s_.runId + "-" + std::to_string(ss.device)}};
            body = engine::WireCodec::Encrypt(engine::JsonText::Write(req), s_.o.key).value_or("");
        } else if (route == kLog) {
            type = "application/json";
            body = LogBatch(ss, device);
            extra = "x-log-apiversion: 0.6.0\r\nx-log-bodyrawsize: " + std::to_string(body.size()) + "\r\n";
        }
        std::string r;
        r.reserve(body.size() + 256);
        r += route == kTime ? "GET " : "POST ";
        r += kPaths[route];
        r += " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (route != kTime) r += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        r += extra;
        r += "\r\n";
        r += body;
        return r;
    }

    // A batch as the ad SDK sends it: string values, about 450 bytes a record.
    std::string LogBatch(const Session& ss, const std::string& device) {
        const std::string session = device + "-" + std::to_string(ss.index);
        const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
        std::string b = "{\"__logs__\":[";
        for (int i = 0; i < s_.o.batchRecords; ++i) {
            if (i) b += ',';
            b += "{\"value\":\"{\\\"level\\\":\\\"" + std::to_string(i % 120) +
                 "\\\",\\\"piece\\\":\\\"17\\\",\\\"hint\\\":\\\"0\\\"}\",\"ev\":\"" + (i % 5 ? "piece_placed" : "heartbeat") +
                 "\",\"clientTs\":\"" + std::to_string(now + i) + "\",\"logIndex\":\"" + std::to_string(logIndex_++) +
                 "\",\"gameName\":\"puzzle\",\"deviceId\":\"" + device +
                 "\",\"package\":\"com.vorelle.picturepuzzle\",\"appVersion\":\"1.4.2\",\"platform\":\"android\","
                 "\"idfa\":\"00000000-0000-0000-0000-000000000000\",\"uid\":\"" + device +
                 "\",\"androidId\":\"a1b2c3d4e5f60718\",\"attrid\":\"organic\",\"sessionId\":\"" + session + "\"}";
        }
        return b + "]}";
    }

    // What the game would make of the answer: "" when it is one it can use.
    std::string Check(Route route, const Answer& a) const {
        if (a.status != 200) return "HTTP " + std::to_string(a.status);
        OJson j;
        if (route == kTime || route == kLog) {
            if (!engine::JsonText::Read(a.body, j) || !j.is_object()) return "answer is not JSON";
            if (route == kTime) return j.contains("timestamp") && j["timestamp"].is_number_integer() ? "" : "no timestamp";
            return j.value("success", false) ? "" : "batch not stored";
        }
        auto plain = engine::WireCodec::Decrypt(a.body, s_.o.key);
        if (!plain || !engine::JsonText::Read(*plain, j) || !j.is_object()) return "answer does not decrypt to JSON";
        auto ok = j.find("isSuccess");
        if (ok == j.end() || !ok->is_boolean()) return "answer has no isSuccess";
        if (route == kSubmit) {
            if (!ok->get<bool>()) return "cash-out refused: " + j.value("msg", std::string());
            if (!j.contains("data") || !j["data"].is_object() || !j["data"].contains("reviewId")) return "no review id";
        }
        return "";
    }

    Shared& s_;
    int id_;
    int ep_ = -1;
    uint64_t nextSession_ = 0;
    uint64_t live_ = 0;
    uint64_t tickets_ = 0;
    uint64_t logIndex_ = 0;
    std::vector<std::unique_ptr<Session>> slots_;
    std::vector<uint64_t> free_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
};

}  // namespace

const char* RouteName(int route) {
    static const char* names[kRouteCount] = {"POST /mulitConfigV2", "GET /timestamp", "POST /logstores/sdklog/track",
                                             "POST /submitV2"};
    return route >= 0 && route < kRouteCount ? names[route] : "?";
}

double RouteReport::Percentile(double p) const {
    if (latencyMs.empty()) return 0;
    const double rank = p / 100.0 * static_cast<double>(latencyMs.size() - 1);
    return latencyMs[static_cast<size_t>(std::llround(rank))];
}

uint64_t Report::Errors() const {
    uint64_t n = 0;
    for (const auto& r : routes) n += r.errors;
    return n;
}

Report Run(const Options& o, std::string& error) {
    Report total;
    if (o.port <= 0 || o.port > 65535) {
        error = "no server port";
        return total;
    }
    if (o.key.size() != 16) {
        error = "the wire key must be 16 bytes";
        return total;
    }
    if (o.devices <= 0 || o.seconds <= 0 || o.threads <= 0 || o.rate < 0 || o.sessionSeconds < 0 || o.logBatches < 0 ||
        o.batchRecords <= 0 || o.cashoutEvery < 0 || o.timeoutMs <= 0) {
        error = "devices, seconds, threads, records and the time-out must be above 0, the rest not below";
        return total;
    }
    const double rate = o.rate > 0 ? o.rate : o.devices / o.seconds;
    const auto sessions = static_cast<uint64_t>(std::llround(rate * o.seconds));
    Shared shared(o, sessions, rate);
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(o.host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        error = "cannot resolve " + o.host;
        return total;
    }
    shared.addr = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    shared.addr.sin_port = htons(static_cast<uint16_t>(o.port));
    freeaddrinfo(found);
    std::random_device rd;
    char id[9];
    std::snprintf(id, sizeof id, "%08x", rd());
    shared.runId = id;

    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < o.threads; ++i) workers.push_back(std::make_unique<Worker>(shared, i));
    shared.t0 = Clock::now();
    std::vector<std::thread> threads;
    for (auto& w : workers) threads.emplace_back([&w] { w->Run(); });
    for (auto& t : threads) t.join();
    total.wallSeconds = Since(shared.t0, Clock::now());
    for (auto& w : workers) {
        total.sessions += w->report.sessions;
        total.cashouts += w->report.cashouts;
        total.maxStartLateMs = std::max(total.maxStartLateMs, w->report.maxStartLateMs);
        for (int r = 0; r < kRouteCount; ++r) {
            total.routes[r].requests += w->report.routes[r].requests;
            total.routes[r].errors += w->report.routes[r].errors;
            auto& into = total.routes[r].latencyMs;
            into.insert(into.end(), w->report.routes[r].latencyMs.begin(), w->report.routes[r].latencyMs.end());
        }
        for (auto& [k, n] : w->report.errorKinds) total.errorKinds[k] += n;
    }
    for (auto& r : total.routes) std::sort(r.latencyMs.begin(), r.latencyMs.end());
    return total;
}

std::string Format(const Report& rep, const Options& o) {
    const double rate = o.rate > 0 ? o.rate : o.devices / o.seconds;
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line, "fleet: %d devices, %llu sessions (%.1f/s planned over %.1f s), %llu cash-outs, %.1f s in all\n",
                  o.devices, static_cast<unsigned long long>(rep.sessions), rate, o.seconds,
                  static_cast<unsigned long long>(rep.cashouts), rep.wallSeconds);
    out << line;
    // An open loop only if the fleet itself kept up: how late its latest session started.
    std::snprintf(line, sizeof line, "fleet: sessions started at most %.1f ms late\n", rep.maxStartLateMs);
    out << line;
    std::snprintf(line, sizeof line, "%-30s %10s %10s %9s %9s %8s\n", "route", "requests", "rate/s", "p50 ms", "p99 ms", "errors");
    out << line;
    uint64_t all = 0;
    for (int r = 0; r < kRouteCount; ++r) {
        const RouteReport& rr = rep.routes[r];
        all += rr.requests;
        std::snprintf(line, sizeof line, "%-30s %10llu %10.1f %9.2f %9.2f %8llu\n", RouteName(r),
                      static_cast<unsigned long long>(rr.requests),
                      rep.wallSeconds > 0 ? static_cast<double>(rr.requests) / rep.wallSeconds : 0.0, rr.Percentile(50),
                      rr.Percentile(99), static_cast<unsigned long long>(rr.errors));
        out << line;
    }
    std::snprintf(line, sizeof line, "%-30s %10llu %10.1f\n", "all", static_cast<unsigned long long>(all),
                  rep.wallSeconds > 0 ? static_cast<double>(all) / rep.wallSeconds : 0.0);
    out << line;
    for (auto& [kind, n] : rep.errorKinds) out << "  error: " << kind << " (" << n << ")\n";
    out << "errors: " << rep.Errors() << "\n";
    return out.str();
}

}  // namespace fleet
