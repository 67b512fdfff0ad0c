// Analytics records, their batches on the wire, the sender's cool-downs and retries.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "AdSdkFixture.h"
#include "ad_sdk/analytics/LogBody.h"
#include "ad_sdk/analytics/LumenSDKLogItem.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "ad_sdk/front/StaticInfo.h"
#include "platform/core/Privacy.h"
#include "platform/core/Object.h"
#include "platform/net/Http.h"
#include "platform/net/NetTestUtil.h"
#include "platform/net/StandInServer.h"
#include "platform/net/NetConfig.h"

using namespace LumenSDKNS;
using adtest::AdSdkFixture;
using adtest::OJson;

namespace {

// ---- records ----

TEST(LumenSDKLogItemTest, RecordsCarryValueEventTimeAndARunningIndex) {
    testsupport::TestEngine eng;  // fake clock at 2024-01-01
    LumenSDK::ResetStatics();
    LumenSDKLogItem first("e1", {});
    LumenSDKLogItem second("e2", {{"a", "1"}, {"none", std::nullopt}, {"empty", ""}, {"quote", "say \"hi\"\n"}});
    // Four pairs in a fixed order, even when no values are given; other tests rely on it and read
    // the event name as data[1] and the index as data[3].
    ASSERT_EQ(first.data.size(), 4u);
    EXPECT_EQ(first.data[0], (std::pair<std::string, std::string>{"value", "{}"}));
    EXPECT_EQ(first.data[1], (std::pair<std::string, std::string>{"ev", "e1"}));
    EXPECT_EQ(first.data[2], (std::pair<std::string, std::string>{"clientTs", "1704067200"}));
    EXPECT_EQ(first.data[3], (std::pair<std::string, std::string>{"logIndex", "0"}));
    // Building the object is enough to take an index: the count starts again at 0 after
    // ResetStatics, so the second item gets 1 although neither was queued.
    EXPECT_EQ(second.data[3].second, "1");
    OJson v = OJson::parse(second.data[0].second);
    EXPECT_EQ(adtest::Keys(v), "a,empty,quote");  // none left out, "" kept
    EXPECT_EQ(v["quote"], "say \"hi\"\n");

    LumenSDKLogItem noName("", {});
    // With "ev" skipped, the later pairs move up one place, so reading data[1] or data[3] by
    // position holds only for records that have a name.
    EXPECT_EQ(noName.data[1].first, "clientTs");  // an empty value is never added
}

TEST(LumenSDKLogItemTest, ToMapAddsTheDeviceFieldsInOrderAndLeavesEmptyOnesOut) {
    StaticInfo info;
    info.gameName = "G";
    info.deviceid = "D";
    info.pn = "P";
    info.appVersion = "1.0";
    info.platform = "android";
    // An empty idfa is why none of the key lists below contains "idfa", not even those with
    // consent.
    info.idfa = "";
    info.android_id = "A";
    info.attrid = "T";
    info.sessionId = "S";
    info.anonymousSessionId = "N";
    LumenSDKLogItem item;
    // This item starts without value, time or index, so "ev" is its only pair of its own and has
    // to come out ahead of the device fields.
    item.FilterAndAdd("ev", std::string("x"));
    // The keys and the session id, per privacy answer: identifiers only with analytics consent.
    const struct {
        engine::PrivacyAnswer answer;
        bool analytics;
        const char* keys;
        const char* session;
    } cases[] = {
        {engine::PrivacyAnswer::Accept, true, "ev,gameName,deviceId,package,appVersion,platform,androidId,attrid,sessionId,", "S"},
        {engine::PrivacyAnswer::Choose, true, "ev,gameName,deviceId,package,appVersion,platform,androidId,attrid,sessionId,", "S"},
        {engine::PrivacyAnswer::Choose, false, "ev,gameName,package,appVersion,platform,sessionId,", "N"},
        {engine::PrivacyAnswer::Reject, true, "ev,gameName,package,appVersion,platform,sessionId,", "N"},
        {engine::PrivacyAnswer::Unanswered, true, "ev,gameName,package,appVersion,platform,sessionId,", "N"},
    };
    for (auto& c : cases) {
        // The analytics flag alone is not enough: Reject and Unanswered run with it true and still
        // lose deviceId, androidId and attrid, and carry the anonymous session id "N" instead of
        // "S".
        engine::Privacy::Answer(c.answer, false, c.analytics);
        std::string keys, session;
        for (auto& [k, v] : item.ToMap(&info)) {
            keys += k + ",";
            if (k == "sessionId") session = v;
        }
        EXPECT_EQ(keys, c.keys) << engine::Privacy::AnswerName(c.answer);
        EXPECT_EQ(session, c.session) << engine::Privacy::AnswerName(c.answer);
    }
    // The answer is static state that outlives this test's objects, so it is forgotten here to
    // keep the last case's answer out of later tests.
    engine::Privacy::Forget();
}

TEST(LumenSDKLogItemTest, IndexesAreUniqueUnderConcurrentProducers) {
    testsupport::LogCapture quiet;
    LumenSDK::ResetStatics();
    std::vector<std::thread> threads;
    // 4 threads times 250 records make exactly the 1000 the queue can hold, so none is refused; a
    // larger load would lose records and break the count below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) LumenSDK::Log("burst", {{"i", std::to_string(i)}});
        });
    for (auto& t : threads) t.join();
    auto batch = LumenSDKAnalytics::instance().TakeBatch();
    std::set<std::string> seen;
    // One TakeBatch gives at most a hundred records, so the 1000 need ten rounds. The producers
    // are joined first, otherwise an empty batch would not prove that they were done.
    while (!batch.empty()) {
        // The set keeps one copy of equal values, so an index handed to two threads would leave
        // fewer than 1000 entries.
        for (auto& r : batch) seen.insert(r.data[3].second);
        batch = LumenSDKAnalytics::instance().TakeBatch();
    }
    ASSERT_EQ(seen.size(), 1000u);
    EXPECT_TRUE(seen.count("0") && seen.count("999"));
    LumenSDK::ResetStatics();
}

