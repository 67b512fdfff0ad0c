// The cash layer's small services: server time with its device-clock fallback, countdown texts,
// the short user id and shipped-file reading.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "PPSDK/PPUtility.h"
#include "platform/core/Application.h"
#include "platform/core/Object.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetTestUtil.h"
#include "platform/net/StandInServer.h"
#include "platform/vendor/DeviceBridge.h"
#include "support/TestEngine.h"

namespace {

using PPSDK::PPUtility;
using Clock = std::chrono::system_clock;
using std::chrono::milliseconds;

// Takes milliseconds since the 1970 epoch. The cast goes to the clock's own tick, whose size
// differs between standard libraries.
Clock::time_point At(int64_t ms) { return Clock::time_point(std::chrono::duration_cast<Clock::duration>(milliseconds(ms))); }

TEST(PPUtilityTime, ReadsTheTimestampAsTextOrJsonNumberKeepingTheFraction) {
    struct Case {
        const char* body;
        std::optional<int64_t> micros;  // since 1970 UTC; none = unreadable
    };
    const Case cases[] = {
        {R"({"timestamp":"1767225600000"})", 1767225600000000},
        {R"({"timestamp":1767225600000})", 1767225600000000},
        {R"({"timestamp":"1767225600500"})", 1767225600500000},   // half a second is kept
        {R"({"timestamp":"1767225600000.25"})", 1767225600000250},
        {R"({"timestamp":1767225600000.5})", 1767225600000500},
        {R"({"timestamp":"0"})", 0},
        {R"({"timestamp":"-5"})", std::nullopt},
        {R"({"timestamp":-5})", std::nullopt},
        {R"({"timestamp":"12x"})", std::nullopt},
        {R"({"timestamp":""})", std::nullopt},
        {R"({"timestamp":"1e12"})", std::nullopt},
        {R"({"timestamp":"99999999999999999999"})", std::nullopt},
        {R"({"timestamp":1e300})", std::nullopt},
        // The clock ends in 2262 (its last whole millisecond is 9223372036854): a later reading,
        // up to the year 3000 that a server may well send, does not fit it.
        {R"({"timestamp":"9223372036853.999"})", 9223372036853999},
        {R"({"timestamp":9223372036853})", 9223372036853000},
        {R"({"timestamp":"9223372036855"})", std::nullopt},
        {R"({"timestamp":9223372036855})", std::nullopt},
        {R"({"timestamp":9223372036854.5})", std::nullopt},
        {R"({"timestamp":"32503680000000"})", std::nullopt},
        {R"({"timestamp":32503680000000})", std::nullopt},
        {R"({"timestamp":3.2e13})", std::nullopt},
        {R"({"timestamp":true})", std::nullopt},
        {R"({"timestamp":null})", std::nullopt},
        {R"({"time":"1767225600000"})", std::nullopt},
        {R"(["1767225600000"])", std::nullopt},
        {"<html>busy</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string why;
        auto t = PPUtility::ReadSeverTime(c.body, &why);
        ASSERT_EQ(t.has_value(), c.micros.has_value()) << why;
        if (c.micros) {
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(t->time_since_epoch()).count(), *c.micros);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

// A host for the time task; destroying it must drop the answer.
class TimeHost : public engine::Component {};

// Each test gets a new engine, built by the member initializer and therefore already running when
// SetUp is entered. The time URL lives in static configuration outside the engine, so it is reset
// on both sides of each test.
class ServerTime : public ::testing::Test {
protected:
    void SetUp() override { engine::NetConfig::Reset(); }
    void TearDown() override {
        // The engine goes first, so that nothing it still runs sees the configuration change.
        eng.reset();
        engine::NetConfig::Reset();
    }

    // Runs the task against `url` until it answered (or a few seconds of wall time passed).
    std::optional<Clock::time_point> Ask(const std::string& url) {
        // EXPECT is used because ASSERT returns without a value and cannot compile in a function
        // that returns one.
        EXPECT_TRUE(engine::NetConfig::ApplyOption("--time-url", url));
        std::optional<Clock::time_point> got;
        int calls = 0;
        auto* host = engine::GameObject::Create("TimeHost")->AddComponent<TimeHost>();
        host->StartCoroutine(PPUtility::GetSeverTime([&](Clock::time_point t) {
            got = t;
            ++calls;
        }));
        testsupport::PumpUntil(*eng, [&] { return calls > 0; }, 10);
        // Three more frames give a wrongly repeated answer the chance to raise the counter. Zero
        // calls also pass the check below; callers detect a missing answer by the empty optional.
        eng->Step(3);
        EXPECT_LE(calls, 1);
        // The callback holds references to this function's locals, so the host and its coroutine
        // must be gone before the return.
        engine::GameObject::Destroy(host->gameObject());
        eng->Step();
        return got;
    }

    std::unique_ptr<testsupport::TestEngine> eng = std::make_unique<testsupport::TestEngine>();
};

TEST_F(ServerTime, TheServersAnswerIsUtcAndAnythingElseFallsBackToTheDeviceClock) {
    const Clock::time_point device = engine::Clock::UtcNow();  // the fake clock stands still
    struct Case {
        const char* name;
        testsupport::StandInServer::Reply reply;
        Clock::time_point expected;
        bool warned;
    };
    // An empty body is the one fallback that stays quiet: the device time is used, but no warning
    // is expected.
    const Case cases[] = {
        {"text number", {200, R"({"timestamp":"1767225600500"})", false}, At(1767225600500), false},
        {"JSON number", {200, R"({"timestamp":1767225600000})", false}, At(1767225600000), false},
        {"garbage", {200, "not json", false}, device, true},
        {"no timestamp", {200, R"({"now":1})", false}, device, true},
        {"empty body", {200, "", false}, device, false},
        {"server error", {503, "busy", false}, device, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StandInServer server([&](const testsupport::StandInServer::Request& r) {
            EXPECT_EQ(r.method, "GET");
            EXPECT_EQ(r.path, "/timestamp");
            return c.reply;
        });
        // Without clearing, a warning from an earlier case would be counted for this one.
        eng->log().clear();
        auto t = Ask(server.url());
        ASSERT_TRUE(t.has_value()) << eng->log().dump();
        EXPECT_EQ(*t, c.expected);
        EXPECT_EQ(eng->log().count("", engine::LogLevel::Warning) > 0, c.warned) << eng->log().dump();
    }
}

TEST_F(ServerTime, AServerThatIsDownGivesTheDeviceClock) {
    std::string url;
    {
        // The server exists only to obtain a real local URL. It is destroyed at the end of this
        // block, so the request below finds nobody listening.
        testsupport::StandInServer gone(nullptr);
        url = gone.url();
    }
    auto t = Ask(url);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, engine::Clock::UtcNow());
    EXPECT_GT(eng->log().count("", engine::LogLevel::Warning), 0);
}

TEST_F(ServerTime, AHostDestroyedBeforeTheAnswerNeverHearsIt) {
    testsupport::StandInServer slow([](const testsupport::StandInServer::Request&) {
        testsupport::StandInServer::Reply r;
        r.hang = true;
        return r;
    });
    // Ask() cannot be used here, as it waits for the answer before it destroys the host.
    ASSERT_TRUE(engine::NetConfig::ApplyOption("--time-url", slow.url()));
    int calls = 0;
    auto* host = engine::GameObject::Create("TimeHost")->AddComponent<TimeHost>();
    host->StartCoroutine(PPUtility::GetSeverTime([&](Clock::time_point) { ++calls; }));
    // The request must have reached the server before the host is destroyed. Otherwise the test
    // could pass without any request having been in flight.
    testsupport::PumpUntil(*eng, [&] { return slow.requestCount() > 0; }, 5);
    engine::GameObject::Destroy(host->gameObject());
    eng->Step(5);
    slow.Stop();  // the hanging connection closes: nothing may reach the gone host
    // The condition is never true, so this simply runs for 0.2 seconds, time enough for a stray
    // callback to show up.
    testsupport::PumpUntil(*eng, [] { return false; }, 0.2);
    EXPECT_EQ(calls, 0);
}

TEST(PPUtilityText, CountdownTextsSplitSecondsIntoHoursMinutesAndSeconds) {
    struct Case {
        int64_t left;
        const char* format;
        const char* text;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Negative time is shown as zero, and hours
    // are not carried into days: 259200 seconds read as 72h. A format may use just some of the
    // three values.
    const Case cases[] = {
        {3725, "Time left:{0:D2}:{1:D2}:{2:D2}", "Time left:01:02:05"},
        {-5, "Time left:{0:D2}:{1:D2}:{2:D2}", "Time left:00:00:00"},
        {0, "Redeem in:{0:D2}h {1:D2}m {2:D2}s", "Redeem in:00h 00m 00s"},
        {259200, "Redeem in:{0:D2}h {1:D2}m {2:D2}s", "Redeem in:72h 00m 00s"},
        {86399, "{0}:{1}:{2}", "23:59:59"},
        {59, "{2:D2}s", "59s"},
        {3725, "broken {3}", "broken {3}"},  // a format that does not read is shown as written
    };
    for (const Case& c : cases) EXPECT_EQ(PPUtility::GetCutDownTimeStr(c.left, c.format), c.text) << c.left;
}

TEST(PPUtilityText, TheUserIdIsTheDeviceIdShortenedAndRelettered) {
    struct Case {
        const char* id;
        const char* shown;
    };
    // Ids longer than eight characters keep their first and last four; the result is lower-cased,
    // then o becomes a and l becomes d. "LOOL-9-oll0" gives "LOOL" and "oll0", hence "daad" and
    // "add0". Digits stay, so the final 0 is not treated as an o.
    const Case table[] = {
        {"ABCDEFGHIJKLMNOPQ", "abcdnapq"},  // 17 characters: the first four and the last four
        {"Oslo1234", "asda1234"},           // 8 characters: all of them
        {"LOOL-9-oll0", "daadadd0"},
        {"", ""},
        {"123456789", "12346789"},
    };
    for (const Case& c : table) EXPECT_EQ(PPUtility::ShortUserId(c.id), c.shown) << c.id;

    testsupport::TestEngine eng;
    engine::vendor::DeviceBridge::Overrides o;
    // "Dev-" and "FGHL" remain after shortening, which gives "dev-fghd".
    o.deviceUniqueId = "Dev-Oslo-ABCDEFGHL";
    engine::vendor::DeviceBridge::SetOverrides(o);
    EXPECT_EQ(PPUtility::GetUserId(), "dev-fghd");
    // The overrides are static and would otherwise carry over into later tests.
    engine::vendor::DeviceBridge::SetOverrides({});
}

TEST(PPUtilityFiles, ShippedFilesAreReadWholeAndAMissingOneGivesEmptyText) {
    testsupport::TempDir content;
    content.Write("StreamingAssets/PPSDK/mailCofig.csv", "Ann,1\nBob,2\n");
    testsupport::TestEngine::Options o;
    o.assetRoots = {content.path()};
    testsupport::TestEngine eng(o);
    // Any component can run the coroutine; TimeHost is reused for that alone.
    auto* host = engine::GameObject::Create("Reader")->AddComponent<TimeHost>();
    struct Case {
        const char* path;
        const char* text;
    };
    // The third path would resolve to the existing file, yet it gives empty text because it climbs
    // out of the folder with "..". An absolute path is refused the same way.
    const Case cases[] = {
        {"PPSDK/mailCofig.csv", "Ann,1\nBob,2\n"},
        {"PPSDK/none.csv", ""},
        {"../StreamingAssets/PPSDK/mailCofig.csv", ""},
        {"/etc/hostname", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eng.log().clear();
        std::optional<std::string> got;
        host->StartCoroutine(PPUtility::ReadConfig(c.path, [&](const std::string& t) { got = t; }));
        // A single frame has to be enough for the callback to arrive, even when the file is
        // missing.
        eng.Step();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.text);
        EXPECT_EQ(eng.log().contains("file not exit or empty:"), std::string(c.text).empty());
    }
    EXPECT_EQ(PPUtility::GetStreamingAssetsFile("PPSDK/mailCofig.csv"),
              engine::Application::streamingAssetsPath() + "/PPSDK/mailCofig.csv");
}

}  // namespace

namespace {

TEST(PPUtilityTemplates, TemplatesAreFoundByPathAndTheProgressViewNeedsAnId) {
    testsupport::TempDir content;
    content.Write("Resources/PPPrefabs/PPTruthProgress.json", R"({ "name": "Progress", "rect": { "sizeDelta": [600, 300] } })");
    testsupport::TestEngine::Options o;
    o.extraAssetRoots = {content.path()};
    testsupport::TestEngine eng(o);

    EXPECT_TRUE(PPUtility::HasPrefab("PPPrefabs/PPTruthProgress"));
    EXPECT_FALSE(PPUtility::HasPrefab("PPPrefabs/Nowhere"));
    // This check must come before the LoadPrefab calls, since loading a missing template writes to
    // the log.
    EXPECT_TRUE(eng.log().texts().empty()) << "asking is silent";
    EXPECT_NE(PPUtility::LoadPrefab("PPPrefabs/PPTruthProgress"), nullptr);
    EXPECT_EQ(PPUtility::LoadPrefab("PPPrefabs/Nowhere"), nullptr);
    EXPECT_TRUE(eng.log().contains("没找到对应的预制体 _path:PPPrefabs/Nowhere"));

    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    std::map<std::string, std::string> seen;
    int binds = 0, closes = 0;
    // The binder stands in for the code that fills the view. It calls done at once, so the close
    // callback has already run when ShowProgressView returns.
    PPUtility::InstallProgressViewBinder(
        [&](engine::Transform* view, const std::map<std::string, std::string>& map, std::function<void()> done) {
            ++binds;
            EXPECT_EQ(view->parent(), &canvas->transform());
            seen = map;
            done();
        });
    // The close callback is counted here too, so the later check for exactly one close also proves
    // that this refused call never ran it.
    PPUtility::ShowProgressView({{"name", "Watch"}}, [&] { ++closes; });
    EXPECT_EQ(binds, 0) << "no \"id\", no view";
    EXPECT_EQ(canvas->transform().childCount(), 0);
    PPUtility::ShowProgressView({{"id", "7"}, {"name", "Watch"}}, [&] { ++closes; });
    EXPECT_EQ(binds, 1);
    EXPECT_EQ(seen.at("id"), "7");
    EXPECT_EQ(closes, 1);
    // Calling done does not remove the view; it is still under the canvas and is used below.
    EXPECT_EQ(canvas->transform().childCount(), 1);
    // The installed binder refers to locals of this test, so it has to be removed before they go
    // out of scope.
    PPUtility::InstallProgressViewBinder(nullptr);

    engine::Transform& rect = canvas->transform().GetChild(0)->gameObject()->transform();
    // Only the height changes, from the template's 300 to 420; the width of 600 must survive.
    PPUtility::SetHeight(&rect, 420);
    EXPECT_EQ(rect.sizeDelta().x, 600.0f);
    EXPECT_EQ(rect.sizeDelta().y, 420.0f);
}

}  // namespace
