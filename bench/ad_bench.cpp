// The analytics batch: building 100 records (index, time stamp, parameter JSON, device fields)
// and encoding them as the ASCII body the log service receives.
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include "ad_sdk/analytics/LogBody.h"
#include "ad_sdk/analytics/LumenSDKLogItem.h"
#include "ad_sdk/front/StaticInfo.h"
#include "platform/core/Privacy.h"

namespace {

// The records of a player who accepted: every device field is written.
LumenSDKNS::StaticInfo Info() {
    engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
    LumenSDKNS::StaticInfo info;
    info.gameName = "PicturePuzzle";
    info.deviceid = "3f2b9c0d8e7a6b5c4d3e2f1a0b9c8d7e";
    info.pn = "com.vorelle.picturepuzzle";
    info.appVersion = "1.0.0";
    info.platform = "android";
    info.idfa = "8c1d2e3f-4a5b-6c7d-8e9f-0a1b2c3d4e5f";
    info.android_id = "9a8b7c6d5e4f3a2b";
    info.attrid = "1704067200000-1234567890123456789";
    info.sessionId = info.deviceid + "_1704067200_42";
    return info;
}

// Times item construction, ToMap and Encode together, and also the freeing of records and body as
// each pass ends.
void BM_BuildAndEncodeBatchOf100(benchmark::State& state) {
    const LumenSDKNS::StaticInfo info = Info();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<LumenSDKNS::LumenSDKLogItem::Entries> records;
        // Keeps vector regrowth, which would relocate finished records, out of the measured time.
        records.reserve(100);
        for (int i = 0; i < 100; ++i) {
            // The model holds a two-byte and a four-byte UTF-8 character, so the ASCII encoding
            // has non-ASCII input to deal with; the placement id covers an empty value.
            LumenSDKNS::LumenSDKLogItem item(
                "ad_show", {{"network_firm_id", "house"}, {"adsource_id", "house-reward-001"}, {"network_placement_id", ""},
                            {"mediationType", "houseads"}, {"unitId", "house-reward-001"}, {"adtype", "reward"},
                            {"model", "Pixel Zo\xc3\xab \xf0\x9f\x93\xb1"}});
            records.push_back(item.ToMap(&info));
        }
        std::string body = LumenSDKNS::LogBody::Encode(records);
        bytes = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["body_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildAndEncodeBatchOf100)->Unit(benchmark::kMicrosecond);

// Records are built before the loop, so only Encode is timed. They carry one parameter instead of
// seven, so subtracting this time from the other benchmark's does not give the cost of building.
void BM_EncodeBatchOf100(benchmark::State& state) {
    const LumenSDKNS::StaticInfo info = Info();
    std::vector<LumenSDKNS::LumenSDKLogItem::Entries> records;
    for (int i = 0; i < 100; ++i)
        records.push_back(LumenSDKNS::LumenSDKLogItem("heartbeat", {{"passTime", std::to_string(i)}}).ToMap(&info));
    for (auto _ : state) benchmark::DoNotOptimize(LumenSDKNS::LogBody::Encode(records));
}
BENCHMARK(BM_EncodeBatchOf100)->Unit(benchmark::kMicrosecond);

}  // namespace

PUZZLE_BENCHMARK_MAIN()
