// The checks the kill test, the fault matrix and the cash run hold the game to must fail on the
// faults they are there for. Each case takes what a real run of the game against the reference
// server left (its log, its store, the server's review store), finds it clean, then plants one
// fault into a copy and expects the check to name it: a reward credited twice (with its own booking
// line, or only in the store) and a second review of one submission from a resend.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "server/ServerProcess.h"
#include "support/CashProof.h"
#include "support/GameProcess.h"

// Its own namespace: unity batches merge the end-to-end sources into one unit.
namespace proof_plants {
namespace {

using nlohmann::json;
using testsupport::BookingProof;
using testsupport::StoredMoney;

std::mutex storeMutex;  // one settings store is open per process at a time

std::string LowTargetEconomy() { return testsupport::SourceDir() + "/server/economy-low-target.json"; }

bool Has(const std::vector<std::string>& faults, const std::string& part) {
    for (const auto& f : faults)
        if (f.find(part) != std::string::npos) return true;
    return false;
}
std::string Joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    return all;
}

// Adds `amount` to the stored balance in the key the game pays from (the cents when kept,
// otherwise the float and its exact twin together), as a second credit of a reward would.
void CreditAgain(const std::string& dir, const std::string& currency, const StoredMoney& now, double amount) {
    std::lock_guard<std::mutex> lock(storeMutex);
    engine::Settings::Open(dir);
    const std::string name = "cash_amount_" + currency;
    if (now.key == "KOVC_" + name) {
        const auto add = engine::Cents::FromAmount(amount).value_or(engine::Cents(0));
        engine::Settings::SetString("KOVC_" + name, std::to_string((now.cents + add).count()));
    } else {
        const double total = now.amount + amount;
        engine::Settings::SetFloat("KOV_" + name, static_cast<float>(total));
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", total);
        engine::Settings::SetString("KOVX_" + name, text);
    }
    engine::Settings::Close();
}

std::map<std::string, StoredMoney> Totals(const std::string& dir) {
    std::map<std::string, StoredMoney> out;
    const json s = testsupport::PrintedSettings(dir);
    for (const char* c : {"coin", "Amazon"})
        if (auto b = testsupport::StoredBalance(s, c)) out[c] = *b;
    return out;
}

TEST(StoredBalanceHelper, ReadsTheKeyTheGamePaysFrom) {
    struct Case {
        const char* settings;
        std::optional<int64_t> cents;
        const char* key;
    } cases[] = {
        {R"({"KOVC_cash_amount_coin":"3125","KOVX_cash_amount_coin":"1.5","KOV_cash_amount_coin":1.5})", 3125,
         "KOVC_cash_amount_coin"},
        {R"({"KOVC_cash_amount_coin":3125})", 3125, "KOVC_cash_amount_coin"},
        {R"({"KOVX_cash_amount_coin":"31.255","KOV_cash_amount_coin":31.255})", 3126, "KOVX_cash_amount_coin"},
        // A twin the float no longer rounds to was left by another writer: the float wins.
        {R"({"KOVX_cash_amount_coin":"40","KOV_cash_amount_coin":31.25})", 3125, "KOV_cash_amount_coin"},
        {R"({"KOV_cash_amount_coin":0.3})", 30, "KOV_cash_amount_coin"},
        {R"({"KOV_cash_amount_Amazon":2})", 0, ""},
        {R"({"KOVC_cash_amount_coin":"12.5"})", std::nullopt, ""},
        {R"({"KOV_cash_amount_coin":"lots"})", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto got = testsupport::StoredBalance(json::parse(c.settings), "coin");
        ASSERT_EQ(got.has_value(), c.cents.has_value()) << c.settings;
        if (!got) continue;
        EXPECT_EQ(got->cents.count(), *c.cents) << c.settings;
        EXPECT_EQ(got->key, c.key) << c.settings;
    }
}

TEST(BookingChecks, PlantedLogsAreJudgedOfferByOffer) {
    const std::string offer = "KovPPAds: event PPPuzzle offers coin 1.25 (ad)\n";
    const std::string other = "KovPPAds: event OpenPP1 offers coin 0.40 (ad)\n";
    const std::string booked = "KovPPAds: booked coin 1.25\n";
    const std::string bookedOther = "KovPPAds: booked coin 0.4\n";
    auto money = [](double amount) {
        return StoredMoney{engine::Cents::FromAmount(amount).value(), amount, "KOVX_cash_amount_coin"};
    };
    struct Case {
        const char* name;
        std::string log;
        double stored;
        bool killed;
        const char* fault;  // a part of the fault expected; empty: clean
    } cases[] = {
        {"one offer, one booking", offer + booked, 1.25, false, ""},
        {"offers booked in another order", offer + other + bookedOther + booked, 1.65, false, ""},
        {"a reward credited twice, two lines", offer + booked + booked, 2.50, false, "no earlier offer"},
        {"a reward credited twice, one line", offer + booked, 2.50, false, "off what was booked"},
        {"a booking before its offer", booked + offer, 1.25, false, "no earlier offer"},
        {"a booking of another amount", other + booked, 1.25, false, "no earlier offer"},
        {"the kill took the booking line", offer, 1.25, true, ""},
        {"the kill took one line of two offers", offer + other, 0.40, true, ""},
        {"an offer booked, then credited once more by the kill's excuse", offer + booked, 2.50, true,
         "no single offer open"},
        {"two offers stored without their lines", offer + other, 1.65, true, "no single offer open"},
        {"an offer stored without a line, no kill", offer, 1.25, false, "off what was booked"},
    };
    for (const auto& c : cases) {
        const BookingProof p = testsupport::MatchBookings(c.log);
        std::vector<std::string> faults = p.faults;
        for (auto& f : testsupport::TotalsFaults({}, {{"coin", money(c.stored)}}, p, {}, c.killed)) faults.push_back(f);
        if (*c.fault) EXPECT_TRUE(Has(faults, c.fault)) << c.name << ":\n" << Joined(faults);
        else EXPECT_TRUE(faults.empty()) << c.name << ":\n" << Joined(faults);
    }
}

// A real picture's first bookings, then the same run with a reward credited twice.
TEST(BookingChecks, ARewardCreditedTwiceInARealRunIsReported) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    testsupport::TempDir data, db;
    testsupport::ServerProcess server({"--db", db / "server.sqlite3"});
    const testsupport::GameRun run = testsupport::RunGameUntil(
        {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667", "--server", server.url(), "--autoplay"},
        {{"KovPPAds: booked coin"}});
    ASSERT_TRUE(run.exitedWith(0)) << run.output.substr(run.output.size() > 8000 ? run.output.size() - 8000 : 0);

    const BookingProof clean = testsupport::MatchBookings(run.output);
    ASSERT_GT(clean.bookings, 0);
    EXPECT_TRUE(clean.faults.empty()) << Joined(clean.faults);
    const auto before = Totals(data.path());
    ASSERT_FALSE(before.at("coin").key.empty()) << "the run stored a coin balance";
    EXPECT_TRUE(testsupport::TotalsFaults({}, before, clean, {}, false).empty())
        << Joined(testsupport::TotalsFaults({}, before, clean, {}, false));

    // The last booking happens again: its line once more and its amount in the store once more.
    const std::string bookingLine = "KovPPAds: booked coin ";
    const size_t at = run.output.rfind(bookingLine);
    const size_t end = run.output.find('\n', at);
    const std::string line = run.output.substr(at, end - at + 1);
    const double amount = std::strtod(line.c_str() + bookingLine.size(), nullptr);
    ASSERT_GT(amount, 0) << line;
    CreditAgain(data.path(), "coin", before.at("coin"), amount);
    const auto twice = Totals(data.path());
    ASSERT_NEAR(twice.at("coin").amount, before.at("coin").amount + amount, 1e-6);

    const std::string replayed = run.output + line;
    const BookingProof two = testsupport::MatchBookings(replayed);
    // The old proof, the stored total against the sum of the booking lines, holds on this fault.
    EXPECT_NEAR(two.booked.at("coin"), twice.at("coin").amount, 0.005);
    EXPECT_TRUE(Has(two.faults, "no earlier offer of that amount still open")) << Joined(two.faults);
    // Only in the store: the totals are off, killed or not (the offer was booked, none is open).
    for (bool killed : {false, true}) {
        const auto faults = testsupport::TotalsFaults({}, twice, clean, {}, killed);
        EXPECT_TRUE(Has(faults, "coin total")) << killed << "\n" << Joined(faults);
    }
}

// A real cash-out reviewed once, then a second review of it planted in the server's store, as a
// server that took the resend for a new request would keep it.
TEST(ReviewChecks, ASecondReviewFromAResendIsReported) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::BinDir() + "/puzzle")) << "build the puzzle target first";
    testsupport::TempDir data, db;
    const std::string store = db / "server.sqlite3";
    testsupport::ServerProcess server({"--db", store, "--economy", LowTargetEconomy()});
    {
        std::lock_guard<std::mutex> lock(storeMutex);
        engine::Settings::Open(data.path());
        engine::Settings::SetFloat("KOV_cash_amount_coin", 31.25f);
        engine::Settings::SetString("KOVX_cash_amount_coin", "31.25");
        engine::Settings::SetString("KOV_all_keys", "KOV_cash_amount_coin#3,");
        engine::Settings::Close();
    }
    const testsupport::GameRun run = testsupport::RunGameUntil(
        {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667", "--server", server.url(), "--autoplay",
         "--show-template", "PPPrefabs/PPCashOut"},
        {{"accepted as review"}});
    ASSERT_TRUE(run.exitedWith(0)) << run.output.substr(run.output.size() > 8000 ? run.output.size() - 8000 : 0);
    const auto known = testsupport::SubmissionsIn(testsupport::PrintedSettings(data.path()));
    ASSERT_TRUE(known.settled.count("coin") && known.settled.at("coin").accepted);
    const std::string id = known.settled.at("coin").id;

    std::string error;
    auto reviews = testsupport::StoredReviews(store, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_TRUE(testsupport::ReviewFaults(reviews, {id}).empty()) << Joined(testsupport::ReviewFaults(reviews, {id}));

    // The plants: a copy of the row under a new review id and key, once with the same submission
    // id (a resend stored again) and once with a fresh one (a resend that came back as a new request).
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &h), SQLITE_OK);
    sqlite3_busy_timeout(h, 10000);
    auto plant = [&](const std::string& reviewId, const std::string& submissionId) {
        char* why = nullptr;
        const std::string sql =
            "CREATE TEMP TABLE copy AS SELECT * FROM reviews LIMIT 1;"
            "UPDATE copy SET review_id = '" + reviewId + "', submission_key = 'sha256:" + reviewId +
            "', submission_id = '" + submissionId + "', status = 'open';"
            "INSERT INTO reviews SELECT * FROM copy; DROP TABLE copy;";
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &why), SQLITE_OK) << (why ? why : "");
        sqlite3_free(why);
    };
    plant("rv_planted_again", id);
    reviews = testsupport::StoredReviews(store, error);
    auto faults = testsupport::ReviewFaults(reviews, {id});
    EXPECT_TRUE(Has(faults, "submission " + id + " has 2 reviews on the server, not one")) << Joined(faults);
    // While the request is still on its way, two reviews are one too many as well.
    faults = testsupport::ReviewFaults(reviews, {}, {id});
    EXPECT_TRUE(Has(faults, "has 2 reviews")) << Joined(faults);

    ASSERT_EQ(sqlite3_exec(h, "DELETE FROM reviews WHERE review_id = 'rv_planted_again'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    plant("rv_planted_new", "0123456789abcdef0123456789abcdef");
    reviews = testsupport::StoredReviews(store, error);
    faults = testsupport::ReviewFaults(reviews, {id});
    EXPECT_TRUE(Has(faults, "review rv_planted_new of device")) << Joined(faults);
    sqlite3_close(h);
}

}  // namespace
}  // namespace proof_plants