TEST(LumenSDKAnalyticsTest, TheQueueHoldsAtMostAThousandRecords) {
    testsupport::LogCapture quiet;
    LumenSDK::ResetStatics();
    auto& a = LumenSDKAnalytics::instance();
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(a.AddLog(LumenSDKLogItem("e", {})));
    // The 1001st record is turned away with false, and the size check shows that the queue did not
    // grow for it.
    EXPECT_FALSE(a.AddLog(LumenSDKLogItem("e", {})));
    EXPECT_EQ(a.QueueSize(), 1000u);
    LumenSDK::ResetStatics();
}

// ---- the body on the wire ----

TEST(LogBodyTest, WritesPlainAsciiWithLowercaseEscapes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain ~ text", "\"plain ~ text\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"Zo\xc3\xab", "\"Zo\\u00eb\""},
        {"\xe6\x89\x8b\xe6\x9c\xba", "\"\\u624b\\u673a\""},
        {"\xf0\x9f\x93\xb1", "\"\\ud83d\\udcf1\""},
        {"tab\tnl\n\x7f", "\"tab\\u0009nl\\u000a\\u007f\""},
        {"bad\xff", "\"bad\\ufffd\""},
        {"cut\xe6\x89", "\"cut\\ufffd\\ufffd\""},
    };
    for (const auto& c : cases) {
        std::string out;
        LogBody::AppendString(out, c.in, true);
        EXPECT_EQ(out, c.out);
        // A raw UTF-8 byte fails this range whether char is signed or not: it is negative in the
        // one case and above 126 in the other.
        for (char ch : out) EXPECT_TRUE(ch >= 32 && ch <= 126);
    }
}

