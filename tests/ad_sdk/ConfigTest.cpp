// Reading the shipped configuration, the loader hook, and what an uninitialised front does.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "ad_sdk/mediation/LumenSDKAd.h"
#include "ad_sdk/front/LumenSDKConfig.h"
#include "platform/ui/render/Screen.h"

using namespace LumenSDKNS;
using adtest::AdSdkFixture;

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    // False means that ParseFileContent returns null and the whole text is refused, not just the
    // offending key.
    bool accepted;
    const char* logLine;  // expected in the log ("" = no check)
    // A plain function pointer, so the lambdas in the table cannot capture anything; null means
    // there is nothing further to check.
    void (*check)(const LumenSDKConfig&);
};

TEST(LumenSDKConfigTest, ParseFileContentReadsTypedKeysAndRejectsWrongKinds) {
    // A value of the wrong kind refuses the whole text, and for integers that includes 320.0 and
    // 3e2, although both are whole numbers. A proper integer that is merely out of range is
    // milder: 3000000000 exceeds 2147483647, so it is logged, the default is used and the rest is
    // kept.
    const ParseCase cases[] = {
        {"empty text", "", false, "LumenSDK fail to read config file", nullptr},
        {"not an object", "[1]", false, "LumenSDK fail to read config file", nullptr},
        {"broken JSON", "{\"gameName\":", false, "LumenSDK fail to read config file", nullptr},
        {"empty object: defaults from the screen width", "{}", true, "LumenSDK load config success from file ",
         [](const LumenSDKConfig& c) {
             EXPECT_EQ(c.bannerWidth, 1070);
             EXPECT_EQ(c.bannerHeight, 178);
             EXPECT_FALSE(c.chn);
             EXPECT_FALSE(c.debug);
             EXPECT_EQ(c.gameName, std::nullopt);
             // Unlike gameName, which is none when the key is absent, appleid starts as an empty
             // string.
             EXPECT_EQ(c.appleid, std::string());
         }},
        {"every key", adtest::kFullConfig, true, "",
         [](const LumenSDKConfig& c) {
             EXPECT_EQ(c.gameName, "PuzzleTest");
             EXPECT_EQ(c.adjustAppkey, "adj");
             EXPECT_EQ(c.vantraKey, "vkey-1234");
             EXPECT_EQ(c.ryKey, "ry");
             EXPECT_EQ(c.ryChannel, "store");
             EXPECT_EQ(c.toponAppid, "app");
             EXPECT_EQ(c.toponKey, "mkey-5678");
             EXPECT_EQ(c.rewardPlacementId, "rew-unit");
             EXPECT_EQ(c.interstitialPlacementId, "int-unit");
             EXPECT_EQ(c.bannePlacementId, "ban-unit");
             EXPECT_EQ(c.adtag, "tag1");
             EXPECT_TRUE(c.debug);
         }},
        {"debug as the string \"true\"", R"({"debug":"true"})", false, "get config from file getting unknow error", nullptr},
        {"debug true", R"({"debug":true})", true, "", [](const LumenSDKConfig& c) { EXPECT_TRUE(c.debug); }},
        {"chn null", R"({"chn":null})", false, "get config from file getting unknow error", nullptr},
        {"bannerWidth 0 gives the default", R"({"bannerWidth":0,"bannerHeight":-3})", true, "",
         [](const LumenSDKConfig& c) {
             // Zero and negative sizes count as not set, so both fall back to the defaults derived
             // from the screen.
             EXPECT_EQ(c.bannerWidth, 1070);
             EXPECT_EQ(c.bannerHeight, 178);
         }},
        {"integers as given", R"({"bannerWidth":320,"bannerHeight":50})", true, "",
         [](const LumenSDKConfig& c) {
             EXPECT_EQ(c.GetBannerWidth(), 320);
             EXPECT_EQ(c.GetBannerHeight(), 50);
         }},
        {"integer with a fraction", R"({"bannerWidth":320.0})", false, "get config from file getting unknow error", nullptr},
        {"integer with an exponent", R"({"bannerWidth":3e2})", false, "get config from file getting unknow error", nullptr},
        {"integer as text", R"({"bannerHeight":"50"})", false, "get config from file getting unknow error", nullptr},
        {"integer null", R"({"bannerHeight":null})", false, "get config from file getting unknow error", nullptr},
        {"integer beyond 32 bits gives the default", R"({"bannerWidth":3000000000})", true, "is too large",
         [](const LumenSDKConfig& c) { EXPECT_EQ(c.bannerWidth, 1070); }},
        {"string null gives none", R"({"gameName":null,"adtag":null})", true, "",
         [](const LumenSDKConfig& c) {
             // Null is accepted for strings and means none, whereas null for a flag or an integer
             // refuses the file.
             EXPECT_EQ(c.gameName, std::nullopt);
             EXPECT_EQ(c.adtag, std::nullopt);
         }},
        {"string as a number", R"({"androidTopOnKey":5})", false, "get config from file getting unknow error", nullptr},
        {"unknown keys are ignored", R"({"somethingElse":[1,2]})", true, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a line logged by an earlier case cannot satisfy the
        // check of a later one.
        testsupport::LogCapture log;
        auto cfg = LumenSDKConfig::ParseFileContent(c.text);
        ASSERT_EQ(cfg != nullptr, c.accepted) << log.dump();
        if (*c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        }
        if (cfg && c.check) c.check(*cfg);
    }
}

TEST(LumenSDKConfigTest, BannerDefaultsFollowTheScreenWidthAtThatMoment) {
    testsupport::LogCapture quiet;
    // The size must be set before parsing, because the defaults are worked out during the parse
    // and stored in the config.
    engine::Screen::SetSize(720, 1280);
    auto cfg = LumenSDKConfig::ParseFileContent("{}");
    // Restored before the first assertion: a failing ASSERT leaves the test at once and would
    // otherwise pass the small screen on to later tests.
    engine::Screen::Reset();
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->bannerWidth, 710);
    // The numbers fit a width ten below the screen's and a height of one sixth of that, cut to an
    // integer: 720 - 10 = 710, and 710 / 6 = 118.3 gives 118.
    EXPECT_EQ(cfg->bannerHeight, 118);
}

