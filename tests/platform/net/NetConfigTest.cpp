/*
 * Checks the network settings, which are reached through static functions and so are shared by the
 * whole process. Start writes a config file and an optional key file, brings up an engine on that
 * content root and resets NetConfig, so that the getters answer from the new files. Tests then
 * apply command-line options on top and check which value wins. Bad input must leave the earlier
 * value, the default or an empty string, and several cases also look for a line in the engine's
 * log.
 */
#include <gtest/gtest.h>

#include "platform/net/NetConfig.h"
#include "support/TestEngine.h"

using engine::NetConfig;

namespace {

// Content roots with a StreamingAssets/NetConfig.json of our own.
class NetConfigTest : public ::testing::Test {
protected:
    // Declared before the engine, so the directory outlives the engine that reads from it.
    testsupport::TempDir content;
    std::unique_ptr<testsupport::TestEngine> eng;

    // An empty key writes no key file, and does not remove one left by an earlier Start in the
    // same test.
    void Start(const std::string& netConfig, const std::string& key) {
        content.Write("StreamingAssets/NetConfig.json", netConfig);
        if (!key.empty()) content.Write("StreamingAssets/test.key", key);
        testsupport::TestEngine::Options o;
        o.assetRoots = {content.path()};
        // Assigning the new engine directly would construct it while the old one still exists.
        eng.reset();  // one engine harness at a time
        eng = std::make_unique<testsupport::TestEngine>(o);
        // This comes last, when the files and the asset root are in place, so that nothing read
        // earlier stays in use.
        NetConfig::Reset();
    }
    // Settings changed by options would otherwise carry over into the next test.
    void TearDown() override { NetConfig::Reset(); }
};

const char* kFile = R"({"redeemUrl":"http://127.0.0.1:18080/","timeUrl":"http://time.example:81",
                        "logUrl":"https://logs.example","wireKeyFile":"test.key"})";

}  // namespace

TEST_F(NetConfigTest, ReadsTheShippedFileAndItsKeyFile) {
    // The key has 16 characters, and the line end after them is not part of it. The slash at the
    // end of redeemUrl is dropped as well.
    Start(kFile, "K3yK3yK3yK3yK3y!\n");
    EXPECT_EQ(NetConfig::RedeemUrl(), "http://127.0.0.1:18080");
    EXPECT_EQ(NetConfig::TimeUrl(), "http://time.example:81");
    EXPECT_EQ(NetConfig::LogUrl(), "https://logs.example");
    EXPECT_EQ(NetConfig::WireKey(), "K3yK3yK3yK3yK3y!");
    EXPECT_EQ(NetConfig::WireKeyFile(), content.path() + "/StreamingAssets/test.key");
}

TEST_F(NetConfigTest, CommandLineOptionsWinOverTheFile) {
    Start(kFile, "K3yK3yK3yK3yK3y!");
    std::string other = content.Write("other.key", "0123456789abcdef");
    // This one option replaces both the redeem and the time address; the separate options further
    // down then replace each of them again.
    EXPECT_TRUE(NetConfig::ApplyOption("--server", "http://10.0.0.2:9000"));
    EXPECT_TRUE(NetConfig::ApplyOption("--log-url", "http://10.0.0.3"));
    // The option name is accepted without its leading dashes too.
    EXPECT_TRUE(NetConfig::ApplyOption("wire-key-file", other));
    EXPECT_EQ(NetConfig::RedeemUrl(), "http://10.0.0.2:9000");
    EXPECT_EQ(NetConfig::TimeUrl(), "http://10.0.0.2:9000");
    EXPECT_EQ(NetConfig::LogUrl(), "http://10.0.0.3");
    EXPECT_EQ(NetConfig::WireKey(), "0123456789abcdef");
    EXPECT_TRUE(NetConfig::ApplyOption("--redeem-url", "https://redeem.example/"));
    EXPECT_TRUE(NetConfig::ApplyOption("--time-url", "http://t.example"));
    EXPECT_EQ(NetConfig::RedeemUrl(), "https://redeem.example");
    EXPECT_EQ(NetConfig::TimeUrl(), "http://t.example");

    // Only the first entry spells out std::pair; the list type is deduced from it, and the other
    // braces are converted to that type.
    for (auto [name, value] : {std::pair{"--server", "ftp://x"}, {"--redeem-url", "not a url"},
                               {"--time-url", "http://"}, {"--wire-key-file", ""}, {"--nonsense", "x"}})
        EXPECT_FALSE(NetConfig::ApplyOption(name, value)) << name << " " << value;
    EXPECT_EQ(NetConfig::RedeemUrl(), "https://redeem.example") << "a refused option changes nothing";
    std::string help = NetConfig::OptionsHelp();
    for (const char* o : {"--server", "--redeem-url", "--time-url", "--log-url", "--wire-key-file"})
        EXPECT_NE(help.find(o), std::string::npos) << o;
}