TEST(LogBodyTest, MaskingTouchesOnlyTheDeviceIdentifiers) {
    // The session id begins with the device id, so masking deviceId alone would still leak it.
    // Only that part is replaced: "dev-0123456789abcdef_1704067200_7" becomes
    // "****cdef_1704067200_7", with the time and the counter still readable.
    LumenSDKLogItem::Entries rec = {{"ev", "x"},
                                    {"deviceId", "dev-0123456789abcdef"},
                                    {"idfa", "gaid-aaaa-bbbb-cccc"},
                                    {"androidId", "andr-1234567890"},
                                    {"sessionId", "dev-0123456789abcdef_1704067200_7"},
                                    {"package", "com.example"}};
    std::string masked = LogBody::Encode({rec}, true);
    EXPECT_EQ(masked.find("0123456789abcdef"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("gaid-aaaa"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("andr-123"), std::string::npos) << masked;
    EXPECT_NE(masked.find("\"deviceId\":\"****cdef\""), std::string::npos) << masked;
    EXPECT_NE(masked.find("\"sessionId\":\"****cdef_1704067200_7\""), std::string::npos) << masked;
    EXPECT_NE(masked.find("\"package\":\"com.example\""), std::string::npos) << masked;
    // Masking has to be asked for; the plain call keeps the full identifiers.
    EXPECT_NE(LogBody::Encode({rec}).find("dev-0123456789abcdef"), std::string::npos);
}

// ---- the sender ----

class SenderTest : public AdSdkFixture {
protected:
    LumenSDK* front = nullptr;
    void SetUp() override {
        Boot();
        front = StartFront();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use front
        // without checking it again.
        ASSERT_TRUE(front && front->hasInit) << log().dump();
        Frames(5);  // the network's first loads report
    }
    // Empties the queue of what start-up recorded, so a test sees only its own records (the
    // heartbeat goes on recording; tests look at their own events).
    void DropStartupRecords() {
        // A single call would leave records behind when more than a hundred are waiting, hence the
        // loop until a batch comes back empty.
        while (!LumenSDKAnalytics::instance().TakeBatch().empty()) {
        }
        transport.sent.clear();
    }
    static int CountEvents(const engine::HttpRequest& r, const std::string& ev) {
        int n = 0;
        for (auto& rec : adtest::Records(r)) n += rec["ev"] == ev;
        return n;
    }
};

TEST_F(SenderTest, BatchesOfAHundredAfterTheStartingCoolDown) {
    DropStartupRecords();
    for (int i = 0; i < 250; ++i) LumenSDK::Log("bulk", {{"i", std::to_string(i)}});
    Frames(28, 0.1);  // 2.9 s since start-up: still inside the first 3 s
    EXPECT_TRUE(transport.sent.empty());
    ASSERT_TRUE(FramesUntil([&] { return !transport.sent.empty(); }, 3, 0.1));
    Frames(4);  // a batch ends a frame after it went out; the next goes out on the frame after
    // The cool-down holds back only the first batch here; the other two follow as soon as the one
    // before them ends, with no new wait in between.
    ASSERT_EQ(transport.sent.size(), 3u);
    std::vector<size_t> sizes;
    std::vector<int> indexes;
    for (auto& r : transport.sent) {
        auto recs = adtest::Records(r);
        sizes.push_back(recs.size());
        // Records of other events may share a batch, so only "bulk" ones are collected, in the
        // order in which they went out.
        for (auto& rec : recs)
            if (rec["ev"] == "bulk") indexes.push_back(std::stoi(adtest::Value(rec)["i"].get<std::string>()));
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.url, "http://logs.test/track");
        EXPECT_EQ(r.timeoutMs, 5000);
        EXPECT_EQ(adtest::Header(r, "Content-Type"), "application/json;charset=utf-8");
        EXPECT_EQ(adtest::Header(r, "x-log-apiversion"), "0.6.0");
        EXPECT_EQ(adtest::Header(r, "x-log-bodyrawsize"), std::to_string(r.body.size()));
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 50}));
    ASSERT_EQ(indexes.size(), 250u);
    // Matching every position proves more than the count: nothing is lost, repeated or reordered,
    // even across the borders between batches.
    for (int i = 0; i < 250; ++i) EXPECT_EQ(indexes[static_cast<size_t>(i)], i);
}

TEST_F(SenderTest, ANonAsciiDeviceTextIsEscapedAndTheRawSizeIsTheByteLength) {
    DropStartupRecords();
    const std::string name = "Zo\xc3\xab's \xe6\x89\x8b\xe6\x9c\xba \xf0\x9f\x93\xb1";
    LumenSDK::Log("device", {{"deviceName", name}});
    Flush();
    ASSERT_EQ(transport.sent.size(), 1u);
    const auto& r = transport.sent[0];
    for (char ch : r.body) ASSERT_TRUE(ch >= 32 && ch <= 126) << r.body;
    EXPECT_NE(r.body.find("Zo\\u00eb's \\u624b\\u673a \\ud83d\\udcf1"), std::string::npos) << r.body;
    EXPECT_EQ(adtest::Header(r, "x-log-bodyrawsize"), std::to_string(r.body.size()));
    EXPECT_EQ(adtest::Value(adtest::Records(r)[0])["deviceName"], name);  // reads back as sent
}

