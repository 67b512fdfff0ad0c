// The wallet's money against the operator's, end to end: the game binary, headless and autoplayed,
// against the reference server. With the low-target economy the listing's amount to pay is what
// left the balance, to the cent. With its first item under a condition the player has not met, a
// cash-out of the whole balance is refused by the game before anything is sent, and the same
// submission forged straight to the server is refused there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/net/WireCodec.h"
#include "support/CashProof.h"
#include "support/ServedGame.h"

namespace {

using testsupport::GameRun;
using testsupport::RunGame;

std::string LowTarget() { return testsupport::SourceDir() + "/server/economy-low-target.json"; }

class E2EWalletMoney : public ::testing::Test, protected testsupport::ServedGame {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    }
    std::string Listing() const {
        return testsupport::RunCommand(testsupport::BinDir() + "/puzzle-server --db " + Db() + " --reviews 2>&1").output;
    }
    nlohmann::json Settings() const {
        const std::string out = RunGame({"--data-dir", data.path(), "--print-settings"}).output;
        return nlohmann::json::parse(out.substr(std::min(out.find('{'), out.size())), nullptr, false);
    }
    // The balance the game pays from, read as the game reads it; -1 when unreadable.
    long long BalanceCents() const {
        const auto c = testsupport::StoredBalanceCents(data.path(), "coin");
        return c ? c->count() : -1;
    }
    bool HasSetting(const std::string& key) const {
        const nlohmann::json s = Settings();
        return s.is_object() && s.contains(key);
    }

};

// "12.50" -> 1250; -1 when it is not an amount.
long long CentsOf(const std::string& text) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos || text.size() != dot + 3) return -1;
    try {
        return std::stoll(text.substr(0, dot)) * 100 + std::stoll(text.substr(dot + 1));
    } catch (...) {
        return -1;
    }
}

TEST_F(E2EWalletMoney, TheListingsAmountToPayIsWhatLeftTheBalance) {
    Serve(LowTarget());
    ASSERT_TRUE(Play(2).exitedWith(0));
    const long long before = BalanceCents();
    ASSERT_GE(before, 2500) << "two pictures reach the low target";
    // The whole balance, from the cash-out panel.
    const GameRun run = Show("PPPrefabs/PPCashOut", {"autoplay: press close the review panel"});
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    ASSERT_TRUE(run.has("accepted as review ")) << run.output;
    const long long after = BalanceCents();
    ASSERT_GE(after, 0);
    ASSERT_GT(before - after, 0) << "something left the balance";

    const std::string listing = Listing();
    const std::string tag = "  amount ";
    const size_t at = listing.find(tag);
    ASSERT_NE(at, std::string::npos) << listing;
    const size_t from = at + tag.size();
    const std::string shown = listing.substr(from, listing.find(' ', from) - from);
    EXPECT_EQ(CentsOf(shown), before - after) << listing;
    EXPECT_EQ(listing.find(tag, from), std::string::npos) << "one review: " << listing;
}

TEST_F(E2EWalletMoney, AWholeBalanceCashOutWithAnUnmetConditionIsRefusedOnBothSides) {
    // The low-target economy, its first item asking for more active days than a new player has.
    std::ifstream in(LowTarget());
    std::stringstream text;
    text << in.rdbuf();
    std::string economy = text.str();
    const std::string item = R"({ "item_name": "PayPal25", "value": 25, "item_conditions": [] })";
    const size_t at = economy.find(item);
    ASSERT_NE(at, std::string::npos);
    economy.replace(at, item.size(),
                    R"({ "item_name": "PayPal25", "value": 25, "item_conditions": [ { "name": "active_day", "param": 3, "op": ">=" } ] })");
    Serve(store.Write("conditioned.json", economy));

    ASSERT_TRUE(Play(2).exitedWith(0));
    const long long before = BalanceCents();
    ASSERT_GE(before, 2500) << "the balance is not what holds it";

    // The game: refused before sending, nothing taken, nothing pending.
    const GameRun run = Show("PPPrefabs/PPCashOut", {"autoplay: press close the cash-out panel"});
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    EXPECT_TRUE(run.has("kov: cash-out of coin not sent: condition active_day not met (")) << run.output;
    EXPECT_TRUE(run.has("refused (-6): condition active_day not met")) << run.output;
    EXPECT_FALSE(run.has("accepted as review")) << run.output;
    EXPECT_EQ(BalanceCents(), before);
    EXPECT_FALSE(HasSetting("KOVP_pending_coin"));
    EXPECT_NE(Listing().find("no cash-out requests"), std::string::npos) << Listing();

    // The server: the same whole balance posted by hand, with the counts the device has.
    std::string key, why;
    ASSERT_TRUE(engine::NetConfig::ReadKeyFile(testsupport::SourceDir() + "/assets/StreamingAssets/wire.key", key, why))
        << why;
    using OJson = nlohmann::ordered_json;
    const std::string total = std::to_string(before / 100) + "." + (before % 100 < 10 ? "0" : "") +
                              std::to_string(before % 100);
    const double amount = static_cast<double>(before) / 100.0;
    OJson cash{{"amount", amount}, {"paypalAccount", "forger@example.com"}, {"email", "forger@example.com"},
               {"itemName", "AllAmount"}, {"itemValue", amount}, {"itemCurrency", "coin"}};
    OJson ach{{"KOV_open_times", "3"}, {"KOV_cash_amount_coin", total}, {"KOV_active_day", "1"}, {"KOV_cp_level", "20"}};
    OJson doc{{"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"system", "android"},
              {"deviceId", "forged-device"}, {"idfa", "ad"}, {"cashInfo", cash}, {"achievement", ach},
              {"submissionId", "forged-1"}};
    // As a device posts it (curl is in the packages the tests install).
    const std::string body = store.Write("forged.txt", engine::WireCodec::Encrypt(engine::JsonText::Write(doc), key).value());
    const std::string reply = testsupport::RunCommand("curl -s --max-time 20 -H 'Content-Type: text/plain' --data-binary @" +
                                                      body + " " + server->url() + "/submitV2")
                                  .output;
    ASSERT_FALSE(reply.empty()) << "no answer from " << server->url();
    auto plain = engine::WireCodec::Decrypt(reply, key);
    ASSERT_TRUE(plain) << reply;
    OJson answer;
    ASSERT_TRUE(engine::JsonText::Read(*plain, answer)) << *plain;
    EXPECT_FALSE(answer.value("isSuccess", true)) << answer.dump();
    EXPECT_NE(answer.dump().find("condition active_day not met (1 of 3)"), std::string::npos) << answer.dump();
    EXPECT_NE(Listing().find("no cash-out requests"), std::string::npos) << "nothing for the operator: " << Listing();
}

}  // namespace