TEST(LumenSDKConfigTest, DebugTextKeepsVendorKeysOutOfTheLog) {
    testsupport::LogCapture quiet;
    auto cfg = LumenSDKConfig::ParseFileContent(adtest::kFullConfig);
    ASSERT_NE(cfg, nullptr);
    std::string s = cfg->toString();
    EXPECT_NE(s.find("rewardPlacementId=\"rew-unit\""), std::string::npos) << s;
    EXPECT_EQ(s.find("mkey-5678"), std::string::npos) << s;
    EXPECT_EQ(s.find("vkey-1234"), std::string::npos) << s;
    // The name of the key stays visible with a fixed mask, so the text still shows that the field
    // exists.
    EXPECT_NE(s.find("toponKey=****"), std::string::npos) << s;
}

TEST_F(AdSdkFixture, EmptyFileWithAPassThroughLoaderLeavesTheFrontUninitialised) {
    Boot("");
    // Empty text parses to null and this loader returns it unchanged, so the front ends up with no
    // configuration from either source.
    LumenSDKConfig::SetLumenSDKConfigLoader([](LumenSDKConfigPtr c) { return c; });
    int attributed = 0;
    LumenSDK::SetAttributionInfoListener(engine::Owner::Process(), [&](const AttributionInfo&) { ++attributed; });
    LumenSDK::Log("before_init", {{"k", "v"}});
    LumenSDK* front = StartFront();
    ASSERT_NE(front, nullptr);
    Frames(600, 0.05);  // 30 s

    std::vector<std::string> wanted = {"LumenSDK fail to read config file", "LumenSDK run config loader",
                                       "config load finish and callback", "LumenSDK fail to get any config from file or code"};
    size_t at = 0;
    // Looks for the four lines in this order but allows others in between: the position moves on
    // only when the next wanted line matches exactly.
    for (auto& line : log().texts())
        if (at < wanted.size() && line == wanted[at]) ++at;
    EXPECT_EQ(at, wanted.size()) << log().dump();
    EXPECT_FALSE(front->hasInit);
    EXPECT_EQ(LumenSDK::config, nullptr);
    EXPECT_EQ(LumenSDK::GetStaticInfo(), nullptr);
    EXPECT_TRUE(engine::vendor::HouseAds::Units().empty());  // no ad was ever asked for
    EXPECT_FALSE(LumenSDKAd::instance()->HasReward());
    EXPECT_TRUE(transport.sent.empty());                     // records are kept, never sent
    // Only "before_init" is waiting, so a front that failed to initialise adds no records of its
    // own during the 30 s.
    EXPECT_EQ(LumenSDKAnalytics::instance().QueueSize(), 1u);
    EXPECT_EQ(attributed, 0);
    EXPECT_FALSE(engine::vendor::AttributionVendor::started());
}

TEST_F(AdSdkFixture, TheLoaderMayAmendWhatTheFileGave) {
    Boot(R"({"androidTopOnKey":"mkey-5678","androidToponRewardPlacementId":"file-unit"})");
    LumenSDKConfig::SetLumenSDKConfigLoader([](LumenSDKConfigPtr c) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // lambda that returns one.
        EXPECT_NE(c, nullptr);
        c->rewardPlacementId = "loader-unit";
        return c;
    });
    LumenSDK* front = StartFront();
    Frames(3);
    ASSERT_TRUE(front->hasInit);
    EXPECT_EQ(LumenSDK::config->rewardPlacementId, "loader-unit");
    EXPECT_TRUE(LumenSDKAd::instance()->HasReward());
    // The ad is loaded under the loader's id and not under "file-unit", which shows that the
    // loader runs before the first ad is requested.
    EXPECT_EQ(engine::vendor::HouseAds::GetAdInfo("loader-unit").state, engine::vendor::HouseAdLoadState::Ready);
}

TEST_F(AdSdkFixture, ALoaderMayAlsoSupplyTheWholeConfiguration) {
    Boot("not json at all");
    LumenSDKConfig::SetLumenSDKConfigLoader([](LumenSDKConfigPtr c) {
        // Text that cannot be parsed does not bypass the loader; it is called with null and may
        // return a configuration of its own.
        EXPECT_EQ(c, nullptr);
        auto mine = std::make_shared<LumenSDKConfig>();
        mine->gameName = "FromCode";
        return mine;
    });
    LumenSDK* front = StartFront();
    ASSERT_TRUE(front->hasInit);
    // The device info takes its game name from the configuration finally chosen, whether that came
    // from the file or from code.
    EXPECT_EQ(LumenSDK::GetStaticInfo()->gameName, "FromCode");
}

}  // namespace