TEST_F(SenderTest, ThreeFailedAttemptsDropTheBatchAndTheNextGoesOutAtOnce) {
    DropStartupRecords();
    transport.hold = true;
    for (int i = 0; i < 10; ++i) LumenSDK::Log("lost", {});
    Flush();
    ASSERT_EQ(transport.held.size(), 1u);
    transport.Answer(500);
    // The sender sees the answer on a frame, and only then does the pause begin; without this step
    // the 50 frames of 0.1 s would fall short of the full 5 s.
    Frames(1);
    Frames(50, 0.1);  // the retry waits 5 s
    ASSERT_EQ(transport.sent.size(), 2u);
    // Status 0 takes the same path as an HTTP error and uses up one of the three attempts.
    transport.Answer(0);  // no connection
    Frames(1);
    Frames(50, 0.1);
    ASSERT_EQ(transport.sent.size(), 3u);
    for (auto& r : transport.sent) EXPECT_EQ(r.body, transport.sent[0].body);  // the same batch each time

    // Queued while the failing batch is still open, this record must travel in a batch of its own
    // and not join the retry.
    LumenSDK::Log("next", {});
    LumenSDKAnalytics::instance().sendCoolDown = 100;  // only the end of the batch can let it through
    transport.Answer(503);
    Frames(2);
    ASSERT_EQ(transport.sent.size(), 4u);
    EXPECT_EQ(CountEvents(transport.sent[3], "next"), 1);
    EXPECT_EQ(CountEvents(transport.sent[3], "lost"), 0);
    // Each failed attempt logs its own line, while giving up on the batch is logged once.
    EXPECT_EQ(log().count("oro: http request failed"), 3);
    EXPECT_EQ(log().count("send log fail"), 1);
    transport.hold = false;
    transport.Answer(200);
    Frames(100, 0.1);
    int lost = 0;
    for (auto& r : transport.sent) lost += CountEvents(r, "lost");
    EXPECT_EQ(lost, 30);  // three attempts of ten, never put back
}

// An empty component that serves only as the host of a send, so a test can end the send by
// destroying its object.
struct Sender : engine::Component {};

// A request belongs to the task that sends it: once the task's host is gone the transfer is
// cancelled at once (the server sees the connection close) and no callback runs.
TEST_F(SenderTest, ARequestWhoseHostGoesIsCancelledAndReachesNoCallback) {
    testsupport::StandInServer server([](const testsupport::StandInServer::Request&) {
        return testsupport::StandInServer::Reply{200, "", true};  // never answers
    });
    // With the fixture's transport left in place the request would end up in transport.sent, and
    // no real connection would exist to be closed.
    LumenSDKBase::SetHttpTransport(nullptr);  // the engine's HTTP client
    auto* go = engine::GameObject::Create("Sender");
    auto* host = go->AddComponent<Sender>();
    int calls = 0;
    HttpBean bean;
    bean.url = server.url() + "/one";
    // In-flight transfers are counted for the whole process, so the checks compare with this
    // starting value instead of zero.
    const size_t before = engine::Http::InFlight();
    LumenSDKBase::HttpSend(host, bean, [&](const std::string&) { ++calls; }, [&](int64_t, const std::string&) { ++calls; });
    // The object may go only after the server has the request; destroyed earlier, the test would
    // not show an open transfer being cut off.
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return server.requestCount() == 1; }));
    EXPECT_EQ(engine::Http::InFlight(), before + 1);
    engine::GameObject::Destroy(go);
    Frames(1);
    EXPECT_EQ(engine::Http::InFlight(), before) << "cancelled with its task, not left to time out";
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return server.hungClosedByClient() == 1; }));
    // Success and failure callbacks raise the same counter, so zero rules out both.
    EXPECT_EQ(calls, 0);
}

