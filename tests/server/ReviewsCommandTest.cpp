// The operator's review command: what it lists beside each stored cash-out request (the device's
// log history, its earlier requests, the stored and the listing's marks, masked mail) and how it
// decides one, in-process and through the binary.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LogCollection.h"
#include "ReviewOperator.h"
#include "ReviewStore.h"
#include "StoreTargets.h"
#include "support/TestEngine.h"
#include "support/Command.h"

namespace {

using server::DeviceHistory;
using server::OperatorReview;

// The marks expected from RunReviews quote a margin of 1.00, which comes from this economy file;
// changing the margin there changes those expected texts.
std::string EconomyPath() { return testsupport::SourceDir() + "/server/economy.json"; }

// A kov_status record's value: the SDK values as one JSON text under "archieves".
std::string StatusValue(const std::string& archieves) {
    // The inner JSON goes in as a string, so dump() escapes its quotes:
    // {"KOV_cash_amount_coin":"5"} becomes {"archieves":"{\"KOV_cash_amount_coin\":\"5\"}"}. A
    // reader has to parse twice, and an object in that place counts as no total at all.
    nlohmann::json v = {{"archieves", archieves}};
    return v.dump();
}

// The value is again a string and not an object, so a kov_status record nests JSON text three
// deep: the record, its value, and the text under "archieves". The default "{}" suits events whose
// value plays no part.
std::string LogRecord(const std::string& event, const std::string& device, const std::string& value = "{}") {
    nlohmann::json r = {{"ev", event}, {"deviceId", device}, {"value", value}};
    return r.dump();
}

// One SQLite file holds both the reviews and the logs. The fixture's own stores fill it, while
// RunReviews gets only the path and so has to find everything in the stored data, as the
// operator's command does.
class ReviewsCommand : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use both stores
    // without checking that they are open.
    void SetUp() override {
        db = dir.path() + "/server.sqlite3";
        std::string error;
        ASSERT_TRUE(reviews.Open(db, error)) << error;
        ASSERT_TRUE(logs.Open(db, error)) << error;
    }

    // The time of a request is in whole seconds, while Logs() takes milliseconds; 1767226000 here
    // and 1767225600000 there lie 400 seconds apart. The price equals the amount, as for a
    // cash-out of the whole balance.
    server::ReviewRecord Request(const std::string& submission, const std::string& device, int64_t cents,
                                 int64_t at) {
        server::ReviewRecord r;
        r.submissionKey = submission;
        r.submissionId = submission;
        // Hashing the submission name gives each differently named request its own hash, so the
        // store does not take one for a repeat of another.
        r.requestHash = server::Sha256Hex(submission);
        r.timestamp = at;
        r.deviceId = device;
        r.email = "alice.smith@example.com";
        r.paypalAccount = "alice.smith@example.com";
        r.itemName = "AllAmount";
        r.itemCurrency = "coin";
        r.amountCents = cents;
        r.itemValueCents = cents;
        r.achievement = "{}";
        return r;
    }
    // Returns the id the store gave the review, which the tests need to decide it and to find it
    // in the listing. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string Store(server::ReviewRecord r) {
        auto result = reviews.Insert(std::move(r));
        EXPECT_EQ(result.outcome, server::ReviewStore::Outcome::Stored) << result.error;
        return result.record.reviewId;
    }
    // All records of one call share the arrival time `ms`. That time, not anything inside the
    // records, is what "first seen" and the choice of the last report go by.
    void Logs(const std::vector<std::string>& records, int64_t ms) {
        std::string error;
        ASSERT_TRUE(logs.Insert(records, ms, error)) << error;
    }
    // With both ids empty the command lists; with one it decides that review. The streams are
    // emptied first, so `out` and `err` hold the text of the last run only. The result is the exit
    // code: 0 done, 1 refused or failed, 2 wrong usage.
    int Run(const std::string& approve = "", const std::string& reject = "") {
        out.str("");
        err.str("");
        return server::RunReviews(db, db, EconomyPath(), approve, reject, out, err);
    }

    // Declared before the stores and therefore destroyed after them: members go in reverse order,
    // so the directory object outlives the open database connections.
    testsupport::TempDir dir;
    std::string db;
    server::ReviewStore reviews;
    server::LogStore logs;
    std::ostringstream out, err;
};

