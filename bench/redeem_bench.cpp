// Redeem wire codec and reference-server throughput.
//   build/bin/bench_redeem_bench
// The server benchmark starts build/bin/puzzle-server on a free loopback port and posts
// encrypted configuration requests over kept-alive connections.
#include "BenchMain.h"
#include "ServerLaunch.h"
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/net/WireCodec.h"

namespace {

// The server receives these same 16 bytes through its key file, so a body encrypted here can be
// decrypted there.
const std::string kKey = "0123456789abcdef";

// A configuration document of about 4 KB in the wire format.
std::string ConfigDocument4K() {
    std::string rules;
    // Stops on length, not on a count: 33 rules give 3520 bytes, so a 34th is added and the text
    // ends at 3627.
    for (int i = 0; rules.size() < 3600; ++i)
        rules += std::string(i ? "," : "") + R"({"name":"event_with_rate","pick_condition":"ad","param":"100","event":"Ev)" +
                 std::to_string(i) + R"(","coin_rule_name":"rand_coin"})";
    return R"({"isSuccess":true,"data":{"mulit_currency":[{"currency":"coin","is_float":"1","item_configs":[)"
           R"({"item_name":"PayPal100","value":"100","item_conditions":[]}],"pop_rules":[)" +
           rules + R"(],"cash_rule":{"name":"cost_total","params":[{"param":"0,2,12"}]}}]}})";
}

void BM_WireEncryptDecrypt4K(benchmark::State& state) {
    std::string doc = ConfigDocument4K();
    for (auto _ : state) {
        auto enc = engine::WireCodec::Encrypt(doc, kKey);
        auto dec = engine::WireCodec::Decrypt(*enc, kKey);
        benchmark::DoNotOptimize(dec);
    }
    // The document counts once per pass although it goes through the codec twice, so the rate is
    // that of the round trip, not of one direction.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
    state.counters["doc_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_WireEncryptDecrypt4K);

// A configuration request's size: what a call costs beyond its bytes.
void BM_WireDecryptRequest(benchmark::State& state) {
    // Encrypted once before the loop, leaving only decryption in the timing.
    const std::string body = *engine::WireCodec::Encrypt(
        R"({"gameId":"puzzle","system":"android","packageName":"com.example.puzzle","deviceId":"dev-0123456789",)"
        R"("idfa":"00000000-0000-0000-0000-000000000000","channel":"organic"})",
        kKey);
    for (auto _ : state) benchmark::DoNotOptimize(engine::WireCodec::Decrypt(body, kKey));
}
BENCHMARK(BM_WireDecryptRequest);

// The reference server as a child process, shared by all benchmark threads.
class Server {
public:
    // A function-local static is initialised by one thread while the others wait, so concurrent
    // benchmark threads start one child and all see its port. It is destroyed at process exit,
    // after main has returned.
    static Server& Get() {
        static Server s;
        return s;
    }
    int port() const { return port_; }
    const std::string& key() const { return key_; }
    ~Server() {
        // The guard matters because kill with -1, the initial value, addresses every process the
        // caller may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting reaps the child and ensures it has exited before its database files are
            // deleted below.
            waitpid(pid_, nullptr, 0);
        }
        // Covers the database, the key file and SQLite's two side files; a name that does not
        // exist is simply skipped.
        for (const char* suffix : {"", ".key", "-wal", "-shm"}) std::remove((db_ + suffix).c_str());
    }

private:
    Server() {
        namespace fs = std::filesystem;
        // Finds the server beside the running benchmark executable, so the working directory does
        // not matter.
        std::string dir = fs::path(fs::read_symlink("/proc/self/exe")).parent_path().string();
        std::string bin = dir + "/puzzle-server";
        // The process id keeps simultaneous runs apart: process 4321 uses
        // redeem-bench-4321.sqlite3 and the same name with .key added.
        db_ = (fs::temp_directory_path() / ("redeem-bench-" + std::to_string(getpid()) + ".sqlite3")).string();
        key_ = kKey;
        std::string keyFile = db_ + ".key";
        // Written and closed before the launch, since the server is given only the path.
        if (FILE* f = std::fopen(keyFile.c_str(), "wb")) {
            std::fwrite(key_.data(), 1, key_.size(), f);
            std::fclose(f);
        }
        // Blocks until the child prints its address line, so the port is known once this returns;
        // a child that ends without printing it causes an exception.
        const benchsupport::LaunchedServer launched =
            benchsupport::LaunchServer({bin, "--port", "0", "--db", db_, "--key-file", keyFile});
        pid_ = launched.pid;
        port_ = launched.port;
    }
    pid_t pid_ = -1;
    int port_ = 0;
    std::string key_, db_;
};

// Counts the answer's bytes and discards them. libcurl treats a return value other than size * n
// as a write error and aborts the transfer.
size_t Sink(char* data, size_t size, size_t n, void* bytes) {
    *static_cast<size_t*>(bytes) += size * n;
    (void)data;
    return size * n;
}

// Each benchmark thread runs this with its own curl handle, which is reused across iterations so
// that its connection can stay open.
void BM_ServerConfigRequests(benchmark::State& state) {
    Server& s = Server::Get();
    std::string request = R"({"gameId":"puzzle","system":"android","packageName":"com.vorelle.picturepuzzle",)"
                          R"("deviceId":"bench-device","idfa":"bench-ad","channel":"Organic"})";
    std::string body = *engine::WireCodec::Encrypt(request, s.key());
    std::string url = "http://127.0.0.1:" + std::to_string(s.port()) + "/mulitConfigV2";
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain");
    // An empty Expect header stops libcurl from asking for a 100-continue reply before sending a
    // body.
    headers = curl_slist_append(headers, "Expect:");
    size_t answerBytes = 0;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals, which are process-wide and unsuitable with several client
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Bypasses any proxy set in the environment, so requests go straight to loopback.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying the data, so body must stay alive and unchanged
    // until the last request.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Sink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answerBytes);
    long failures = 0;
    for (auto _ : state) {
        long code = 0;
        if (curl_easy_perform(h) != CURLE_OK) ++failures;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        if (code != 200) ++failures;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["answer_bytes"] = state.iterations() ? static_cast<double>(answerBytes) / static_cast<double>(state.iterations()) : 0;
}
// Wall time is used because a client mostly waits on its socket, which its CPU time would not
// show. The runs with one and four threads share the same server process.
BENCHMARK(BM_ServerConfigRequests)->UseRealTime()->Threads(1)->Threads(4)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    cash_screens::RegisterCashScreensLayer();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
