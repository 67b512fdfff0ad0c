// The amount of a cash-out in whole cents: one rounding (half away from zero, from the amount's
// own digits) forms what is sent, what the server stores and what leaves the balance.
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "redeem_sdk/SdkTestUtil.h"

#include "platform/core/Settings.h"
#include "platform/net/Cents.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "server/ServerProcess.h"
#include "support/Command.h"

using namespace KovNS;

namespace {

TEST(CashCents, AnAmountRoundsHalfAwayFromZeroOnItsOwnDigits) {
    struct Case {
        double amount;
        int64_t cents;
        const char* text;
    };
    const Case cases[] = {
        {71.347, 7135, "71.35"},   {71.345, 7135, "71.35"},  {71.344, 7134, "71.34"},
        {1.005, 101, "1.01"},      // 1.005 * 100 is 100.4999... in binary
        {0.005, 1, "0.01"},        {0.0049, 0, "0.00"},      {25, 2500, "25.00"},
        {24.999, 2500, "25.00"},   {24.994, 2499, "24.99"},  {1e-9, 0, "0.00"},
        {0, 0, "0.00"},            {-0.0, 0, "0.00"},        {-1.005, -101, "-1.01"},
        {-0.004, 0, "0.00"},       {123456.785, 12345679, "123456.79"},
        {987654321.125, 98765432113, "987654321.13"},        {1e13, 1000000000000000, "10000000000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::DoubleToText(c.amount));
        const auto cents = engine::Cents::FromAmount(c.amount);
        ASSERT_TRUE(cents);
        ASSERT_EQ(cents->count(), c.cents);
        EXPECT_EQ(cents->Text(), c.text);
        // The amount a cash-out sends reads back as the same cents.
        EXPECT_EQ(engine::Cents::FromAmount(cents->ToAmount()), cents);
        EXPECT_EQ(engine::DoubleToText(cents->ToAmount()), engine::DoubleToText(std::stod(c.text)));
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf, 1.5e13}) EXPECT_FALSE(engine::Cents::FromAmount(bad)) << bad;
    // A stored float counts by the digits it is written with.
    EXPECT_EQ(engine::Cents::FromFloat(0.005f), engine::Cents(1));
    EXPECT_EQ(engine::Cents::FromFloat(71.345f), engine::Cents(7135));
    EXPECT_EQ(engine::Cents::FromAmount(static_cast<double>(0.005f)), engine::Cents(0))
        << "its binary value is below half a cent";
}

class CashOutCents : public sdktest::SdkFixture {
protected:
    testsupport::TempDir serverDir;
    std::unique_ptr<testsupport::ServerProcess> server;
    const std::string mail = "player@example.com";
    int servers = 0;

    void TearDown() override {
        eng.reset();
        server.reset();
        SdkFixture::TearDown();
    }
    std::string Db() const { return serverDir / ("r" + std::to_string(servers) + ".sqlite3"); }
    // A server of the low-target economy (first "coin" item: 25) with a database of its own.
    void StartServer() {
        server.reset();
        ++servers;
        server = std::make_unique<testsupport::ServerProcess>(std::vector<std::string>{
            "--db", Db(), "--economy", testsupport::SourceDir() + "/server/economy-low-target.json"});
        ASSERT_TRUE(engine::NetConfig::ApplyOption("--server", server->url()));
    }
    // The total's cents and its float mirror, as booking keeps them.
    static void SetBalance(int64_t cents) {
        KovStore::SetFloat("cash_amount_coin", engine::Cents(cents).ToFloat());
        engine::Settings::SetString("KOVC_cash_amount_coin", std::to_string(cents));
    }
    // The total's truth as stored, checked against its mirror.
    static int64_t Balance() {
        const auto cents = engine::Cents::ParseCount(engine::Settings::GetString("KOVC_cash_amount_coin"));
        EXPECT_TRUE(cents) << "the cents are stored";
        if (!cents) return -1;
        EXPECT_EQ(KovStore::GetFloat("cash_amount_coin", -1), cents->ToFloat()) << "the mirror moves with it";
        return cents->count();
    }
    // The operator's command on the server's store.
    std::string Operator(const std::string& args) const {
        const std::string cmd = testsupport::BinDir() + "/puzzle-server --db " + Db() + " --reviews " + args + " 2>&1";
        return testsupport::RunCommand(cmd).output;
    }
    // The amounts of the stored requests as the operator's listing shows them, oldest first.
    std::vector<std::string> Listed() const {
        const std::string out = Operator("");
        std::vector<std::string> amounts;
        for (size_t at = out.find("  amount "); at != std::string::npos; at = out.find("  amount ", at + 1)) {
            const size_t from = at + 9;
            amounts.push_back(out.substr(from, out.find(' ', from) - from));
        }
        return amounts;
    }
};

TEST_F(CashOutCents, TheAmountSentStoredAndTakenIsOneAndTheSame) {
    struct Case {
        int64_t balance;     // cents
        const char* amount;  // sent, listed and taken; "" when nothing is sent
        long code;           // 0: accepted
        int64_t left;        // the total afterwards
    };
    const Case cases[] = {
        {7135, "71.35", 0, 0},
        {7134, "71.34", 0, 0},
        {2500, "25.00", 0, 0},
        {2499, "24.99", KovCallbackManager::REVIEW_REFUSED, 2499},  // below the 25 target
        {1, "0.01", KovCallbackManager::REVIEW_REFUSED, 1},
        {0, "", KovCallbackManager::REVIEW_NOT_ENOUGH, 0},
        {12345679, "123456.79", 0, 0},
        {98765432113, "987654321.13", 0, 0},  // a float holds no cents of it; the cents do
    };
    StartServer();
    ASSERT_TRUE(Create());
    Init();
    ASSERT_TRUE(WaitOutcome());
    ASSERT_EQ(KovApi::GetKovStatus(), KovStatus::KOV_OPEN) << eng->log().dump();
    std::vector<std::string> stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        SetBalance(c.balance);
        EXPECT_EQ(KovApi::GetCashCents("coin").Text(), *c.amount ? c.amount : "0.00") << "what the screens show";
        sdktest::ReviewOutcome heard;
        KovApi::SendReviewWithAllAmount(engine::Owner::Process(), mail, mail, "coin", heard.Success(), heard.Fail());
        ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return heard.done(); }));
        EXPECT_EQ(heard.successes == 1 ? 0 : heard.code, c.code) << heard.message;
        EXPECT_FALSE(KovSdk::GetInstance()->kovCallbackManager->GetPending("coin")) << "settled";
        if (c.code == 0) {
            stored.push_back(c.amount);
            // Decided, so the device may have another one open.
            EXPECT_NE(Operator("--approve " + heard.reviewId).find(heard.reviewId), std::string::npos);
            KovApi::AskReviewStatus();
            ASSERT_TRUE(testsupport::PumpUntil(*eng, [] {
                auto s = KovApi::GetSettledCashOut("coin");
                return s && s->verdict == Verdict::Approved;
            })) << eng->log().dump();
        }
        EXPECT_EQ(Listed(), stored) << server->Output();
        EXPECT_EQ(Balance(), c.left);
    }
}

