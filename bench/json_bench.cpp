// Reading outside JSON: a body of many keys must cost about what an ordinary body of the same size
// costs.
//   build/bin/bench_json_bench
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/JsonText.h"

namespace {

constexpr std::size_t kBodyBytes = 1 << 20;

// A log batch whose one record carries distinct keys until the body is 1 MB.
std::string ManyKeysBody() {
    std::string body = R"({"__logs__":[{"ev":"flood")";
    for (int i = 0; body.size() < kBodyBytes - 32; ++i) body += ",\"k" + std::to_string(i) + "\":\"v\"";
    return body + "}]}";
}

// The same keys, each sent twice: every second member replaces an earlier one.
std::string RepeatedKeysBody() {
    std::string body = R"({"__logs__":[{"ev":"flood")";
    for (int i = 0; body.size() < kBodyBytes - 32; ++i) body += ",\"k" + std::to_string(i / 2) + "\":\"v" + std::to_string(i) + "\"";
    return body + "}]}";
}

// An ordinary batch of the same size: many records of a few keys each.
std::string OrdinaryBody() {
    std::string body = R"({"__logs__":[)";
    for (int i = 0; body.size() < kBodyBytes - 200; ++i)
        body += std::string(i ? "," : "") + R"({"ev":"heartbeat","clientTs":"1700000000000","logIndex":")" +
                std::to_string(i) + R"(","deviceId":"dev-0123456789","sessionId":"s-42","value":"1"})";
    return body + "]}";
}

void ReadBody(benchmark::State& state, const std::string& body) {
    for (auto _ : state) {
        nlohmann::ordered_json doc;
        bool ok = engine::JsonText::Read(body, doc);
        if (!ok) state.SkipWithError("body did not read");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

void BM_JsonReadManyKeys1MB(benchmark::State& state) {
    static const std::string body = ManyKeysBody();
    ReadBody(state, body);
}
BENCHMARK(BM_JsonReadManyKeys1MB)->Unit(benchmark::kMillisecond);

void BM_JsonReadRepeatedKeys1MB(benchmark::State& state) {
    static const std::string body = RepeatedKeysBody();
    ReadBody(state, body);
}
BENCHMARK(BM_JsonReadRepeatedKeys1MB)->Unit(benchmark::kMillisecond);

void BM_JsonReadOrdinaryBatch1MB(benchmark::State& state) {
    static const std::string body = OrdinaryBody();
    ReadBody(state, body);
}
BENCHMARK(BM_JsonReadOrdinaryBatch1MB)->Unit(benchmark::kMillisecond);

}  // namespace

PUZZLE_BENCHMARK_MAIN();
