// The operator's verdict reaches the phone, end to end: the game binary, headless and autoplayed,
// against the reference server with the low-target economy. After a cash-out the operator
// approves it: at the next start the review panel says so and the next cash-out goes through. Or
// rejects it: the amount is back in the balance to the cent, once, across two restarts; a
// rejection with forfeit gives nothing back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"
#include "support/ServedGame.h"

namespace {

using testsupport::GameRun;
using testsupport::RunGame;

class E2EVerdict : public ::testing::Test, protected testsupport::ServedGame {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
        Serve(testsupport::SourceDir() + "/server/economy-low-target.json");
    }
    // A start that ends once every line was logged, nothing opened by hand.
    GameRun Start(const std::vector<std::string>& until) { return testsupport::RunGameUntil(Game(), {until}); }
    std::string Operator(const std::string& args) const {
        return testsupport::RunCommand(testsupport::BinDir() + "/puzzle-server --db " + Db() + " --reviews " + args +
                                       " 2>&1")
            .output;
    }
    nlohmann::json Settings() const {
        const std::string out = RunGame({"--data-dir", data.path(), "--print-settings"}).output;
        return nlohmann::json::parse(out.substr(std::min(out.find('{'), out.size())), nullptr, false);
    }
    // The balance the game pays from: its whole cents as stored.
    long long BalanceCents() const {
        const nlohmann::json s = Settings();
        if (!s.is_object() || !s.contains("KOVC_cash_amount_coin")) return 0;
        const nlohmann::json& v = s["KOVC_cash_amount_coin"];
        return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<long long>();
    }
    nlohmann::json Review() const {
        const nlohmann::json s = Settings();
        if (!s.is_object() || !s.contains("KOVP_settled_coin")) return nlohmann::json();
        return nlohmann::json::parse(s["KOVP_settled_coin"].get<std::string>(), nullptr, false);
    }
    // A start with the balance at the target: the wallet countdown's prompt opens the cash-out
    // panel (once per installation: the mark is taken away first, as for a new prompt), the
    // autoplay binds a mail (first time) and cashes out the whole balance. The server's review id.
    std::string CashOut() {
        if (!engine::Settings::Open(data.path())) {
            ADD_FAILURE() << "the store cannot be opened";
            return "";
        }
        engine::Settings::DeleteKey("HadShowCashOutKey");
        engine::Settings::Close();
        auto args = Game();
        args.push_back("--autoplay");
        const GameRun run = testsupport::RunGameUntil(args, {{"autoplay: press close the review panel"}});
        EXPECT_TRUE(run.exitedWith(0)) << run.output;
        const std::string tag = "accepted as review ";
        const size_t at = run.output.find(tag);
        EXPECT_NE(at, std::string::npos) << run.output;
        if (at == std::string::npos) return "";
        const size_t from = at + tag.size();
        return run.output.substr(from, run.output.find_first_of(" \n", from) - from);
    }

};

TEST_F(E2EVerdict, AnApprovalShowsAtTheNextStartAndTheNextCashOutGoesThrough) {
    ASSERT_TRUE(Play(2).exitedWith(0));
    ASSERT_GE(BalanceCents(), 2500) << "two pictures reach the low target";
    const std::string id = CashOut();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Review()["verdict"], "none") << Review().dump();

    // Under review, a second cash-out opens the review and sends nothing.
    const GameRun again = Show("PPPrefabs/PPCashOut", {"autoplay: the review panel went from"});
    ASSERT_TRUE(again.exitedWith(0)) << again.output;
    EXPECT_FALSE(again.has("sent for review")) << again.output;

    const std::string decided = Operator("--approve " + id);
    ASSERT_NE(decided.find("approved"), std::string::npos) << decided;

    // The next start asks and hears the verdict; the review panel shows it with the payment ticked.
    const GameRun start = Start({"kov: review " + id + " of coin approved"});
    ASSERT_TRUE(start.exitedWith(0)) << start.output;
    const GameRun shown = Show("PPPrefabs/PPReviewProgress", {"autoplay: the review panel went from"});
    ASSERT_TRUE(shown.exitedWith(0)) << shown.output;
    EXPECT_TRUE(shown.has("autoplay: the review panel went from \"Approved on ")) << shown.output;
    EXPECT_FALSE(shown.has("[Error]")) << shown.output;
    const nlohmann::json approved = Review();
    EXPECT_EQ(approved["verdict"], "approved") << approved.dump();
    EXPECT_GT(approved["decidedAt"].get<long long>(), 0);
    EXPECT_EQ(approved["account"], "a***@e***.com") << "the panel's payee, masked";

    // Earned again, cashed out again: the server takes it as a second review.
    ASSERT_TRUE(Play(2).exitedWith(0));
    ASSERT_GE(BalanceCents(), 2500);
    const std::string second = CashOut();
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, id);
    EXPECT_EQ(Review()["verdict"], "none");
    EXPECT_EQ(Review()["reviewId"], second);
}

TEST_F(E2EVerdict, ARejectionGivesTheAmountBackOnceAForfeitNothing) {
    ASSERT_TRUE(Play(2).exitedWith(0));
    const long long earned = BalanceCents();
    ASSERT_GE(earned, 2500);
    const std::string id = CashOut();
    ASSERT_FALSE(id.empty());
    const long long sent = std::stoll(Review()["cents"].get<std::string>());
    EXPECT_EQ(sent, earned) << "the whole balance, to the cent";
    const long long left = BalanceCents();
    EXPECT_EQ(left, 0);

    const std::string rejected = Operator("--reject " + id + " --reason 'account closed'");
    ASSERT_NE(rejected.find("rejected (amount returned)"), std::string::npos) << rejected;
    const GameRun start = Start({"kov: review " + id + " of coin rejected"});
    ASSERT_TRUE(start.exitedWith(0)) << start.output;
    EXPECT_EQ(BalanceCents(), left + sent) << "back to the cent";

    // Two more starts: asked or not, it is not credited again.
    for (int i = 0; i < 2; ++i) {
        const GameRun again = Show("PPPrefabs/PPReviewProgress", {"autoplay: the review panel went from"});
        ASSERT_TRUE(again.exitedWith(0)) << again.output;
        EXPECT_TRUE(again.has("went from \"Not approved: account closed\"")) << again.output;
        EXPECT_FALSE(again.has("of coin rejected")) << again.output;
        EXPECT_EQ(BalanceCents(), left + sent) << "once, restart " << i;
    }
    const nlohmann::json record = Review();
    EXPECT_EQ(record["verdict"], "rejected") << record.dump();
    EXPECT_EQ(record["returnedCents"], std::to_string(sent));

    // The credited amount goes out again, and this time it is forfeited.
    const std::string second = CashOut();
    ASSERT_FALSE(second.empty());
    const long long before = BalanceCents();
    const std::string forfeited = Operator("--reject " + second + " --reason fraud --forfeit");
    ASSERT_NE(forfeited.find("rejected"), std::string::npos) << forfeited;
    const GameRun heard = Start({"kov: review " + second + " of coin rejected"});
    ASSERT_TRUE(heard.exitedWith(0)) << heard.output;
    EXPECT_TRUE(heard.has("0.00 back to the balance")) << heard.output;
    EXPECT_EQ(BalanceCents(), before) << "nothing back";
    const GameRun shown = Show("PPPrefabs/PPReviewProgress", {"autoplay: the review panel went from"});
    EXPECT_TRUE(shown.has("went from \"Not approved: fraud\"")) << shown.output;
    EXPECT_EQ(Review()["forfeitedCents"], std::to_string(sent));
}

}  // namespace