TEST_F(CashOutCents, AnEarlierStoreWithMoreDigitsIsBookedInTheCentsTheServerKeeps) {
    StartServer();
    // The earlier build's store: a pending request whose amount is the exact total 71.347
    // (unrounded), a reward of 1 booked since, the total as a float and its double twin.
    engine::Settings::SetFloat("KOV_cash_amount_coin", 72.347f);
    engine::Settings::SetString("KOVX_cash_amount_coin", "72.347");
    engine::Settings::SetString("KOV_all_keys", "KOV_cash_amount_coin#3,");
    nlohmann::ordered_json body = {
        {"gameId", "puzzle"}, {"packageName", "com.vorelle.picturepuzzle"}, {"system", "android"},
        {"deviceId", "device-42"}, {"idfa", "adv-777"},
        {"cashInfo", {{"amount", 71.347}, {"paypalAccount", mail}, {"email", mail}, {"itemName", "AllAmount"},
                      {"itemValue", 71.347}, {"itemCurrency", "coin"}}},
        {"achievement", {{"KOV_cash_amount_coin", "71.347"}, {"KOV_open_times", "1"}}},
        {"submissionId", "0123456789abcdef"}};
    nlohmann::ordered_json record = {{"submissionId", "0123456789abcdef"}, {"currency", "coin"},
                                     {"itemName", "AllAmount"}, {"value", 71.347},
                                     {"exactValue", "71.347"}, {"createdAt", 1},
                                     {"body", engine::JsonText::Write(body)}};
    engine::Settings::SetString(KovCallbackManager::PendingKey("coin"), engine::JsonText::Write(record));
    // Saved in the format before the cents, then opened by this build.
    engine::Settings::Close();
    {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open((eng->dataDir() + "/settings.sqlite3").c_str(), &c), SQLITE_OK);
        const std::string sql = "PRAGMA user_version = " + std::to_string(KovAchievementManager::kCentsStep - 1);
        EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(c);
    }
    ASSERT_TRUE(engine::Settings::Open(eng->dataDir()));
    ASSERT_TRUE(Create());  // sends the pending request again
    Init();
    ASSERT_TRUE(WaitOutcome());
    KovCallbackManager& manager = *KovSdk::GetInstance()->kovCallbackManager;
    manager.ResendPending();  // nothing new while the first send is still out
    ASSERT_TRUE(testsupport::PumpUntil(*eng, [&] { return !manager.GetPending("coin").has_value(); }));
    EXPECT_EQ(Listed(), std::vector<std::string>{"71.35"}) << server->Output();
    auto settled = manager.GetSettled("coin");
    ASSERT_TRUE(settled && settled->accepted) << eng->log().dump();
    // 72.347 became 72.35 at the start; the stored amount, not its unrounded digits, was taken.
    EXPECT_EQ(Balance(), 100);
    EXPECT_FALSE(engine::Settings::HasKey("KOVX_cash_amount_coin"));
    EXPECT_EQ(KovStore::GetString("review_ids"), "," + settled->reviewId);
}

}  // namespace
