// The game binary from its first scene against a loopback stand-in that records every request:
// what identifiers leave the phone with the self-player's privacy answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/StandInServer.h"
#include "platform/net/WireCodec.h"
#include "support/GameProcess.h"

namespace {

// Plays the game against a local server that records each request, then searches the recorded text
// for identifiers. RunWith starts the game with one consent answer and runs it until both a
// configuration and a log request have been seen. Carries then tells a filled field from an empty
// one. The game and the scan share this key through a file, so that encrypted bodies can be read.
const char* kKey = "k3y-0f-16-chars!";
const char* kLogRoute = "__logs__";

// What one run sent. The two flags show that the requests which could carry identifiers were
// really made.
struct Capture {
    std::vector<std::string> texts;  // method, path, headers and the (decrypted) body of each
    bool sawConfig = false, sawLogs = false;
};

Capture RunWith(const std::string& answer, const std::string& dataDir) {
    // Each request gets a 404: the test needs what the game sends, not what it would do with an
    // answer.
    testsupport::StandInServer server([](const testsupport::StandInServer::Request&) {
        testsupport::StandInServer::Reply r;
        r.status = 404;
        return r;
    });
    // The key lies beside the data folder, not in it. The ".." resolves only if dataDir already
    // exists, so the caller creates it first.
    const std::string keyFile = dataDir + "/../wire.key";
    // The temporary stream closes at the end of this statement, so the key is on disk before the
    // game starts.
    std::ofstream(keyFile) << kKey;
    std::vector<std::string> args = {"--data-dir", dataDir, "--headless", "--fixed-dt", "0.0166667", "--autoplay",
                                     "--server", server.url(), "--wire-key-file", keyFile, "--cash-wait", "2"};
    if (!answer.empty()) args.insert(args.end(), {"--autoplay-consent", answer});
    Capture c;
    auto scan = [&] {
        // Scan runs repeatedly over the whole request list, so it starts from nothing each time
        // and adds no request twice.
        c.texts.clear();
        c.sawConfig = c.sawLogs = false;
        for (auto& r : server.requests()) {
            std::string text = r.method + " " + r.path + "\n";
            for (auto& [k, v] : r.headers) text += k + ": " + v + "\n";
            auto plain = engine::WireCodec::Decrypt(r.body, kKey);
            // A body that does not decrypt with the key is searched as it came.
            text += plain ? *plain : r.body;
            if (text.find("\"gameId\"") != std::string::npos && text.find("\"channel\"") != std::string::npos)
                c.sawConfig = true;
            if (text.find(kLogRoute) != std::string::npos) c.sawLogs = true;
            c.texts.push_back(text);
        }
        return c.sawConfig && c.sawLogs;
    };
    const auto run = testsupport::RunGameUntilTrue(args, scan, 90);
    EXPECT_TRUE(run.reached) << run.run.output;
    server.Stop();
    // Requests may have arrived after the last scan, so the list is read once more when the server
    // has stopped.
    scan();
    return c;
}

// Whether some `"key":"<non-empty>"` occurs.
bool Carries(const std::string& all, const std::string& key) {
    const std::string open = "\"" + key + "\":\"";
    // An empty value does not end the search: with "idfa":"" followed by "idfa":"g1", the first
    // hit is passed over and the second returns true.
    for (size_t at = all.find(open); at != std::string::npos; at = all.find(open, at + 1))
        if (at + open.size() < all.size() && all[at + open.size()] != '"') return true;
    return false;
}

}  // namespace

TEST(E2EPrivacy, NoAdvertisingOrPlatformIdLeavesWithRejectAndBothDoWithAccept) {
    for (const std::string answer : {"reject", "accept"}) {
        SCOPED_TRACE(answer);
        testsupport::TempDir root;
        const std::string data = root / "data";
        std::filesystem::create_directories(data);
        Capture c = RunWith(answer, data);
        // Without both requests the reject case would pass merely because nothing had been sent.
        ASSERT_TRUE(c.sawConfig && c.sawLogs);
        std::string all;
        for (auto& t : c.texts) all += t + "\n";
        const bool accepted = answer == "accept";
        // The advertising id rides in the configuration and analytics; the platform id in analytics.
        EXPECT_EQ(Carries(all, "idfa"), accepted) << all;
        EXPECT_EQ(Carries(all, "androidId"), accepted) << all;
        EXPECT_EQ(Carries(all, "attrid"), accepted) << all;
        EXPECT_NE(all.find(std::string("\"answer\":\"") + answer + "\""), std::string::npos) << all;
    }
}
