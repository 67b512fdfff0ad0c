#pragma once
// Fixture of the ad SDK tests: an asset root of its own holding the shipped configuration, fixed
// device identifiers, a fast house-ads network, and an HTTP transport the test controls.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/analytics/LumenSDKAnalytics.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "platform/core/Time.h"
#include "platform/core/Privacy.h"
#include "platform/net/Http.h"
#include "platform/vendor/AttributionVendor.h"
#include "platform/vendor/DeviceBridge.h"
#include "platform/vendor/HouseAds.h"
#include "support/TestEngine.h"

namespace adtest {

using OJson = nlohmann::ordered_json;

constexpr const char* kFullConfig = R"({
  "gameName": "PuzzleTest", "androidAdjustAppkey": "adj", "androidVantrakey": "vkey-1234",
  "androidRykey": "ry", "androidRychannel": "store", "androidTopOnAppid": "app",
  "androidTopOnKey": "mkey-5678", "androidToponRewardPlacementId": "rew-unit",
  "androidToponInterstitialPlacementId": "int-unit", "androidToponBannePlacementId": "ban-unit",
  "chn": false, "adtag": "tag1", "debug": true })";

// Records what the SDK sends; answers at once with `status` unless `hold` keeps requests open.
class FakeTransport {
public:
    struct Held {
        engine::HttpRequest request;
        std::function<void(const engine::HttpResponse&)> done;
    };
    std::vector<engine::HttpRequest> sent;
    std::deque<Held> held;
    bool hold = false;
    long status = 200;
    std::string body = "{\"success\":true}";

    void Install() {
        LumenSDKNS::LumenSDKBase::SetHttpTransport(
            [this](const engine::HttpRequest& r, std::function<void(const engine::HttpResponse&)> done) {
                sent.push_back(r);
                if (hold) held.push_back({r, std::move(done)});
                else done(Response(status, body));
            });
    }
    static engine::HttpResponse Response(long code, const std::string& body = "") {
        engine::HttpResponse r;
        r.code = code;
        r.body = body;
        r.httpError = code >= 400;
        r.networkError = code == 0;
        if (code == 0) r.error = "Connection refused";
        else if (code >= 400) r.error = "HTTP " + std::to_string(code);
        return r;
    }
    // Answers the oldest held request.
    void Answer(long code, const std::string& answer = "{}") {
        ASSERT_FALSE(held.empty());
        Held h = std::move(held.front());
        held.pop_front();
        h.done(Response(code, answer));
    }
};

// A sent batch: its records as JSON objects.
inline std::vector<OJson> Records(const engine::HttpRequest& r) {
    OJson doc = OJson::parse(r.body);
    std::vector<OJson> out;
    for (auto& rec : doc.at("__logs__")) out.push_back(rec);
    return out;
}

inline std::string Header(const engine::HttpRequest& r, const std::string& name) {
    for (auto& [k, v] : r.headers)
        if (k == name) return v;
    return "";
}

// The parameters of a record ("value") as JSON.
inline OJson Value(const OJson& record) { return OJson::parse(record.at("value").get<std::string>()); }

inline std::string Keys(const OJson& obj) {
    std::string s;
    for (auto it = obj.begin(); it != obj.end(); ++it) s += (s.empty() ? "" : ",") + it.key();
    return s;
}

class AdSdkFixture : public ::testing::Test {
protected:
    testsupport::TempDir content;
    std::unique_ptr<testsupport::TestEngine> eng;
    FakeTransport transport;
    std::thread::id mainThread = std::this_thread::get_id();

    testsupport::LogCapture& log() { return eng->log(); }

    // Writes the shipped configuration and starts the engine over it.
    void Boot(const std::string& config = kFullConfig) {
        content.Write("StreamingAssets/LumenSDKConfig.json", config);
        testsupport::TestEngine::Options o;
        o.extraAssetRoots = {content.path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
        // The runs here are of a player who accepted; the privacy tests answer otherwise.
        engine::Privacy::Answer(engine::PrivacyAnswer::Accept);
        LumenSDKNS::LumenSDK::ResetStatics();
        engine::vendor::DeviceBridge::Overrides d;
        d.deviceUniqueId = "dev-0123456789abcdef";
        d.advertisingId = "gaid-aaaa-bbbb-cccc";
        d.androidId = "andr-1234567890";
        d.model = "TestModel";
        d.network = engine::vendor::NetworkKind::LocalArea;
        engine::vendor::DeviceBridge::SetOverrides(d);
        engine::vendor::HouseAdsSettings s;
        s.initDelay = 0;
        s.loadDelay = 0;
        s.videoLength = 0.2;
        engine::vendor::HouseAds::SetSettings(s);
        engine::vendor::AttributionVendor::Answer a;
        a.delaySeconds = 0.5;
        engine::vendor::AttributionVendor::Configure(a);
        LumenSDKNS::LumenSDKAnalytics::instance().SetPostUrls("http://logs.test/track", "http://chn.test/track");
        transport.Install();
    }

    void TearDown() override { eng.reset(); }

    // Frames of `dt`, each followed by the network's worker finishing what it was given, so
    // every report is queued for the main thread before the next frame.
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            eng->Step(1, dt);
            engine::vendor::HouseAds::WaitIdle();
        }
    }
    template <class P>
    bool FramesUntil(P done, int maxFrames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1, dt);
        }
        return done();
    }

    // Creates the front from its template and runs its first frame (configuration and start-up).
    LumenSDKNS::LumenSDK* StartFront() {
        engine::GameObject* go = LumenSDKNS::EnsureFront();
        EXPECT_NE(go, nullptr) << log().dump();
        Frames(1);
        return LumenSDKNS::LumenSDK::instance.get();
    }

    // Every record sent so far, in order.
    std::vector<OJson> SentRecords() const {
        std::vector<OJson> all;
        for (auto& r : transport.sent)
            for (auto& rec : Records(r)) all.push_back(rec);
        return all;
    }
    std::vector<OJson> SentEvents(const std::string& ev) const {
        std::vector<OJson> out;
        for (auto& r : SentRecords())
            if (r.at("ev") == ev) out.push_back(r);
        return out;
    }
    // Sends what is queued: frames until the queue is empty and one more cool-down has passed.
    void Flush() {
        FramesUntil([] { return LumenSDKNS::LumenSDKAnalytics::instance().QueueSize() == 0; }, 2000, 0.1);
    }
};

}  // namespace adtest