TEST(ReviewsListing, MasksMailsAndReadsReportedTotals) {
    struct Mask {
        std::string mail, shown;
    } masks[] = {{"alice.smith@example.com", "a***@e***.com"}, {"x@mail.co.uk", "x***@m***.uk"},
                 {"nomail", "n***"}, {"", "***"}, {"\x1b[31m@x.io", "?***@x***.io"}};
    for (const auto& m : masks) EXPECT_EQ(server::MaskMailForOperator(m.mail), m.shown) << m.mail;

    // An empty optional means that no total was reported, which differs from a reported 0. Numbers
    // count both as JSON text and as JSON numbers; other text, another currency's key, the random
    // part alone or a wrongly shaped value give none.
    struct Total {
        std::string value;
        std::optional<double> total;
    } totals[] = {
        {StatusValue(R"({"KOV_cash_amount_coin":"12.5","KOV_rand_cash_amount_coin":"3"})"), 12.5},
        {StatusValue(R"({"KOV_rand_cash_amount_coin":"3"})"), std::nullopt},  // only the random part
        {StatusValue(R"({"KOV_cash_amount_coin":7})"), 7.0},
        {StatusValue(R"({"KOV_cash_amount_coin":"lots"})"), std::nullopt},
        {StatusValue(R"({"KOV_cash_amount_Amazon":"4"})"), std::nullopt},
        {StatusValue("not json"), std::nullopt},
        {StatusValue(""), std::nullopt},
        {"[1,2]", std::nullopt},
        {R"({"archieves":{"KOV_cash_amount_coin":"1"}})", std::nullopt},  // not a JSON text
    };
    for (const auto& t : totals) EXPECT_EQ(server::ReportedTotal(t.value, "coin"), t.total) << t.value;
}

// The comparison is strict and done in cents. With a last total of 12.50 and a margin of 100 cents
// the limit is 1350: a request for 1350 gets no mark, one for 1351 does. A device without history
// or without a total gets a mark of its own instead of a comparison.
TEST(ReviewsListing, MarksAnAmountAboveTheLastReportedTotalByMoreThanTheMargin) {
    struct Case {
        int64_t amountCents;
        DeviceHistory history;
        std::string mark;  // a part of the one mark expected; empty: none
    } cases[] = {
        {1250, {true, 1, 2, 12.5}, ""},
        {1350, {true, 1, 2, 12.5}, ""},  // exactly the margin above
        {1351, {true, 1, 2, 12.5}, "above the last reported total 12.50 by more than 1.00"},
        {100000000, {true, 1, 2, 12.5}, "amount 1000000.00 is above"},
        {500, {false, 0, 0, std::nullopt}, "never saw this device"},
        {500, {true, 1, 1, std::nullopt}, "never reported a coin total"},
    };
    for (const auto& c : cases) {
        OperatorReview r;
        r.currency = "coin";
        r.amountCents = c.amountCents;
        // The margin is passed in cents, and the mark prints it as 1.00.
        auto marks = server::ListingMarks(r, c.history, 100);
        if (c.mark.empty()) {
            EXPECT_TRUE(marks.empty()) << c.amountCents;
        } else {
            // This has to be an ASSERT, since marks[0] below must not be read from an empty
            // vector.
            ASSERT_EQ(marks.size(), 1u) << c.amountCents;
            EXPECT_NE(marks[0].find(c.mark), std::string::npos) << marks[0];
        }
    }
}