// The retries are the host's too: gone in the pause between attempts, no attempt follows and
// neither the failure nor the end is reported.
TEST_F(SenderTest, RetriesEndWithTheirHost) {
    DropStartupRecords();
    transport.hold = true;
    auto* go = engine::GameObject::Create("Sender");
    auto* host = go->AddComponent<Sender>();
    int fails = 0, ends = 0;
    HttpBean bean;
    bean.url = "http://127.0.0.1:9/retry";
    const size_t before = transport.sent.size();
    // The 5 is the pause in seconds between attempts. The address is not contacted, because the
    // fixture's transport takes the request and holds it.
    LumenSDKBase::HttpSendWithRetry(
        host, bean, 3, 5, [](const std::string&) { return true; }, [&](int64_t, const std::string&) { ++fails; },
        [&](bool) { ++ends; });
    Frames(1);
    ASSERT_EQ(transport.sent.size(), before + 1);
    transport.Answer(500);
    // This frame lets the failure be noticed, so that the object is destroyed during the pause and
    // not while the request is open.
    Frames(1);
    engine::GameObject::Destroy(go);
    Frames(80, 0.1);  // well past the 5 s pause
    EXPECT_EQ(transport.sent.size(), before + 1);
    // One attempt did fail, yet the callback stays silent: a single failure with attempts left is
    // not reported through it.
    EXPECT_EQ(fails, 0);
    EXPECT_EQ(ends, 0);
}

TEST_F(SenderTest, ABatchCountsAsSentWhateverTheAnswerSays) {
    DropStartupRecords();
    // This is the body of the answer. It reports a rejection, but the sender does not read it that
    // way: the batch is done and its records are not queued again.
    transport.body = "{\"success\":false,\"error\":\"rejected\"}";
    LumenSDK::Log("once", {});
    Flush();
    // Ten seconds are longer than the 5 s retry pause, so a second attempt would have shown up in
    // sent.
    Frames(100, 0.1);
    EXPECT_EQ(transport.sent.size(), 1u);
    EXPECT_TRUE(log().contains("send log success"));
}

TEST_F(SenderTest, BatchesMayOverlapInFlight) {
    DropStartupRecords();
    transport.hold = true;
    for (int i = 0; i < 150; ++i) LumenSDK::Log("many", {});
    ASSERT_TRUE(FramesUntil([&] { return !transport.held.empty(); }, 40, 0.1));
    // Another 4.5 s pass without a second request, so an open batch does hold back the next one
    // until the cool-down is over. In the bulk test the batches were answered and followed each
    // other at once.
    Frames(45, 0.1);
    ASSERT_EQ(transport.held.size(), 1u);
    // The cool-down ends while the first batch is still open.
    ASSERT_TRUE(FramesUntil([&] { return transport.held.size() == 2; }, 8, 0.1));
    EXPECT_EQ(CountEvents(transport.held[0].request, "many"), 100);
    EXPECT_EQ(CountEvents(transport.held[1].request, "many"), 50);
}

TEST_F(SenderTest, NothingLeavesTheQueueWithoutANetwork) {
    DropStartupRecords();
    auto o = engine::vendor::DeviceBridge::Overrides{};
    o.network = engine::vendor::NetworkKind::None;
    engine::vendor::DeviceBridge::SetOverrides(o);
    LumenSDK::Log("offline", {});
    // Twenty seconds are far beyond the 3 s starting cool-down, so only the lack of a network can
    // be what keeps the queue from being sent.
    Frames(200, 0.1);
    EXPECT_TRUE(transport.sent.empty());
    // Not exactly 1, since the heartbeat keeps adding records while the device is offline.
    EXPECT_GE(LumenSDKAnalytics::instance().QueueSize(), 1u);
    o.network = engine::vendor::NetworkKind::Carrier;
    engine::vendor::DeviceBridge::SetOverrides(o);
    Frames(60, 0.1);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(CountEvents(transport.sent[0], "offline"), 1);
}

