// The ad SDK against the reference server's log-collection route over loopback: what a run
// records reaches the service, and the service's stored rows say so.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <thread>

#include "AdSdkFixture.h"
#include "ad_sdk/mediation/LumenSDKAd.h"
#include "platform/net/Http.h"
#include "platform/net/NetConfig.h"
#include "server/ServerProcess.h"

using namespace LumenSDKNS;
using adtest::OJson;
using engine::vendor::HouseAds;

namespace {

// Plays about 16 seconds of game time with the ad SDK talking to a real server process, then reads
// the service's log database to see what arrived. Frame keeps game time and real HTTP in step
// while the test watches a reward video, closes it and lets the analytics queue drain. The server
// is stopped before ReadRows opens its database. The rows are then checked in stored order, since
// the unbroken index sequence is what shows that no record was lost.
struct Row {
    std::string event, logIndex, deviceId, sessionId, value, record;
};

// Returns the rows by ascending id. A database that cannot be opened or queried adds a test
// failure and gives an empty list, so the caller has to check for that before it takes rows[0].
std::vector<Row> ReadRows(const std::string& path) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        // SQLite usually hands back a handle even when opening fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT event, log_index, device_id, session_id, value, record FROM sdk_logs ORDER BY id",
                                 -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    auto text = [&](int i) {
        // A NULL column comes back as a null pointer, and the text is only valid until the next
        // step, so it is copied into a string here.
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    // EXPECT_EQ does not leave the function, so after a failed prepare st is null here and the
    // loop must not step it.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

class LoopbackIntegration : public adtest::AdSdkFixture {
protected:
    // A frame, then whatever HTTP is in flight is answered before the next one: the loopback
    // service is quick, and game time must not run ahead of it.
    void Frame(double dt) {
        Frames(1, dt);
        // Five seconds of real time bound the wait: a request that is never answered slows the
        // test but cannot hang it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (engine::Http::InFlight() > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::Http::Poll();
        }
    }
    void TearDown() override {
        // The log address was set in static settings that outlive the test, so without this reset
        // the next test would inherit it.
        engine::NetConfig::Reset();
        AdSdkFixture::TearDown();
    }
};

TEST_F(LoopbackIntegration, ARunsRecordsAreStoredByTheLogService) {
    testsupport::TempDir dbDir;
    std::string dbPath = dbDir / "server.sqlite3";
    testsupport::ServerProcess srv({"--db", dbPath});

    std::string config = adtest::kFullConfig;
    // 13 is the length of the searched text, quotes and space included. If the configuration no
    // longer held that text, find would give npos and replace would throw.
    config.replace(config.find("\"debug\": true"), 13, "\"debug\": false");
    Boot(config);
    LumenSDKBase::SetHttpTransport(nullptr);          // the engine's HTTP client
    LumenSDKAnalytics::instance().SetPostUrls("", "");  // the net settings' log address
    ASSERT_TRUE(engine::NetConfig::ApplyOption("log-url", srv.url()));
    auto ids = engine::vendor::DeviceBridge::Overrides{};
    ids.deviceUniqueId = "dev-0123456789abcdef";
    ids.advertisingId = "gaid-aaaa-bbbb-cccc";
    ids.androidId = "andr-1234567890";
    engine::vendor::DeviceBridge::SetOverrides(ids);  // the real network check

    ASSERT_TRUE(StartFront()->hasInit) << log().dump();
    const double dt = 0.05;
    int attributed = 0;
    bool shown = false, closed = false;
    while (engine::Time::time() < 16.0) {
        Frame(dt);
        double t = engine::Time::time();
        // The listener is set from 1.0 s on, and no more once its callback has raised the count.
        // The later check for exactly 1 also catches a second delivery.
        if (t >= 1.0 && attributed == 0) LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), [&](const AttributionInfo&) { ++attributed; });
        if (!shown && LumenSDKAd::instance()->HasReward()) {
            LumenSDKAd::instance()->ShowReward("customReward");
            shown = true;
        }
        auto* view = engine::GameObject::Find("HouseAdsFullScreen");
        // PressClose is tried on each frame after 2.0 s while the view exists, until it returns
        // true.
        if (shown && !closed && view && t > 2.0) closed = HouseAds::PressClose();
    }
    ASSERT_TRUE(closed);
    // At 0.05 s a frame, 400 frames give the queue at most 20 s more of game time.
    for (int i = 0; i < 400 && LumenSDKAnalytics::instance().QueueSize() > 0; ++i) Frame(dt);
    Frame(dt);
    EXPECT_EQ(LumenSDKAnalytics::instance().QueueSize(), 0u);
    EXPECT_EQ(attributed, 1);
    EXPECT_FALSE(log().contains("oro: http request failed")) << log().dump();
    engine::Http::Reset();  // closes the kept-alive connection, so the server stops at once
    srv.Stop();

    auto rows = ReadRows(dbDir / "server.logs.sqlite3");  // analytics sit beside the review store
    ASSERT_FALSE(rows.empty()) << srv.Output();
    std::map<std::string, int> count;
    std::vector<std::string> heartbeats, loadTypes;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.record);
        ++count[r.event];
        EXPECT_EQ(r.logIndex, std::to_string(i));  // in order from "0", none lost
        EXPECT_EQ(r.deviceId, "dev-0123456789abcdef");
        EXPECT_EQ(r.sessionId.rfind("dev-0123456789abcdef_", 0), 0u);
        OJson rec = OJson::parse(r.record);
        EXPECT_EQ(rec["package"], engine::vendor::DeviceBridge::PackageIdentifier());
        EXPECT_EQ(rec["platform"], "android");
        EXPECT_EQ(rec["gameName"], "PuzzleTest");
        EXPECT_EQ(rec["idfa"], "gaid-aaaa-bbbb-cccc");
        EXPECT_EQ(rec["androidId"], "andr-1234567890");
        EXPECT_EQ(rec["attrid"], engine::vendor::AttributionVendor::GetInstallId());
        EXPECT_TRUE(rec.contains("appVersion"));
        // The value column is itself JSON text, so it is parsed separately from the record.
        OJson v = OJson::parse(r.value);
        if (r.event == "heartbeat") heartbeats.push_back(v["passTime"]);
        if (r.event == "ad_load") loadTypes.push_back(v["adtype"]);
        if (r.event == "ad_show") {
            // Comparing the joined keys as one string pins their order as well as their names.
            EXPECT_EQ(adtest::Keys(v), "network_firm_id,adsource_id,network_placement_id,mediationType,unitId,adtype");
            EXPECT_EQ(v["network_firm_id"], "house");
            EXPECT_EQ(v["adsource_id"], "rew-unit");
            EXPECT_EQ(v["adtype"], "reward");
        }
    }
    EXPECT_EQ(rows[0].event, "game_start");
    EXPECT_EQ(count["game_start"], 1);
    EXPECT_EQ(count["attr_on"], 1);
    EXPECT_EQ(count["ad_show"], 1);
    EXPECT_EQ(heartbeats, (std::vector<std::string>{"0", "10"}));
    // The first loads of the three kinds, then the reload after the video.
    EXPECT_EQ(loadTypes, (std::vector<std::string>{"reward", "interstitial", "banner", "reward"}));
    // The spaces keep a longer number that contains 400 from matching.
    EXPECT_EQ(srv.Count(" 400 "), 0) << srv.Output();
}

}  // namespace
