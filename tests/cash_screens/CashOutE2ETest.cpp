// The cash-out end to end: the game binary, headless and autoplayed, against the reference server
// on loopback with the low-target economy. The player earns past the first item's value; at the
// next start the automatic prompt opens the cash-out panel (once per installation), the autoplay
// binds a mail and cashes out, the server stores the request, the balance drops by exactly the submitted amount, the
// review counts down and, 72 hours later with no verdict yet, reads "still under review"; a second submit
// while the request is pending sends nothing. Against a server that refuses: nothing is taken
// and nothing stays pending.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ServerProcess.h"
#include "support/GameProcess.h"
#include "support/CashProof.h"
#include "support/Command.h"
#include "support/FaultProxy.h"

namespace {

using testsupport::GameRun;
using testsupport::RunGame;
using testsupport::SettingOf;

std::string LowTargetEconomy() { return testsupport::SourceDir() + "/server/economy-low-target.json"; }

std::string Text(const std::optional<std::string>& raw) {
    if (!raw) return "";
    std::string s = *raw;
    if (s.size() >= 2 && s.front() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

double Number(const std::optional<std::string>& raw) {
    const std::string t = Text(raw);
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    return t.empty() || *end ? -1 : d;
}

// A cash-out record of the redeem SDK as --print-settings shows it (a JSON text in a setting).
nlohmann::json Record(const std::string& settings, const std::string& key) {
    const nlohmann::json all = nlohmann::json::parse(settings.substr(settings.find('{')), nullptr, false);
    if (!all.is_object() || !all.contains(key) || !all[key].is_string()) return nlohmann::json();
    return nlohmann::json::parse(all[key].get<std::string>(), nullptr, false);
}

// "2539" -> "25.39".
std::string CentsText(const nlohmann::json& record) {
    if (!record.is_object() || !record.contains("cents")) return "";
    const long long c = std::stoll(record["cents"].get<std::string>());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", c / 100, c % 100);
    return buf;
}

std::string UtcIn(std::chrono::hours h) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + h);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

class E2ECashOut : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    }
    // The runs wait on the server in real time: each ends by itself or on the log line it needs,
    // under a wall-clock cap.
    std::vector<std::string> Game() const {
        return {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667"};
    }
    GameRun Play(const std::string& url, int pictures) {
        auto args = Game();
        args.insert(args.end(), {"--autoplay", "--autoplay-levels", std::to_string(pictures), "--server", url});
        return testsupport::RunGameUntil(args, {});
    }
    GameRun Show(const std::string& path, std::vector<std::string> extra, const std::string& until) {
        auto args = Game();
        args.insert(args.end(), {"--autoplay", "--show-template", path});
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::RunGameUntil(args, {{until}});
    }
    std::string Settings() const { return RunGame({"--data-dir", data.path(), "--print-settings"}).output; }
    // The coin balance the game pays from; -1 when it cannot be read.
    double Balance() const {
        const auto b = testsupport::StoredBalance(testsupport::PrintedSettings(data.path()), "coin");
        return b ? b->amount : -1;
    }
    int64_t BalanceCents() const {
        const auto b = testsupport::StoredBalanceCents(data.path(), "coin");
        return b ? b->count() : -1;
    }
    std::string Reviews(const std::string& db) const {
        const std::string cmd = testsupport::BinDir() + "/puzzle-server --db " + db + " --reviews 2>&1";
        return testsupport::RunCommand(cmd).output;
    }

    testsupport::TempDir data, store;
};

TEST_F(E2ECashOut, TheAutoplayedPlayerCashesOutOnceAndWatchesTheReview) {
    const std::string db = store / "server.sqlite3";
    testsupport::ServerProcess server({"--db", db, "--economy", LowTargetEconomy()});

    const GameRun play = Play(server.url(), 2);
    ASSERT_TRUE(play.exitedWith(0)) << play.output;
    std::string s = Settings();
    const double earned = Balance();
    ASSERT_GE(earned, 25.0) << "two pictures reach the low target\n" << s;

    EXPECT_FALSE(play.has("autoplay: press cash out")) << "the prompt waits for the next start";

    // The next start: the wallet countdown sees the balance at the target and prompts. The run
    // ends once the review was read, before any more play adds to the balance. The prompt waits
    // on the time server's answer, held back here as a loaded machine holds it back: frames go
    // on meanwhile, and the player must wait on the answer rather than play on.
    testsupport::FaultProxy lateTime(server.port(), "/t", testsupport::Fault::Late);
    auto args = Game();
    args.insert(args.end(), {"--autoplay", "--server", server.url(), "--time-url", lateTime.url("t"),
                             "--wall-limit", "120"});
    const GameRun cashOut = RunGame(args, "autoplay: press close the review panel", 1);
    EXPECT_TRUE(cashOut.has("autoplay: press cash out (no mail bound yet)")) << cashOut.output;
    EXPECT_TRUE(cashOut.has("autoplay: press bind the mail")) << cashOut.output;
    EXPECT_TRUE(cashOut.has("accepted as review rv_")) << cashOut.output;
    EXPECT_TRUE(cashOut.has("autoplay: the review panel went from \"review completed within 7")) << cashOut.output;
    EXPECT_FALSE(cashOut.has("autoplay.player@example.com")) << "the mail in a log line";
    EXPECT_FALSE(cashOut.has("[Error]")) << cashOut.output;
    EXPECT_FALSE(cashOut.has("autoplay: press picture")) << "nothing was played before the prompt";

    s = Settings();
    EXPECT_EQ(SettingOf(s, "HadShowCashOutKey"), "1") << s;
    // One record of the cash-out, in the SDK: accepted, its amount, its acceptance time, no verdict.
    const nlohmann::json review = Record(s, "KOVP_settled_coin");
    ASSERT_TRUE(review.is_object()) << s;
    EXPECT_TRUE(review["accepted"].get<bool>()) << review.dump();
    EXPECT_GT(review["timestamp"].get<long long>(), 0) << review.dump();
    EXPECT_EQ(review["verdict"], "none") << review.dump();
    EXPECT_EQ(review["account"], "a***@e***.com") << review.dump();
    const std::string pending = CentsText(review);
    EXPECT_FALSE(pending.empty()) << s;
    for (const char* gone : {"CashOutMoneyKey", "startReviewDateKey", "CashOutOnItsWayKey"})
        EXPECT_FALSE(SettingOf(s, gone).has_value()) << gone << "\n" << s;
    EXPECT_EQ(Text(SettingOf(s, "mailAccountKey")), "autoplay.player@example.com");
    EXPECT_FALSE(SettingOf(s, "KOVP_pending_coin").has_value()) << s;
    const double left = Balance();

    std::string listing = Reviews(db);
    // The request holds the balance that was earned, to the cent.
    const size_t amountAt = listing.find("  amount ");
    ASSERT_NE(amountAt, std::string::npos) << listing;
    const std::string listed = listing.substr(amountAt + 9, listing.find(' ', amountAt + 9) - amountAt - 9);
    // One amount throughout: the earned total in whole cents (half away from zero) is what the
    // server stores, what the review panel shows and what left the balance.
    ASSERT_EQ(listed.size() - listed.find('.'), 3u) << "whole cents: " << listing;
    const double amount = Number(listed);
    EXPECT_LE(std::fabs(amount - earned), 0.005 + 1e-9) << "the nearest cent of " << earned << "\n" << listing;
    EXPECT_EQ(pending, listed) << s;
    EXPECT_TRUE(left >= 0 && left < 0.005) << "the whole balance was submitted; what stays is below a cent\n" << s;
    // Exactly that left the balance; one rounded up to its cent takes the whole balance.
    if (left > 0) {
        EXPECT_NEAR(earned - left, amount, 1e-9) << s;
    }
    EXPECT_NE(listing.find("mail a***@e***.com"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("autoplay.player"), std::string::npos) << listing;
    EXPECT_NE(listing.find("game start"), std::string::npos) << "the device's history beside it\n" << listing;

    // The prompt does not come again.
    const GameRun next = Play(server.url(), 1);
    ASSERT_TRUE(next.exitedWith(0)) << next.output;
    EXPECT_FALSE(next.has("autoplay: press cash out")) << next.output;

    // A second submit while the request is pending (the panel opened by hand) opens the review
    // and sends nothing.
    const GameRun again =
        Show("PPPrefabs/PPCashOut", {"--server", server.url()}, "autoplay: the review panel went from");
    ASSERT_TRUE(again.exitedWith(0)) << again.output;
    EXPECT_TRUE(again.has("autoplay: press cash out")) << again.output;
    EXPECT_FALSE(again.has("sent for review")) << again.output;
    EXPECT_TRUE(again.has("autoplay: the review panel went from")) << again.output;
    listing = Reviews(db);
    size_t requests = 0;
    for (size_t at = listing.find("\nreview "); at != std::string::npos; at = listing.find("\nreview ", at + 1)) ++requests;
    if (listing.rfind("review ", 0) == 0) ++requests;
    EXPECT_EQ(requests, 1u) << listing;

    // 73 hours later, on the device clock alone: the 72 hours are over, but the server, asked,
    // says the review is still open (no verdict yet): the panel does not claim it is completed.
    const GameRun later = Show("PPPrefabs/PPReviewProgress",
                               {"--redeem-url", server.url(), "--log-url", server.url(), "--time-url",
                                "http://127.0.0.1:1", "--utc-start", UtcIn(std::chrono::hours(73))},
                               "autoplay: the review panel went from \"still under review\" to \"still under review\"");
    ASSERT_TRUE(later.exitedWith(0)) << later.output;
    EXPECT_TRUE(later.has("for $" + pending)) << later.output;
}

TEST_F(E2ECashOut, AgainstAServerThatRefusesNothingIsTakenAndNothingStaysPending) {
    // The same economy, but its first item is out of reach: the server refuses the review.
    std::ifstream in(LowTargetEconomy());
    std::stringstream text;
    text << in.rdbuf();
    std::string economy = text.str();
    const std::string item = R"("item_name": "PayPal25", "value": 25)";
    const size_t at = economy.find(item);
    ASSERT_NE(at, std::string::npos);
    economy.replace(at, item.size(), R"("item_name": "PayPal25", "value": 100000)");
    const std::string refusing = store.Write("refusing.json", economy);
    const std::string db = store / "server.sqlite3";
    testsupport::ServerProcess server({"--db", db, "--economy", refusing});

    ASSERT_TRUE(Play(server.url(), 2).exitedWith(0));
    std::string s = Settings();
    const int64_t before = BalanceCents();
    ASSERT_GT(before, 0) << s;

    // Out of reach for the server, the target is also out of reach for the prompt: the panel is
    // opened by hand.
    const GameRun cashOut =
        Show("PPPrefabs/PPCashOut", {"--server", server.url()}, "autoplay: press close the cash-out panel");
    ASSERT_TRUE(cashOut.exitedWith(0)) << cashOut.output;
    EXPECT_TRUE(cashOut.has("refused (-1): review is not pass right now.price not reached")) << cashOut.output;
    EXPECT_TRUE(cashOut.has("autoplay: press close the cash-out panel")) << cashOut.output;

    s = Settings();
    EXPECT_EQ(BalanceCents(), before) << s;
    const nlohmann::json refused = Record(s, "KOVP_settled_coin");
    ASSERT_TRUE(refused.is_object()) << s;
    EXPECT_FALSE(refused["accepted"].get<bool>()) << refused.dump();
    EXPECT_FALSE(SettingOf(s, "KOVP_pending_coin").has_value()) << s;
    EXPECT_NE(Reviews(db).find("no cash-out requests"), std::string::npos);
}

}  // namespace
