// The attribution vendor stand-in: its option, its conversion data and converter, one answer per
// start through an engine message, and its stored install id.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Object.h"
#include "platform/vendor/AttributionVendor.h"
#include "platform/vendor/VendorStore.h"
#include "support/TestEngine.h"

using namespace engine;
using engine::vendor::AttributionVendor;

namespace {

// Drives AttributionVendor with a listener component that records each engine message as a name
// and argument pair, so a test can read off what was delivered and when. The option and converter
// tests call the vendor's functions directly. The delivery tests share a fixture, call Init and
// Start, with Configure before them where the answer matters, and then step the engine, because
// the answer arrives as engine time passes. The install id test works on the stored side: it
// reloads the store and switches the data folder to see which of the two changes the id.
class MessageSink : public Component {
public:
    std::vector<std::pair<std::string, std::string>> got;
    void OnMessage(const std::string& method, const std::string& arg) override { got.emplace_back(method, arg); }
};

TEST(AttributionVendorTest, ParsesTheCommandLineOption) {
    struct Case {
        const char* text;
        bool ok;
        const char* source;
        const char* campaign;
        const char* site;
        double delay;
        bool fail;
    };
    // A row that gives no delay expects 0.5, the default. In the rejected rows the values after
    // the flag are fillers, since the loop leaves before it compares them.
    const Case cases[] = {
        {"organic", true, "", "", "", 0.5, false},
        {"", true, "", "", "", 0.5, false},
        {"media_source=ads_net,campaign=spring", true, "ads_net", "spring", "", 0.5, false},
        {"media_source=x,site_id=s9,creative=c,delay=0,fail=1", true, "x", "", "s9", 0.0, true},
        {"campaign=only", true, "", "only", "", 0.5, false},  // no source: still organic
        {"media_source", false, "", "", "", 0, false},
        {"colour=red", false, "", "", "", 0, false},
        {"delay=-1", false, "", "", "", 0, false},
        {"fail=yes", false, "", "", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AttributionVendor::Answer a;
        // A marker with two uses: a rejected option must leave the answer as it was, and an
        // accepted one must replace the marker with the row's source.
        a.source = "untouched";
        std::string error;
        // A mismatch ends the whole test here, so later rows are not tried; the trace names the
        // row and the message shows the parser's own error.
        ASSERT_EQ(AttributionVendor::ParseOption(c.text, a, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(a.source, "untouched");
            continue;
        }
        EXPECT_EQ(a.source, c.source);
        EXPECT_EQ(a.campaign, c.campaign);
        EXPECT_EQ(a.siteId, c.site);
        EXPECT_DOUBLE_EQ(a.delaySeconds, c.delay);
        EXPECT_EQ(a.fail, c.fail);
    }
}

TEST(AttributionVendorTest, ConversionDataRoundTripsThroughTheConverter) {
    // The conversions are static calls; the engine is up for its log, which the last check reads.
    testsupport::TestEngine eng;
    AttributionVendor::Answer organic;
    auto m = AttributionVendor::ConversionDataToMap(AttributionVendor::ConversionText(organic));
    EXPECT_EQ(m.at("install_status"), "Organic");
    // An organic install leaves the source out altogether, so readers of the map must test for the
    // key and not for a blank value.
    EXPECT_EQ(m.count("source"), 0u);

    AttributionVendor::Answer paid;
    paid.source = "ads_net";
    paid.siteId = "site-7";
    paid.creative = "banner-a";
    m = AttributionVendor::ConversionDataToMap(AttributionVendor::ConversionText(paid));
    EXPECT_EQ(m.at("install_status"), "Non-organic");
    EXPECT_EQ(m.at("source"), "ads_net");
    EXPECT_EQ(m.at("site_id"), "site-7");
    EXPECT_EQ(m.at(""), "banner-a");
    EXPECT_EQ(m.count("campaign"), 0u);  // not configured: absent

    m = AttributionVendor::ConversionDataToMap(R"({"a":null,"b":3,"c":true,"d":"x"})");
    // A JSON null keeps its key and has no value, unlike a missing key, for which at() would
    // throw. Numbers and booleans come back as their JSON text.
    EXPECT_EQ(m.at("a"), std::nullopt);
    EXPECT_EQ(m.at("b"), "3");
    EXPECT_EQ(m.at("c"), "true");
    EXPECT_EQ(m.at("d"), "x");

    // Unreadable text gives an empty map and a log line, not an exception, so a caller sees the
    // same result as for an empty object.
    EXPECT_TRUE(AttributionVendor::ConversionDataToMap("not json").empty());
    EXPECT_TRUE(eng.log().contains("not a JSON object"));
}

class AttributionDelivery : public ::testing::Test {
protected:
    testsupport::TestEngine eng;
    // Belongs to its GameObject, not to the fixture. After that object is destroyed the pointer
    // must not be used.
    MessageSink* sink = nullptr;
    void SetUp() override { sink = GameObject::Create("Listener")->AddComponent<MessageSink>(); }
};

TEST_F(AttributionDelivery, AnswersOnceAfterTheDelayAsAnEngineMessage) {
    AttributionVendor::Answer a;
    a.source = "ads_net";
    a.campaign = "spring";
    a.delaySeconds = 0.5;
    AttributionVendor::Configure(a);
    AttributionVendor::Init("key", "", sink);
    AttributionVendor::Start();
    AttributionVendor::Start();  // a second start asks nothing more
    // This step is not part of the count below. 24 steps of 0.02 make 0.48 s, still short of the
    // 0.5 s delay; the 25th reaches 0.50 s and the answer is due.
    eng.Step(1);
    eng.Step(24, 0.02);  // 0.48 s
    EXPECT_TRUE(sink->got.empty());
    eng.Step(1, 0.02);
    ASSERT_EQ(sink->got.size(), 1u);
    EXPECT_EQ(sink->got[0].first, AttributionVendor::kConversionData);
    auto m = AttributionVendor::ConversionDataToMap(sink->got[0].second);
    EXPECT_EQ(m.at("campaign"), "spring");
    // Runs on well past the delay: had the second Start asked again, a second message would be in
    // the sink by now.
    eng.Step(120);
    EXPECT_EQ(sink->got.size(), 1u);
}

TEST_F(AttributionDelivery, WithoutAKeyNoAnswerComesAndAFailureIsAMessageToo) {
    AttributionVendor::Init("", "", sink);
    AttributionVendor::Start();
    // Silence can be shown just by waiting, so the engine runs far longer than a delivery takes
    // before the sink is checked.
    eng.Step(180);
    EXPECT_TRUE(sink->got.empty());
    EXPECT_TRUE(eng.log().contains("without a key"));

    // Begins the second half with a clean vendor, so that the Init and Start above have no say in
    // it.
    AttributionVendor::Reset();
    AttributionVendor::Answer a;
    a.fail = true;
    // With no delay two steps are enough for the failure to arrive.
    a.delaySeconds = 0;
    AttributionVendor::Configure(a);
    AttributionVendor::Init("key", "", sink);
    AttributionVendor::Start();
    eng.Step(2);
    ASSERT_EQ(sink->got.size(), 1u);
    EXPECT_EQ(sink->got[0].first, AttributionVendor::kConversionFailed);
}

TEST_F(AttributionDelivery, NoAnswerReachesADestroyedListener) {
    AttributionVendor::Init("key", "", sink);
    AttributionVendor::Start();
    // Destroyed after Start, so the answer is already on its way when its listener goes.
    GameObject::Destroy(sink->gameObject());
    eng.Step(120);  // nothing to deliver to, nothing crashes
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
}

TEST(AttributionInstallIdTest, IsStoredAndStableAcrossRuns) {
    // Declared outside the block so that the ids can be compared after the engine and both folders
    // are gone.
    std::string first, again, other;
    {
        testsupport::TestEngine eng;
        // Drops what an earlier test left in memory; the first id then belongs to this engine's
        // data folder.
        engine::vendor::VendorStoreReload();
        first = AttributionVendor::GetInstallId();
        EXPECT_EQ(AttributionVendor::GetInstallId(), first);
        engine::vendor::VendorStoreReload();  // a new run reads it from the data folder
        again = AttributionVendor::GetInstallId();
        testsupport::TempDir elsewhere;
        // No reload follows the switch: the new folder by itself must lead to another id.
        Application::SetPersistentDataPath(elsewhere.path());
        other = AttributionVendor::GetInstallId();
    }
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

}  // namespace