TEST_F(ReviewsCommand, ListsEachRequestWithTheDevicesHistoryAndEarlierRequests) {
    // The first batch sets what the listing must show as first seen. Its total of 5 is replaced by
    // the later report and must not appear as the last one.
    Logs({LogRecord("game_start", "dev-1"), LogRecord("kov_status", "dev-1", StatusValue(R"({"KOV_cash_amount_coin":"5"})"))},
         1767225600000);  // 2026-01-01T00:00:00Z
    // An hour later. With the start above, dev-1 comes to 1 + 2 = 3 game starts; level_end and the
    // start of dev-2 must not be counted.
    Logs({LogRecord("game_start", "dev-1"), LogRecord("level_end", "dev-1"), LogRecord("game_start", "dev-1"),
          LogRecord("kov_status", "dev-1", StatusValue(R"({"KOV_cash_amount_coin":"12.5"})")),
          LogRecord("game_start", "dev-2")},
         1767229200000);
    const std::string first = Store(Request("sub-a", "dev-1", 500, 1767226000));
    // The store keeps one open request per device and currency, so the first has to be decided
    // before Store() can add the second for dev-1.
    ASSERT_EQ(Run("", first), 0) << err.str();  // the first was rejected: the device may ask again
    // 12.50 equals the total reported before this request, so its block has to say "mark: none".
    const std::string second = Store(Request("sub-b", "dev-1", 1250, 1767230000));
    auto stranger = Request("sub-c", "dev-9", 2000, 1767231000);
    // A mark stored with the request, as the server sets it on arrival. The listing adds its own
    // findings to it and does not replace it.
    stranger.flag = "device has no history";
    const std::string third = Store(stranger);

    ASSERT_EQ(Run(), 0) << err.str();
    const std::string text = out.str();
    // Searched in the whole text and not in one block, so that a mail address slipping out
    // anywhere in the listing fails the test.
    EXPECT_EQ(text.find("alice.smith"), std::string::npos) << "mail in the clear";
    EXPECT_NE(text.find("mail a***@e***.com  account a***@e***.com"), std::string::npos) << text;

    const size_t at2 = text.find("review " + second);
    const size_t at3 = text.find("review " + third);
    ASSERT_NE(at2, std::string::npos) << text;
    ASSERT_NE(at3, std::string::npos) << text;
    // The listing runs from oldest to newest, so the text between the two headings is the block of
    // the second review alone. Without the cut, a match could come from a neighbour's block.
    const std::string block2 = text.substr(at2, at3 - at2);
    EXPECT_NE(block2.find("open"), std::string::npos);
    EXPECT_NE(block2.find("amount 12.50 coin"), std::string::npos) << block2;
    EXPECT_NE(block2.find("first seen 2026-01-01T00:00:00Z, 3 game starts, last reported coin total 12.50"),
              std::string::npos)
        << block2;
    // 1767226000 is 400 seconds after midnight, hence 00:06:40. The earlier request is shown with
    // its present state, which the rejection above changed.
    EXPECT_NE(block2.find("earlier requests: " + first + " (5.00 coin, rejected, 2026-01-01T00:06:40Z)"), std::string::npos)
        << block2;
    EXPECT_NE(block2.find("mark: none"), std::string::npos) << block2;

    const std::string block3 = text.substr(at3);
    EXPECT_NE(block3.find("device dev-9: never seen by the log store"), std::string::npos) << block3;
    EXPECT_NE(block3.find("earlier requests: none"), std::string::npos);
    // The stored mark comes first, then the listing's own, joined by a semicolon.
    EXPECT_NE(block3.find("mark: stored: device has no history; the log store never saw this device"), std::string::npos)
        << block3;
}

// The limit is 10.00 + 1.00 = 11.00, and the request asks for 11.01, one cent more. Unlike the
// ListingMarks cases, the margin here is not passed in but read through the economy path.
TEST_F(ReviewsCommand, MarksAnAmountBeyondTheReportedTotalAndTheMarginOfTheEconomy) {
    Logs({LogRecord("kov_status", "dev-1", StatusValue(R"({"KOV_cash_amount_coin":"10"})"))}, 1767225600000);
    Store(Request("sub-a", "dev-1", 1101, 1767226000));
    ASSERT_EQ(Run(), 0) << err.str();
    EXPECT_NE(out.str().find("mark: amount 11.01 is above the last reported total 10.00 by more than 1.00"),
              std::string::npos)
        << out.str();
}