TEST_F(SenderTest, TheDebugLineMasksDeviceIdentifiersButTheBodyKeepsThem) {
    DropStartupRecords();
    LumenSDK::Log("ids", {});
    Flush();
    ASSERT_EQ(transport.sent.size(), 1u);
    const std::string& body = transport.sent[0].body;
    EXPECT_NE(body.find("\"deviceId\":\"dev-0123456789abcdef\""), std::string::npos);
    EXPECT_NE(body.find("\"idfa\":\"gaid-aaaa-bbbb-cccc\""), std::string::npos);
    EXPECT_NE(body.find("\"androidId\":\"andr-1234567890\""), std::string::npos);
    bool sawLine = false;
    for (auto& line : log().texts()) {
        if (line.find("http://logs.test/track {") != std::string::npos) {
            sawLine = true;
            // The line states the size of the real body, although the text it prints is masked and
            // therefore has a different length.
            EXPECT_NE(line.find(" " + std::to_string(body.size())), std::string::npos) << line;
        }
        // Every log line is searched, not just the sender's. Looking for the bare digits also
        // catches a device id at the start of a session id.
        EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
        EXPECT_EQ(line.find("gaid-aaaa-bbbb-cccc"), std::string::npos) << line;
        EXPECT_EQ(line.find("andr-1234567890"), std::string::npos) << line;
    }
    // Without this check the test would pass even if the debug line were not written at all.
    EXPECT_TRUE(sawLine) << log().dump();
}

TEST_F(SenderTest, RecordsCarryTheDeviceFieldsOfTheRun) {
    Flush();
    auto recs = SentRecords();
    ASSERT_FALSE(recs.empty());
    for (auto& r : recs) {
        EXPECT_EQ(adtest::Keys(r),
                  "value,ev,clientTs,logIndex,gameName,deviceId,package,appVersion,platform,idfa,androidId,attrid,sessionId");
        EXPECT_EQ(r["platform"], "android");
        EXPECT_EQ(r["gameName"], "PuzzleTest");
        // rfind with position 0 is a "starts with" test: device id and start time are fixed, and
        // the last part of the session id is left open.
        EXPECT_EQ(r["sessionId"].get<std::string>().rfind("dev-0123456789abcdef_1704067200_", 0), 0u);
    }
    EXPECT_EQ(recs[0]["logIndex"], "0");
}

TEST_F(AdSdkFixture, ChnSendsToTheAlternateEndpoint) {
    Boot(R"({"chn":true})");
    StartFront();
    EXPECT_TRUE(log().contains("set to upload log to chn"));
    Flush();
    ASSERT_FALSE(transport.sent.empty());
    // The very first request already uses the alternate address, so the switch has to happen
    // before the first batch leaves.
    EXPECT_EQ(transport.sent[0].url, "http://chn.test/track");
}

// Without full addresses both endpoints come from the net settings, each from its own entry.
TEST(LumenSDKAnalyticsEndpoints, EachEndpointIsItsOwnSetting) {
    struct Case {
        const char* name;
        const char* file;       // the shipped NetConfig.json
        const char* chnOption;  // nullptr: no command-line value
        bool chn;
        const char* url;
    };
    const Case cases[] = {
        {"main endpoint", R"({"logUrl":"http://main.test","chnLogUrl":"http://alt.test"})", nullptr, false,
         "http://main.test/logstores/sdklog/track"},
        {"alternate from the file", R"({"logUrl":"http://main.test","chnLogUrl":"http://alt.test"})", nullptr, true,
         "http://alt.test/logstores/sdklog/track"},
        {"alternate from the option", R"({"logUrl":"http://main.test","chnLogUrl":"http://alt.test"})",
         "http://other.test", true, "http://other.test/logstores/sdklog/track"},
        {"alternate unset falls back to main", R"({"logUrl":"http://main.test"})", nullptr, true,
         "http://main.test/logstores/sdklog/track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the engine, so it is destroyed after it and the settings file exists for
        // as long as the engine runs.
        testsupport::TempDir content;
        content.Write("StreamingAssets/NetConfig.json", c.file);
        testsupport::TestEngine::Options o;
        o.assetRoots = {content.path()};
        testsupport::TestEngine eng(o);
        // The settings are static, so values from the previous case must be dropped for this
        // case's file to count.
        engine::NetConfig::Reset();
        LumenSDKAnalytics& a = LumenSDKAnalytics::instance();
        a.Reset();
        if (c.chnOption) {
            // The option has to come after the reset and wins over the file: the third case has
            // "alt" in the file and still ends up with "other".
            ASSERT_TRUE(engine::NetConfig::ApplyOption("--chn-log-url", c.chnOption));
        }
        if (c.chn) a.SetChn();
        EXPECT_EQ(a.CurrentUrl(), c.url);
        // Undoes SetChn on the shared instance, which would otherwise send later tests to the
        // alternate endpoint.
        a.Reset();
        engine::NetConfig::Reset();
    }
}

}  // namespace
