// The reference server under load, pinned to one core (so every figure is per server core), with
// the clients on the other cores over kept-alive loopback connections:
//   BM_Timestamp            GET /timestamp, the plain route the others are measured against
//   BM_Config               POST /mulitConfigV2 (items: requests)
//   BM_LogIngest/ENGINE     POST /logstores/sdklog/track, 100 records a batch (items: records)
//   BM_Submissions/ENGINE   POST /submitV2, each a new review, durable before the answer
// ENGINE 0 = SQLite, 1 = PostgreSQL, 2 = ClickHouse (logs only). PostgreSQL and ClickHouse need
// PUZZLE_TEST_POSTGRES_URL / PUZZLE_TEST_CLICKHOUSE_URL (scripts/bench-server starts both).
//   scripts/bench-server   (or build/bin/bench_server_load_bench --benchmark_repetitions=5)
#include "BenchMain.h"

#include "ServerLaunch.h"
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/net/WireCodec.h"

namespace {

const std::string kKey = "0123456789abcdef";
namespace fs = std::filesystem;

int ServerCore() { return static_cast<int>(std::thread::hardware_concurrency()) - 1; }

// One server process per store set-up, started on first use, pinned to the last core.
class Server {
public:
    static Server* For(const std::string& name, const std::vector<std::string>& storeArgs) {
        static std::mutex m;
        static std::map<std::string, std::unique_ptr<Server>> all;
        std::lock_guard<std::mutex> lock(m);
        auto& s = all[name];
        if (!s) s.reset(new Server(name, storeArgs));
        return s.get();
    }
    int port() const { return port_; }
    // CPU seconds the server process has used so far (all its threads, user and system).
    double CpuSeconds() const {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
        if (!f) return 0;
        char buf[1024];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = '\0';
        // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const char* p = std::strrchr(buf, ')');
        unsigned long long utime = 0, stime = 0;
        if (!p || std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
            return 0;
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    static std::string Dir() {
        static std::string d = [] {
            auto p = fs::temp_directory_path() / ("server-load-bench-" + std::to_string(getpid()));
            fs::create_directories(p);
            return p.string();
        }();
        return d;
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    Server(const std::string& name, const std::vector<std::string>& storeArgs) {
        std::string bin = fs::path(fs::read_symlink("/proc/self/exe")).parent_path().string() + "/puzzle-server";
        std::string keyFile = Dir() + "/wire.key";
        if (FILE* f = std::fopen(keyFile.c_str(), "wb")) {
            std::fwrite(kKey.data(), 1, kKey.size(), f);
            std::fclose(f);
        }
        std::vector<std::string> args = {"taskset", "-c", std::to_string(ServerCore()), bin, "--port", "0",
                                         "--key-file", keyFile};
        for (auto& a : storeArgs) args.push_back(a == "@" ? Dir() + "/" + name + ".sqlite3" : a);
        const benchsupport::LaunchedServer launched = benchsupport::LaunchServer(std::move(args));
        pid_ = launched.pid;
        port_ = launched.port;
    }
    pid_t pid_ = -1;
    int port_ = 0;
};

size_t Sink(char*, size_t size, size_t n, void*) { return size * n; }

// One kept-alive connection of one benchmark thread.
class Client {
public:
    Client(int port, const std::string& path, std::vector<std::string> headers = {}) {
        h_ = curl_easy_init();
        url_ = "http://127.0.0.1:" + std::to_string(port) + path;
        headers.push_back("Expect:");
        for (auto& x : headers) list_ = curl_slist_append(list_, x.c_str());
        curl_easy_setopt(h_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(h_, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, list_);
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &Sink);
    }
    ~Client() {
        curl_slist_free_all(list_);
        curl_easy_cleanup(h_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // True on HTTP 200.
    bool Get() {
        curl_easy_setopt(h_, CURLOPT_HTTPGET, 1L);
        return Perform();
    }
    bool Post(const std::string& body) {
        curl_easy_setopt(h_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        return Perform();
    }

private:
    bool Perform() {
        long code = 0;
        if (curl_easy_perform(h_) != CURLE_OK) return false;
        curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &code);
        return code == 200;
    }
    CURL* h_ = nullptr;
    curl_slist* list_ = nullptr;
    std::string url_;
};

// The store arguments of an engine; empty when its server is not there.
std::vector<std::string> LogStoreArgs(int64_t engine) {
    if (engine == 0) return {"--db", "@"};
    const char* env = std::getenv(engine == 1 ? "PUZZLE_TEST_POSTGRES_URL" : "PUZZLE_TEST_CLICKHOUSE_URL");
    if (!env || !*env) return {};
    std::string target = env;
    if (engine == 2) target += "/bench_" + std::to_string(getpid());
    return {"--db", "@", "--log-db", target};
}

const char* EngineName(int64_t e) { return e == 0 ? "sqlite" : e == 1 ? "postgresql" : "clickhouse"; }

// Items count only requests answered 200: a refused batch is not ingested.
void Finish(benchmark::State& state, int64_t itemsPerRequest, long failures) {
    state.SetItemsProcessed((static_cast<int64_t>(state.iterations()) - failures) * itemsPerRequest);
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["server_cores"] = benchmark::Counter(1, benchmark::Counter::kAvgThreads);
}

// The server's own CPU time over the timed loop (read by thread 0 outside it; every thread has
// passed the loop's start and end barriers by then): requests per CPU second of the server is
// the per-core rate even when other work shares the pinned core.
class ServerCpu {
public:
    ServerCpu(benchmark::State& state, const Server* server) : state_(state), server_(server) {
        if (state.thread_index() == 0) start_ = server->CpuSeconds();
    }
    void Finish() {
        if (state_.thread_index() != 0) return;
        const double used = server_->CpuSeconds() - start_;
        // Every thread runs the same number of iterations; a run with failures is not a figure.
        const double requests = static_cast<double>(state_.iterations()) * state_.threads();
        state_.counters["per_server_cpu_s"] = used > 0 ? requests / used : 0;
        state_.counters["server_cpu_s"] = used;
    }

private:
    benchmark::State& state_;
    const Server* server_;
    double start_ = 0;
};

void BM_Timestamp(benchmark::State& state) {
    Server* server = Server::For("plain", {"--db", "@"});
    Client c(server->port(), "/timestamp");
    ServerCpu cpu(state, server);
    long failures = 0;
    for (auto _ : state) failures += !c.Get();
    Finish(state, 1, failures);
    cpu.Finish();
}

void BM_Config(benchmark::State& state) {
    const std::string body = *engine::WireCodec::Encrypt(
        R"({"gameId":"puzzle","system":"android","packageName":"com.vorelle.picturepuzzle",)"
        R"("deviceId":"bench-device","idfa":"bench-ad","channel":"Organic"})",
        kKey);
    Server* server = Server::For("plain", {"--db", "@"});
    Client c(server->port(), "/mulitConfigV2", {"Content-Type: text/plain"});
    ServerCpu cpu(state, server);
    long failures = 0;
    for (auto _ : state) failures += !c.Post(body);
    Finish(state, 1, failures);
    cpu.Finish();
}

void BM_LogIngest(benchmark::State& state) {
    auto args = LogStoreArgs(state.range(0));
    if (args.empty()) {
        state.SkipWithError("store server not set (PUZZLE_TEST_POSTGRES_URL / PUZZLE_TEST_CLICKHOUSE_URL)");
        return;
    }
    constexpr int kRecords = 100;
    std::string body = R"({"__logs__":[)";
    for (int i = 0; i < kRecords; ++i)
        body += std::string(i ? "," : "") + R"({"ev":"heartbeat","clientTs":"1704067200","logIndex":")" +
                std::to_string(i) +
                R"(","deviceId":"5e340d6320c44c47b5aa8726b893855d","sessionId":"5e340d6320c44c47b5aa8726b893855d_1704067200_5",)"
                R"("value":"{\"passTime\":\"30\",\"level\":\"12\"}","package":"com.vorelle.picturepuzzle"})";
    body += "]}";
    Client c(Server::For(std::string("logs-") + EngineName(state.range(0)), args)->port(), "/logstores/sdklog/track",
             {"Content-Type: application/json", "x-log-apiversion: 0.6.0",
              "x-log-bodyrawsize: " + std::to_string(body.size())});
    long failures = 0;
    for (auto _ : state) failures += !c.Post(body);
    Finish(state, kRecords, failures);
    state.counters["records_per_batch"] = benchmark::Counter(kRecords, benchmark::Counter::kAvgThreads);
}

void BM_Submissions(benchmark::State& state) {
    std::vector<std::string> args = {"--db", "@"};
    if (state.range(0) == 1) {
        const char* env = std::getenv("PUZZLE_TEST_POSTGRES_URL");
        if (!env || !*env) {
            state.SkipWithError("PUZZLE_TEST_POSTGRES_URL not set");
            return;
        }
        args = {"--db", env};
    }
    static std::atomic<int64_t> next{0};
    const std::string run = std::to_string(getpid());
    Client c(Server::For(std::string("money-") + EngineName(state.range(0)), args)->port(), "/submitV2",
             {"Content-Type: text/plain"});
    long failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string n = run + "-" + std::to_string(next++);
        const std::string body = *engine::WireCodec::Encrypt(
            R"({"gameId":"puzzle","packageName":"com.vorelle.picturepuzzle","system":"android","deviceId":"bench-)" + n +
                R"(","idfa":"ad","cashInfo":{"amount":150.25,"paypalAccount":"player@example.com","email":"player@example.com",)"
                R"("itemName":"AllAmount","itemValue":150.25,"itemCurrency":"coin"},)"
                R"("achievement":{"KOV_open_times":"2","KOV_cash_amount_coin":"150.25","KOV_active_day":"3","KOV_cp_level":"20"},)"
                R"("submissionId":"bench-)" + n + "\"}",
            kKey);
        state.ResumeTiming();
        failures += !c.Post(body);
    }
    Finish(state, 1, failures);
}

// Enough connections in flight to keep the one server core busy while stores answer.
constexpr int kClients = 4;
constexpr int kLogClients = 48;
BENCHMARK(BM_Timestamp)->UseRealTime()->Threads(kClients)->MinTime(1.0);
BENCHMARK(BM_Config)->UseRealTime()->Threads(kClients)->MinTime(1.0);
BENCHMARK(BM_LogIngest)->ArgName("engine")->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Threads(kLogClients)->Iterations(100);
BENCHMARK(BM_Submissions)->ArgName("engine")->Arg(0)->Arg(1)->UseRealTime()->Threads(kClients)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    cash_screens::RegisterCashScreensLayer();
    // The clients stay off the server's core.
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t c = 0; c < static_cast<size_t>(ServerCore()); ++c) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    std::error_code ec;
    fs::remove_all(Server::Dir(), ec);
    return 0;
}