// A device reports its total at each start. The report after the cash-out shows the balance the
// request took; only the reports that arrived before the request vouch for it.
TEST_F(ReviewsCommand, OnlyTotalsReportedBeforeTheRequestVouchForIt) {
    const int64_t t0 = 1767225600;  // 2026-01-01T00:00:00Z
    // Builds a status report of dev-1 around a total given as text, so that "0" and "0.4" reach
    // the store just as written.
    auto status = [](const char* total) {
        return LogRecord("kov_status", "dev-1", StatusValue(std::string(R"({"KOV_cash_amount_coin":")") + total + "\"}"));
    };
    Logs({LogRecord("game_start", "dev-1"), status("31.25")}, t0 * 1000);
    // This arrives 400 ms into the second of the request. A request's time has no milliseconds, so
    // the whole second counts as before it, and this report still vouches for the 31.25.
    Logs({LogRecord("game_start", "dev-1"), status("31.25")}, (t0 + 600) * 1000 + 400);  // the same second
    const std::string honest = Store(Request("sub-a", "dev-1", 3125, t0 + 600));
    // Rejecting changes only the state. The review stays in the listing, and the history shown for
    // it must still be the one from its own time.
    ASSERT_EQ(Run("", honest), 0) << err.str();  // decided, so the device may ask again
    // Restarted after the request: the balance is gone, and so is the next report's total.
    Logs({LogRecord("game_start", "dev-1"), status("0")}, (t0 + 601) * 1000);
    // The report before this one arrived at t0 + 601 s exactly, the first millisecond that no
    // longer counts for the first request. Had its total of 0 been used, 31.25 would have been
    // marked as more than 1.00 above it.
    Logs({LogRecord("game_start", "dev-1"), status("0.4")}, (t0 + 7200) * 1000);
    // A second request later on: the report just before it is the one it goes by.
    const std::string greedy = Store(Request("sub-b", "dev-1", 2500, t0 + 7300));

    ASSERT_EQ(Run(), 0) << err.str();
    const std::string text = out.str();
    // The blocks are cut by whichever heading comes first, so this test does not depend on the
    // order of the listing.
    const size_t a = text.find("review " + honest), b = text.find("review " + greedy);
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    const std::string first = text.substr(a, b > a ? b - a : std::string::npos);
    const std::string second = text.substr(b, a > b ? a - b : std::string::npos);
    EXPECT_NE(first.find("last reported coin total 31.25"), std::string::npos) << first;
    EXPECT_EQ(first.find("above the last reported total"), std::string::npos) << first;
    // For the second request the last report is 0.40, which makes the limit 1.40; the 25.00 asked
    // for is far above it. The older 31.25 must not cover it.
    EXPECT_NE(second.find("last reported coin total 0.40"), std::string::npos) << second;
    EXPECT_NE(second.find("mark: amount 25.00 is above the last reported total 0.40 by more than 1.00"), std::string::npos)
        << second;
}