TEST_F(NetConfigTest, UnusableKeyFilesGiveNoKeyAndNeverLogTheKey) {
    // The last text has 15 characters and two line ends. With one line end removed it is 16 bytes
    // long, but still no key.
    const std::string cases[] = {"tooshort", "exactly-16-bytes-plus-more", "", "0123456789abcde\n\n"};
    for (const auto& text : cases) {
        // Start writes no file for an empty key, so a placeholder goes in first and is then
        // overwritten. This way the empty case tests a file that exists with no content.
        Start(kFile, "placeholder");
        content.Write("StreamingAssets/test.key", text);
        NetConfig::Reset();
        EXPECT_EQ(NetConfig::WireKey(), "") << text;
        EXPECT_TRUE(eng->log().contains("wire key file")) << eng->log().dump();
        // An empty text has no first characters to look for in the log.
        if (!text.empty()) {
            EXPECT_FALSE(eng->log().contains(text.substr(0, 8))) << eng->log().dump();
        }
    }
    // Without a wireKeyFile entry the key is empty too, but the log line is a different one.
    Start(R"({"redeemUrl":"http://127.0.0.1:1"})", "");
    EXPECT_EQ(NetConfig::WireKey(), "");
    EXPECT_TRUE(eng->log().contains("no wire key file"));
}

TEST_F(NetConfigTest, ABrokenFileLeavesTheServicesWithoutAddress) {
    // The three files fail at different levels: no JSON at all, an object with unusable values,
    // and valid JSON that is not an object.
    const char* files[] = {"not json", R"({"redeemUrl":42,"timeUrl":"ftp://x"})", "[1,2]"};
    for (const char* f : files) {
        Start(f, "");
        EXPECT_EQ(NetConfig::RedeemUrl(), "") << f;
        EXPECT_EQ(NetConfig::TimeUrl(), "") << f;
        EXPECT_FALSE(eng->log().errors().empty()) << f;
    }
}

TEST_F(NetConfigTest, TheCashWaitAndTheAlternateLogEndpointAreSettingsWithOptions) {
    Start(R"({"logUrl":"http://logs.example","chnLogUrl":"http://chn.example/","cashWaitSeconds":2.5})", "");
    EXPECT_EQ(NetConfig::ChnLogUrl(), "http://chn.example");
    EXPECT_EQ(NetConfig::LogUrl(), "http://logs.example") << "the alternate endpoint is its own entry";
    EXPECT_DOUBLE_EQ(NetConfig::CashWaitSeconds(), 2.5);
    EXPECT_TRUE(NetConfig::ApplyOption("--cash-wait", "0.25"));
    EXPECT_TRUE(NetConfig::ApplyOption("--chn-log-url", "http://other.example"));
    EXPECT_DOUBLE_EQ(NetConfig::CashWaitSeconds(), 0.25);
    EXPECT_EQ(NetConfig::ChnLogUrl(), "http://other.example");
    EXPECT_EQ(NetConfig::LogUrl(), "http://logs.example");
    // The wait must be a whole, finite number above zero. 1e9 is such a number and is still
    // refused, so there is an upper bound as well.
    for (const char* bad : {"", "0", "-1", "ten", "1e9", "nan", "3s"})
        EXPECT_FALSE(NetConfig::ApplyOption("--cash-wait", bad)) << bad;
    EXPECT_DOUBLE_EQ(NetConfig::CashWaitSeconds(), 0.25) << "a refused value changes nothing";
    std::string help = NetConfig::OptionsHelp();
    EXPECT_NE(help.find("--cash-wait"), std::string::npos);
    EXPECT_NE(help.find("--chn-log-url"), std::string::npos);

    // A file value that is not usable keeps the default, with a line saying so.
    for (const char* file : {R"({"cashWaitSeconds":"10"})", R"({"cashWaitSeconds":0})", R"({"cashWaitSeconds":-3})"}) {
        Start(file, "");
        EXPECT_DOUBLE_EQ(NetConfig::CashWaitSeconds(), NetConfig::kDefaultCashWaitSeconds) << file;
        EXPECT_TRUE(eng->log().contains("cashWaitSeconds")) << file;
    }
    // Settings that are simply absent give the default wait and an empty alternate address.
    Start(R"({"redeemUrl":"http://127.0.0.1:1"})", "");
    EXPECT_DOUBLE_EQ(NetConfig::CashWaitSeconds(), NetConfig::kDefaultCashWaitSeconds);
    EXPECT_EQ(NetConfig::ChnLogUrl(), "");
}

// An address needs a host: what is left of "http:///" once its slashes are trimmed ("http:") is no
// address, from the command line or from the file.
TEST_F(NetConfigTest, AddressesWithoutAHostOrWithABadPortAreRefused) {
    // In the first rows a path, query, fragment, user or port stands where the host should be. The
    // next have a port that is empty, not a number or outside 1 to 65535, and the last have an
    // empty or unclosed bracket host or stray text after it.
    const char* bad[] = {"http:///", "https:///", "http:///path", "http://?q", "http://#f", "http://@",
                         "http://user@/", "http://:8080", "http://host:", "http://host:0", "http://host:65536",
                         "http://host:80x", "http://[]:80", "http://[::1", "http://[::1]x", "http://[::1]:"};
    for (const char* url : bad) {
        // Each address is tried both ways, with a fresh start for each. As an option it must leave
        // the file's address in place; in the file it gives an empty address and a log line that
        // names the entry.
        Start(kFile, "");
        EXPECT_FALSE(NetConfig::ApplyOption("--server", url)) << url;
        EXPECT_EQ(NetConfig::RedeemUrl(), "http://127.0.0.1:18080") << url;
        Start(std::string(R"({"redeemUrl":")") + url + R"("})", "");
        EXPECT_EQ(NetConfig::RedeemUrl(), "") << url;
        EXPECT_TRUE(eng->log().contains("redeemUrl")) << url;
    }
    // Only the slash at the end goes: /base/ becomes /base, while user, port and query stay. 65535
    // is the highest port, and a query may follow the host directly.
    const std::pair<const char*, const char*> good[] = {
        {"http://h", "http://h"},
        {"http://h:1/", "http://h:1"},
        {"https://user:pw@h.example:65535/base/", "https://user:pw@h.example:65535/base"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://[::1]", "http://[::1]"},
        {"http://h?x=1", "http://h?x=1"},
    };
    for (auto [url, kept] : good) {
        // A fresh start for each row keeps an address accepted in the row before from passing for
        // this one.
        Start(kFile, "");
        EXPECT_TRUE(NetConfig::ApplyOption("--redeem-url", url)) << url;
        EXPECT_EQ(NetConfig::RedeemUrl(), kept) << url;
    }
}