// The bound is the start of the following second, (s + 1) * 1000, and is exclusive: 0 gives 1000.
// For -5 the product would be -4000, which is raised to 0, and the largest time stays the largest
// value, as the multiplication would overflow.
TEST(ReviewsListing, TheReportsOfARequestEndWithItsSecond) {
    EXPECT_EQ(server::ReportsBeforeMs(1767225600), 1767225601000);
    EXPECT_EQ(server::ReportsBeforeMs(0), 1000);
    EXPECT_EQ(server::ReportsBeforeMs(-5), 0);
    EXPECT_EQ(server::ReportsBeforeMs(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max());
}

// The steps run in order on one review, and each relies on the state left by the one before.
// Naming both ids is wrong usage (2) and must leave the review open, or the approval after it
// would fail. Once approved, the review can be neither approved again nor rejected.
TEST_F(ReviewsCommand, DecidesOnlyOpenRequestsThatExist) {
    const std::string id = Store(Request("sub-a", "dev-1", 500, 1767226000));
    struct Step {
        std::string approve, reject;
        int rc;
        std::string said;  // in out (rc 0) or err
    } steps[] = {
        {"no-such-review", "", 1, "no review no-such-review"},
        {id, id, 2, "exclude each other"},
        {id, "", 0, "review " + id + " approved"},
        {id, "", 1, "is already approved; not changed"},
        {"", id, 1, "is already approved; not changed"},
        {"x' OR '1'='1", "", 1, "no review x' OR '1'='1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.approve + "/" + s.reject);
        EXPECT_EQ(Run(s.approve, s.reject), s.rc);
        // Success is reported on the output stream and refusals on the error stream, so the code
        // decides where to look. The id with quotes in it is echoed unchanged, having been
        // compared as plain text.
        EXPECT_NE((s.rc == 0 ? out : err).str().find(s.said), std::string::npos) << out.str() << err.str();
    }
    // A last listing shows that the refused steps left the approval in place.
    ASSERT_EQ(Run(), 0);
    EXPECT_NE(out.str().find("review " + id + "  approved"), std::string::npos) << out.str();
}

// A database without requests is a normal result (0), while a missing file is an error (1). The
// difference tells the operator that a path was mistyped instead of showing an empty queue.
TEST_F(ReviewsCommand, AnEmptyOrMissingDatabaseListsNothing) {
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(out.str().find("no cash-out requests"), std::string::npos);
    out.str("");
    EXPECT_EQ(server::RunReviews(dir.path() + "/absent.sqlite3", dir.path() + "/absent.sqlite3", EconomyPath(), "", "", out, err), 1);
    EXPECT_NE(err.str().find("cannot open"), std::string::npos);
}

// Runs the real program on the file the fixture still has open, so the options, the exit codes and
// access from a second process are covered together.
TEST_F(ReviewsCommand, TheBinaryListsAndDecides) {
    const std::string id = Store(Request("sub-a", "dev-1", 1234, 1767226000));
    auto run = [&](const std::string& args, std::string& output) {
        // Error output is merged into the captured text, so a failed check can print the reason
        // the program gave.
        const std::string cmd = testsupport::BinDir() + "/puzzle-server --db " + db + " " + args + " 2>&1";
        const testsupport::CommandRun r = testsupport::RunCommand(cmd);
        output = r.output;
        return r.code();
    };
    std::string text;
    EXPECT_EQ(run("--reviews", text), 0) << text;
    EXPECT_NE(text.find("amount 12.34 coin"), std::string::npos) << text;
    EXPECT_NE(text.find("a***@e***.com"), std::string::npos) << text;
    // Both incomplete commands must stop before they touch the review; the complete rejection two
    // lines on succeeds only if it is still open.
    EXPECT_EQ(run("--approve " + id, text), 2) << "needs --reviews: " << text;
    EXPECT_EQ(run("--reviews --reject " + id, text), 2) << "needs --reason: " << text;
    EXPECT_EQ(run("--reviews --reject " + id + " --reason 'account closed'", text), 0) << text;
    EXPECT_EQ(run("--reviews", text), 0);
    EXPECT_NE(text.find("rejected"), std::string::npos) << text;
    EXPECT_EQ(run("--reviews --state rejected --limit 1 --page 1", text), 0) << text;
    EXPECT_NE(text.find("review " + id + "  rejected"), std::string::npos) << text;
    // The only request is rejected by now, so filtering by the open state leaves nothing, and that
    // is still exit code 0.
    EXPECT_EQ(run("--reviews --state open", text), 0) << text;
    EXPECT_NE(text.find("no cash-out requests"), std::string::npos) << text;
    // Bad values are refused as wrong usage, not replaced by a default, so the operator never
    // takes a different listing for the one asked for.
    for (const char* bad : {"--reviews --limit 0", "--reviews --page x", "--reviews --state all", "--reviews --limit -3"}) {
        EXPECT_EQ(run(bad, text), 2) << bad << ": " << text;
    }
}

}  // namespace

namespace {

struct EnginePair {
    server::Engine reviews, logs;
};

// Reviews and logs live in separate scratch stores here, unlike in ReviewsCommand. A pair can
// therefore mix engines, and no query may rely on both tables being in one database.
class ReviewsCommandEngines : public ::testing::TestWithParam<EnginePair> {
protected:
    testsupport::TempDir reviewDir, logDir;
    // GetParam() can be used in a member initializer because the parameter is set before the
    // fixture is built. The directories are declared first because the stores take them on
    // construction.
    storetest::ScratchStore reviewStore{GetParam().reviews, reviewDir};
    storetest::ScratchStore logStore{GetParam().logs, logDir};
};

// Test names may hold only letters, digits and underscores, so the two engine names are joined
// with underscores.
std::string PairLabel(const ::testing::TestParamInfo<EnginePair>& info) {
    return std::string(server::EngineName(info.param.reviews)) + "_with_" + server::EngineName(info.param.logs) + "_logs";
}

}  // namespace

// The same listing and decisions whichever engines hold the reviews and the analytics records.
TEST_P(ReviewsCommandEngines, ListsHistoriesAndDecidesOnEveryEngine) {
    STORE_OR_SKIP(reviewStore);
    STORE_OR_SKIP(logStore);
    std::string error;
    server::ReviewStore reviews;
    server::LogStore logs;
    ASSERT_TRUE(reviews.Open(reviewStore.target(), error)) << error;
    ASSERT_TRUE(logs.Open(logStore.target(), error)) << error;
    ASSERT_TRUE(logs.Insert({LogRecord("game_start", "dev-1"),
                             LogRecord("kov_status", "dev-1", StatusValue(R"({"KOV_cash_amount_coin":"5"})"))},
                            1767225600000, error))
        << error;
    // Again 3 starts for dev-1 across two batches, and 12.50 replaces 5.00 as the last total. Each
    // engine has to count and pick the latest in the same way.
    ASSERT_TRUE(logs.Insert({LogRecord("game_start", "dev-1"), LogRecord("game_start", "dev-1"),
                             LogRecord("game_start", "dev-2"),
                             LogRecord("kov_status", "dev-1", StatusValue(R"({"KOV_cash_amount_coin":"12.5"})"))},
                            1767229200000, error))
        << error;
    auto request = [&](const std::string& submission, const std::string& device, int64_t cents, int64_t at) {
        server::ReviewRecord r;
        r.submissionKey = r.submissionId = submission;
        r.requestHash = server::Sha256Hex(submission);
        r.timestamp = at;
        r.deviceId = device;
        r.email = r.paypalAccount = "alice.smith@example.com";
        r.itemName = "AllAmount";
        r.itemCurrency = "coin";
        r.amountCents = r.itemValueCents = cents;
        r.achievement = "{}";
        auto result = reviews.Insert(std::move(r));
        EXPECT_EQ(result.outcome, server::ReviewStore::Outcome::Stored) << result.error;
        return result.record.reviewId;
    };
    std::ostringstream out, err;
    // The two targets are passed separately: the first holds the reviews, the second the logs.
    auto run = [&](const std::string& approve, const std::string& reject) {
        out.str("");
        err.str("");
        return server::RunReviews(reviewStore.target(), logStore.target(), EconomyPath(), approve, reject, out, err);
    };
    const std::string first = request("sub-a", "dev-1", 500, 1767226000);
    ASSERT_EQ(run("", first), 0) << err.str();
    const std::string second = request("sub-b", "dev-1", 1250, 1767230000);
    const std::string third = request("sub-c", "dev-9", 2000, 1767231000);

    ASSERT_EQ(run("", ""), 0) << err.str();
    const std::string text = out.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(text.find("alice.smith"), std::string::npos) << "mail in the clear";
    const size_t at1 = text.find("review " + first + "  rejected"), at2 = text.find("review " + second + "  open"),
                 at3 = text.find("review " + third + "  open");
    // npos is the largest size_t, so this chain also proves that all three headings were found: a
    // missing earlier one would break a "<", and the last is compared with npos itself.
    ASSERT_TRUE(at1 < at2 && at2 < at3 && at3 != std::string::npos) << "newest last:\n" << text;
    const std::string block2 = text.substr(at2, at3 - at2);
    EXPECT_NE(block2.find("first seen 2026-01-01T00:00:00Z, 3 game starts, last reported coin total 12.50"),
              std::string::npos)
        << block2;
    EXPECT_NE(block2.find("earlier requests: " + first + " (5.00 coin, rejected, 2026-01-01T00:06:40Z)"),
              std::string::npos)
        << block2;
    EXPECT_NE(block2.find("mark: none"), std::string::npos) << block2;
    EXPECT_NE(text.substr(at3).find("device dev-9: never seen by the log store"), std::string::npos) << text;

    // The second review is approved once and then refused. The first was rejected before the
    // listing, so rejecting it again is refused as well and not passed over as a repeat.
    struct Step {
        std::string approve, reject;
        int rc;
        std::string said;
    } steps[] = {
        {second, "", 0, "review " + second + " approved"},
        {second, "", 1, "is already approved; not changed"},
        {"", first, 1, "is already rejected; not changed"},
        {"no-such-review", "", 1, "no review no-such-review"},
        {"x' OR '1'='1", "", 1, "no review x' OR '1'='1"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(run(s.approve, s.reject), s.rc) << s.approve << s.reject;
        EXPECT_NE((s.rc == 0 ? out : err).str().find(s.said), std::string::npos) << out.str() << err.str();
    }
    ASSERT_EQ(run("", ""), 0) << err.str();
    EXPECT_NE(out.str().find("review " + second + "  approved"), std::string::npos) << out.str();
    // The third review was never named in a step and must still be open: a decision changes the
    // one row it names.
    EXPECT_NE(out.str().find("review " + third + "  open"), std::string::npos) << out.str();
}

// Pages of the listing come through the store, oldest first: a page's earlier requests and device
// histories are the store's (also those on earlier pages), filters by state and stored mark.
TEST_P(ReviewsCommandEngines, PagesOldestFirstByStateAndMark) {
    STORE_OR_SKIP(reviewStore);
    STORE_OR_SKIP(logStore);
    std::string error;
    server::ReviewStore reviews;
    server::LogStore logs;
    ASSERT_TRUE(reviews.Open(reviewStore.target(), error)) << error;
    ASSERT_TRUE(logs.Open(logStore.target(), error)) << error;
    ASSERT_TRUE(logs.Insert({LogRecord("game_start", "dev-a"), LogRecord("game_start", "dev-a"),
                             LogRecord("kov_status", "dev-a", StatusValue(R"({"KOV_cash_amount_coin":"3"})")),
                             LogRecord("game_start", "dev-b")},
                            1767225600000, error))
        << error;
    // dev-a asks five times (each decided before the next), dev-b once, in between.
    std::vector<std::string> ids;
    // `at` sets the submission, the time and the amount together, so request 4 is the fifth oldest
    // and asks for 1.04. The lambda returns nothing, which lets it use ASSERT.
    auto request = [&](const std::string& device, int at, const std::string& flag) {
        server::ReviewRecord r;
        r.submissionKey = r.submissionId = "sub-" + std::to_string(at);
        r.requestHash = server::Sha256Hex(r.submissionKey);
        r.timestamp = 1767226000 + at;
        r.deviceId = device;
        r.email = r.paypalAccount = "alice.smith@example.com";
        r.itemName = "AllAmount";
        r.itemCurrency = "coin";
        r.amountCents = r.itemValueCents = 100 + at;
        r.achievement = "{}";
        r.flag = flag;
        auto result = reviews.Insert(std::move(r));
        ASSERT_EQ(result.outcome, server::ReviewStore::Outcome::Stored) << result.error;
        ids.push_back(result.record.reviewId);
    };
    std::ostringstream out, err;
    auto run = [&](const server::ReviewListing& l, const std::string& reject = "") {
        out.str("");
        err.str("");
        return server::RunReviews(reviewStore.target(), logStore.target(), EconomyPath(), "", reject, l, out, err);
    };
    for (int i = 0; i < 6; ++i) {
        // An ASSERT that fails inside the lambda leaves only the lambda; this wrapper ends the
        // test too, before ids.back() is used. Request 2 is the one of dev-b, request 4 the one
        // with a stored mark.
        ASSERT_NO_FATAL_FAILURE(request(i == 2 ? "dev-b" : "dev-a", i, i == 4 ? "amount looks odd" : ""));
        // Requests 0, 1, 3 and 4 are rejected at once so that dev-a may ask again. Request 2, of
        // dev-b, and the last one stay open for the state filters below.
        if (i != 2 && i != 5) {
            ASSERT_EQ(run({}, ids.back()), 0) << err.str();
        }
    }
    auto page = [&](int64_t limit, int64_t n, const std::string& state = "",
                    server::MarkFilter mark = server::MarkFilter::Any) {
        server::ReviewListing l;
        l.limit = limit;
        l.page = n;
        l.state = state;
        l.mark = mark;
        EXPECT_EQ(run(l), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        return out.str();
    };
    // Which reviews a page shows, in order.
    auto shown = [&](const std::string& text) {
        std::vector<size_t> at;
        for (size_t i = 0; i < ids.size(); ++i) {
            // The two spaces after the id belong to a heading. Without them, other mentions of a
            // review in the text could be taken for an entry of the page.
            const size_t p = text.find("review " + ids[i] + "  ");
            if (p != std::string::npos) at.push_back(i);
        }
        // Sorted by place in the text, since the loop above collects in the order of creation and
        // would hide a wrong order.
        std::sort(at.begin(), at.end(), [&](size_t x, size_t y) {
            return text.find("review " + ids[x] + "  ") < text.find("review " + ids[y] + "  ");
        });
        return at;
    };
    const std::string first = page(2, 1);
    EXPECT_EQ(shown(first), (std::vector<size_t>{0, 1}));
    EXPECT_NE(first.find("more on --page 2"), std::string::npos) << first;
    // Six requests at two a page fill the third page exactly, so a full last page must not promise
    // a fourth.
    const std::string third = page(2, 3);
    EXPECT_EQ(shown(third), (std::vector<size_t>{4, 5}));
    EXPECT_EQ(third.find("more on"), std::string::npos) << third;
    // The last request's earlier ones are on other pages; its device's history is the store's.
    const std::string last = third.substr(third.find("review " + ids[5]));
    EXPECT_NE(last.find("earlier requests: " + ids[0] + " (1.00 coin, rejected"), std::string::npos) << last;
    EXPECT_NE(last.find(ids[4] + " (1.04 coin, rejected"), std::string::npos) << last;
    // The earlier requests are those of the same device. Request 2 is older as well but belongs to
    // dev-b.
    EXPECT_EQ(last.find(ids[2]), std::string::npos) << "another device's request";
    EXPECT_NE(last.find("first seen 2026-01-01T00:00:00Z, 2 game starts, last reported coin total 3.00"), std::string::npos)
        << last;
    EXPECT_NE(page(2, 4).find("no cash-out requests on page 4"), std::string::npos);

    // The filter applies before the pages are cut: with one entry a page, page 2 of the open ones
    // is request 5, as checked last.
    EXPECT_EQ(shown(page(10, 1, "open")), (std::vector<size_t>{2, 5}));
    EXPECT_EQ(shown(page(10, 1, "rejected")), (std::vector<size_t>{0, 1, 3, 4}));
    EXPECT_EQ(shown(page(10, 1, "approved")), std::vector<size_t>{});
    // The filter goes by the stored mark only. Request 2 also gets a mark in the listing, because
    // dev-b never reported a total, yet it is not selected here.
    EXPECT_EQ(shown(page(10, 1, "", server::MarkFilter::Marked)), (std::vector<size_t>{4}));
    EXPECT_EQ(shown(page(1, 2, "open")), (std::vector<size_t>{5}));
}

// ClickHouse appears only on the logs' side, since reviews are refused there, as the next test
// checks.
INSTANTIATE_TEST_SUITE_P(Engines, ReviewsCommandEngines,
                         ::testing::Values(EnginePair{server::Engine::Sqlite, server::Engine::Sqlite},
                                           EnginePair{server::Engine::Postgres, server::Engine::Postgres},
                                           EnginePair{server::Engine::Postgres, server::Engine::Sqlite},
                                           EnginePair{server::Engine::Sqlite, server::Engine::Postgres},
                                           EnginePair{server::Engine::Postgres, server::Engine::ClickHouse}),
                         PairLabel);

// A review store the command cannot read is an error with the reason, never an empty listing.
TEST(ReviewsCommandTargets, RefusesStoresItCannotList) {
    // Code 2 means a target of a kind that can never hold reviews, code 1 one that could but does
    // not open. The connect timeout in the address bounds how long the second case waits.
    struct Case {
        std::string db;
        int rc;
        std::string said;
    } cases[] = {
        {"clickhouse://127.0.0.1:9/db", 2, "never kept in ClickHouse"},
        {"postgresql://nobody@127.0.0.1:9/none?connect_timeout=2", 1, "cannot open postgresql://nobody@127.0.0.1:9/none"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(server::RunReviews(c.db, c.db, EconomyPath(), "", "", out, err), c.rc) << c.db;
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
        // Nothing may reach the output stream, so a script reading it cannot mistake a failure for
        // an empty listing.
        EXPECT_EQ(out.str(), "") << c.db;
    }
}
