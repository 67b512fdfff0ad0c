// The review store and the log store, the same cases over every engine (SQLite always;
// PostgreSQL and ClickHouse when scripts/test started them).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "LogCollection.h"
#include "ReviewStore.h"
#include "StoreTargets.h"

namespace {

using server::Engine;
using server::ReviewOutcome;
using server::ReviewRecord;

// Only the key, device and hash vary; every other field is fixed, so a test steers the insert
// outcome through these three. The key doubles as the submission id. Two calls with the same
// arguments give the same request, because the hash also stays "h1" unless a caller changes it.
ReviewRecord Review(const std::string& key, const std::string& device, const std::string& hash = "h1") {
    ReviewRecord r;
    r.submissionKey = key;
    r.submissionId = key;
    r.requestHash = hash;
    r.timestamp = 1704067200;
    r.gameId = "puzzle";
    r.packageName = "com.vorelle.picturepuzzle";
    r.deviceId = device;
    r.idfa = "ad";
    r.email = r.paypalAccount = "player@example.com";
    r.itemName = "AllAmount";
    r.itemCurrency = "coin";
    // Amounts are whole cents: 15025 here is the 150.25 that the achievement text carries as a
    // string.
    r.amountCents = r.itemValueCents = 15025;
    r.achievement = R"({"KOV_cash_amount_coin":"150.25"})";
    return r;
}

// Adds nothing to its base, but gives these cases a suite name of their own, which TEST_P and the
// instantiation below must share. Open() and the engine parameter come from the base.
class ReviewEngines : public storetest::ReviewStoreCase {
protected:
};

// The first insert is the reference. Later inserts into the same store either return its review or
// add a new one, and a second connection then checks that the refused ones changed nothing in it.
TEST_P(ReviewEngines, InsertAnswersStoredRepeatReusedOrOpenAndKeepsEveryField) {
    auto s = Open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->engine(), GetParam());
    // The quote and the SQL after it would end a string literal if the store pasted values into
    // its statements. The id has to come back as plain text.
    ReviewRecord odd = Review("sub-1", "dev-1'); DROP TABLE reviews; --");
    odd.flag = "device has no history";
    odd.achievement = R"({"k":"Zo\u00eb \"quoted\""})";
    auto first = s->Insert(odd);
    ASSERT_EQ(first.outcome, ReviewOutcome::Stored) << first.error;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // id begins with "rv_".
    EXPECT_EQ(first.record.reviewId.rfind("rv_", 0), 0u);

    // Each case meets a store where sub-1 is already open. The second case also shares the device
    // and currency of sub-1 yet expects KeyReused, so the key is judged before the rule of one
    // open review per device and currency.
    struct Case {
        const char* what;
        ReviewRecord record;
        ReviewOutcome expected;
    } cases[] = {
        {"same key and body", Review("sub-1", odd.deviceId), ReviewOutcome::Repeat},
        {"same key, other body", Review("sub-1", odd.deviceId, "h2"), ReviewOutcome::KeyReused},
        {"same device and currency, other key", Review("sub-2", odd.deviceId, "h3"), ReviewOutcome::OpenExists},
        {"another device", Review("sub-3", "dev-3", "h4"), ReviewOutcome::Stored},
    };
    for (auto& c : cases) {
        auto got = s->Insert(c.record);
        EXPECT_EQ(got.outcome, c.expected) << c.what << ": " << got.error;
        // Repeat, KeyReused and OpenExists all hand back the review already on file. Only the
        // Stored case has a new id, so it is left out.
        if (c.expected != ReviewOutcome::Stored) {
            EXPECT_EQ(got.record.reviewId, first.record.reviewId) << c.what;
        }
    }
    // Five inserts leave two rows, sub-1 and sub-3.
    EXPECT_EQ(s->Count(), 2);

    // A second connection reads back exactly what was stored.
    auto again = Open();
    std::string error;
    auto back = again->FindByKey("sub-1", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->reviewId, first.record.reviewId);
    EXPECT_EQ(back->deviceId, odd.deviceId);
    EXPECT_EQ(back->amountCents, 15025);
    EXPECT_EQ(back->itemValueCents, 15025);
    EXPECT_EQ(back->achievement, odd.achievement);
    EXPECT_EQ(back->flag, "device has no history");
    // The test never sets a status, so this checks the one a new review starts with.
    EXPECT_EQ(back->status, "open");
    EXPECT_EQ(back->submissionId, "sub-1");
    // An absent key is an empty result with an empty error text, which lets a caller tell "not
    // found" from a failed query.
    EXPECT_FALSE(again->FindByKey("sub-9", error)) << "absent key";
    EXPECT_EQ(error, "");
    EXPECT_TRUE(again->Ping(error)) << error;
}

TEST_P(ReviewEngines, DevicesAreRememberedAcrossConnections) {
    auto s = Open();
    std::string error;
    EXPECT_EQ(s->KnownDevice("dev-7", error), false) << error;
    ASSERT_TRUE(s->NoteDevice("dev-7", 100, error)) << error;
    ASSERT_TRUE(s->NoteDevice("dev-7", 200, error)) << error;  // seen again: no duplicate
    // Asked through a fresh Open(), so the answer has to come from the store and not from anything
    // the first object remembers.
    EXPECT_EQ(Open()->KnownDevice("dev-7", error), true) << error;
}

// All threads share one store object and send an identical review. One of them may store it; the
// others must get that same review back without an error, so the twelve ids collapse to one in the
// set.
TEST_P(ReviewEngines, ThreadsRacingOneSubmissionStoreOneReview) {
    auto s = Open();
    constexpr int kThreads = 12;
    std::vector<server::ReviewInsertResult> results(kThreads);
    std::vector<std::thread> threads;
    // The results vector is sized beforehand and each thread writes only its own slot, so the
    // writes need no lock.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { results[static_cast<size_t>(i)] = s->Insert(Review("race", "dev-r")); });
    // Joining comes before any assertion: a failed ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the process.
    for (auto& t : threads) t.join();
    int stored = 0;
    std::set<std::string> ids;
    for (auto& r : results) {
        ASSERT_NE(r.outcome, ReviewOutcome::Error) << r.error;
        stored += r.outcome == ReviewOutcome::Stored;
        ids.insert(r.record.reviewId);
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(s->Count(), 1);
}

// A store left by the previous schema opens under the current one and keeps its reviews.
TEST_P(ReviewEngines, AStoreOfThePreviousSchemaIsMigratedAndKeepsItsRows) {
    // Taken from a store opened normally, so the test follows the schema when a version is added.
    // It needs at least 2, so that latest - 1 is still a real version.
    const int latest = Open()->SchemaVersion();
    ASSERT_GE(latest, 2);
    // A fresh store of the same engine, built only to the version before.
    testsupport::TempDir other;
    // The fixture's own store was just opened at the latest version, so the old schema needs a
    // separate one.
    storetest::ScratchStore old(GetParam(), other);
    ASSERT_FALSE(old.target().empty());
    std::string error;
    std::string stored;
    {
        // The third argument stops the schema at that version: with a latest of 3, this store
        // would be built to 2. The block ends this handle's scope before the store is opened
        // again, and only the review id is carried out.
        auto s = server::OpenReviewStorage(old.target(), error, latest - 1);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->SchemaVersion(), latest - 1);
        auto r = s->Insert(Review("old-1", "dev-o"));
        ASSERT_EQ(r.outcome, ReviewOutcome::Stored) << r.error;
        stored = r.record.reviewId;
    }
    auto s = server::OpenReviewStorage(old.target(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->SchemaVersion(), latest);
    EXPECT_EQ(s->Count(), 1);
    auto back = s->FindByKey("old-1", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->reviewId, stored);
    // The migrated row must still take part in both rules: the same key and hash is a Repeat, and
    // another key for the same device and currency is OpenExists.
    EXPECT_EQ(s->Insert(Review("old-1", "dev-o")).outcome, ReviewOutcome::Repeat);
    EXPECT_EQ(s->Insert(Review("old-2", "dev-o", "h9")).outcome, ReviewOutcome::OpenExists);
    // Opening again applies nothing twice.
    EXPECT_EQ(server::OpenReviewStorage(old.target(), error)->SchemaVersion(), latest) << error;
}

// ClickHouse is not listed because review storage refuses it, as the next test checks.
INSTANTIATE_TEST_SUITE_P(Engines, ReviewEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         storetest::EngineLabel);

TEST(ReviewEngine, ClickHouseIsRefusedForMoney) {
    std::string error;
    EXPECT_FALSE(server::OpenReviewStorage("clickhouse://127.0.0.1:9", error));
    // Looking for this word separates a refusal of the engine from a mere failure to connect to
    // that address.
    EXPECT_NE(error.find("transactional"), std::string::npos) << error;
}

// The engine follows from the scheme at the start, so a file path containing "postgresql" is still
// SQLite. Only a password between the user and the @ is masked; a target without one, or with just
// a port after a colon, is logged unchanged.
TEST(StoreTarget, NamesItsEngineAndHidesThePassword) {
    struct Case {
        const char* target;
        Engine engine;
        const char* forLog;
    } cases[] = {
        {"server.sqlite3", Engine::Sqlite, "server.sqlite3"},
        {"/tmp/x/postgresql.db", Engine::Sqlite, "/tmp/x/postgresql.db"},
        {"postgresql://app:s3cret@db:5432/puzzle", Engine::Postgres, "postgresql://app:***@db:5432/puzzle"},
        {"postgres://app@db/puzzle", Engine::Postgres, "postgres://app@db/puzzle"},
        {"clickhouse://127.0.0.1:8123/logs", Engine::ClickHouse, "clickhouse://127.0.0.1:8123/logs"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(server::EngineOf(c.target), c.engine) << c.target;
        EXPECT_EQ(server::TargetForLog(c.target), c.forLog);
    }
}

class LogEngines : public ::testing::TestWithParam<Engine> {
protected:
    // Must stay declared before the store, whose initializer uses it. Members are built in this
    // order and destroyed in reverse, so the directory outlives the store.
    testsupport::TempDir dir;
    storetest::ScratchStore store{GetParam(), dir};
    // The check belongs in SetUp because GoogleTest does not run the test body after a skip there.
    void SetUp() override { STORE_OR_SKIP(store); }
};

TEST_P(LogEngines, BatchesAreStoredWholeInArrivalOrderAndReadBackByEvent) {
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(store.target(), error)) << error;
    std::vector<std::string> first = {
        R"({"ev":"game_start","clientTs":"1","logIndex":"0","deviceId":"d1","sessionId":"s1","value":"{\"a\":\"1\"}"})",
        R"({"ev":"heartbeat","clientTs":"2","logIndex":"1","deviceId":"d1","value":"x'); DROP TABLE sdk_logs; --"})",
    };
    std::vector<std::string> second;
    for (int i = 0; i < 100; ++i)
        second.push_back(R"({"ev":"level_end","logIndex":")" + std::to_string(i) + R"(","deviceId":"d2"})");
    ASSERT_TRUE(s.Insert(first, 1000, error)) << error;
    ASSERT_TRUE(s.Insert(second, 2000, error)) << error;
    // A batch with a broken record stores nothing.
    EXPECT_FALSE(s.Insert(std::vector<std::string>{R"({"ev":"lost"})", "[1,2]"}, 3000, error));
    // 2 + 100 from the good batches. The valid "lost" record must not survive next to the array
    // that broke its batch.
    EXPECT_EQ(s.Count(), 102);

    auto rows = s.Rows();
    ASSERT_EQ(rows.size(), 102u);
    EXPECT_EQ(rows[0].event, "game_start");
    EXPECT_EQ(rows[0].sessionId, "s1");
    // The value arrived as a JSON string with escaped quotes; it is stored decoded once, while the
    // record field keeps the whole line as it was sent.
    EXPECT_EQ(rows[0].value, R"({"a":"1"})");
    EXPECT_EQ(rows[0].receivedMs, 1000);
    EXPECT_EQ(rows[1].value, "x'); DROP TABLE sdk_logs; --");
    EXPECT_EQ(rows[1].record, first[1]);
    // logIndex is text, so sorting by it would put "10" before "2". This holds only if rows come
    // back in arrival order, after the two of the first batch.
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(rows[2 + i].logIndex, std::to_string(i));
    auto heartbeats = s.Rows("heartbeat");
    ASSERT_EQ(heartbeats.size(), 1u);
    EXPECT_EQ(heartbeats[0].deviceId, "d1");
    EXPECT_TRUE(s.Rows("lost").empty());
    EXPECT_TRUE(s.Ping(error)) << error;

    // The dump reads the same store back without changing it.
    std::ostringstream out, err;
    EXPECT_EQ(server::DumpLogs(store.target(), "game_start", out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find(R"("event":"game_start")"), std::string::npos) << text;
    // One line per record: the filter leaves a single game_start out of 102 rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_P(LogEngines, TheDumpOfAStoreThatWasNeverWrittenIsAnError) {
    std::ostringstream out, err;
    // Nothing has called Open on this target, so the dump must return 1 with the reason on the
    // error stream and leave the output stream empty.
    EXPECT_EQ(server::DumpLogs(store.target(), "", out, err), 1);
    EXPECT_FALSE(err.str().empty());
    EXPECT_TRUE(out.str().empty());
}

// Retention drops what is older than its days, then the oldest beyond the size budget; the newest
// records stay. (ClickHouse deletes in the background: its counts are awaited.)
TEST_P(LogEngines, RetentionDropsOldRecordsThenTheOldestBeyondTheBudget) {
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(store.target(), error)) << error;
    constexpr int64_t kDay = 86400000;
    // A fixed moment in milliseconds is passed in as the current time, so record ages do not
    // depend on the machine's clock.
    const int64_t now = 1767225600000;
    // The 400-character value gives each record some bulk, so a budget in bytes has something to
    // measure.
    auto batch = [](const std::string& event, int n) {
        std::vector<std::string> records;
        for (int i = 0; i < n; ++i)
            records.push_back(R"({"ev":")" + event + R"(","deviceId":"d)" + std::to_string(i % 7) + R"(","value":")" +
                              std::string(400, 'v') + R"("})");
        return records;
    };
    ASSERT_TRUE(s.Insert(batch("ancient", 3), now - 40 * kDay, error)) << error;
    ASSERT_TRUE(s.Insert(batch("recent", 2), now - kDay, error)) << error;
    // Polls for up to 30 seconds and returns the last count either way, so a timeout shows up as a
    // wrong number in the caller's check.
    auto settled = [&](int64_t expected) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (s.Count() != expected && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return s.Count();
    };
    server::LogPolicy policy;
    policy.retentionDays = 30;
    // Zero means no size limit: the two recent records have to survive this pass, and only the
    // three that are 40 days old go.
    policy.maxBytes = 0;
    int64_t dropped = 0;
    ASSERT_TRUE(s.EnforceRetention(policy, now, dropped, error)) << error;
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(settled(2), 2);
    EXPECT_TRUE(s.Rows("ancient").empty());

    // A budget of half the store drops the oldest records, never the newest.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(s.Insert(batch("bulk", 100), now + i, error)) << error;
    ASSERT_TRUE(s.Insert(batch("newest", 1), now + 100, error)) << error;
    // 2 recent + 20 × 100 bulk + 1 newest = 2003. The size is read only after this count is
    // reached, because the budget is derived from it.
    const int64_t before = settled(2003);
    ASSERT_EQ(before, 2003);
    const int64_t size = s.storage()->SizeBytes();
    ASSERT_GT(size, 0);
    policy.maxBytes = size / 2;
    ASSERT_TRUE(s.EnforceRetention(policy, now + 100, dropped, error)) << error;
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(settled(before - dropped), before - dropped);
    // Integer arithmetic makes the bound 1201, so at most 1200 records may remain and at least 803
    // must have been dropped.
    EXPECT_LT(before - dropped, 2003 * 6 / 10) << "about half (and a tenth more) go";
    EXPECT_EQ(s.Rows("newest").size(), 1u);
    EXPECT_TRUE(s.Rows("recent").empty()) << "the oldest go first";
    if (GetParam() == Engine::Sqlite) {
        EXPECT_LE(s.storage()->SizeBytes(), policy.maxBytes);
    }
}

// A device's history comes from one query over the devices of a page.
TEST_P(LogEngines, SummariesOfDevicesCountTheirRecordsAndFindTheLastStatusBeforeARequest) {
    server::LogStore s;
    std::string error;
    ASSERT_TRUE(s.Open(store.target(), error)) << error;
    // Quotes, a backslash, a tab and a newline in one id. dump() escapes them for the JSON record,
    // and the lookups below must still match the unescaped id.
    const std::string odd = "dev-'\"\\\t\n";
    nlohmann::json oddStart = {{"ev", "game_start"}, {"deviceId", odd}};
    ASSERT_TRUE(s.Insert({R"({"ev":"game_start","deviceId":"a"})", R"({"ev":"kov_status","deviceId":"a","value":"s1"})",
                          oddStart.dump()},
                         1000, error))
        << error;
    ASSERT_TRUE(s.Insert({R"({"ev":"kov_status","deviceId":"a","value":"s2"})", R"({"ev":"game_start","deviceId":"a"})",
                          R"({"ev":"heartbeat","deviceId":"b"})"},
                         2000, error))
        << error;
    std::map<std::string, server::DeviceLogSummary> got;
    ASSERT_TRUE(s.storage()->Summaries({"a", "b", odd, "never"}, got, error)) << error;
    // Four devices were asked for, but one without records gets no entry. The size is checked
    // first because operator[] on the map would add missing ones.
    ASSERT_EQ(got.size(), 3u);
    // Two records from each batch. The first-seen time stays at the earlier batch, 1000.
    EXPECT_EQ(got["a"].records, 4);
    EXPECT_EQ(got["a"].gameStarts, 2);
    EXPECT_EQ(got["a"].firstSeenMs, 1000);
    EXPECT_EQ(got["b"].records, 1);
    EXPECT_EQ(got["b"].firstSeenMs, 2000);
    EXPECT_EQ(got[odd].gameStarts, 1);

    // The status each request may go by: the latest that arrived before it, in the asks' order.
    nlohmann::json oddStatus = {{"ev", "kov_status"}, {"deviceId", odd}, {"value", "odd-1"}};
    ASSERT_TRUE(s.Insert({R"({"ev":"kov_status","deviceId":"a","value":"s3"})", oddStatus.dump()}, 3000, error)) << error;
    // "Before" is strict: s3 arrived at 3000, so an ask at 3000 gets s2 and one at 3001 gets s3.
    // Device b has only a heartbeat, so it has no status at any time. The asks are deliberately
    // out of time order, and each answer must sit at its ask's index.
    const std::vector<server::StatusAsk> asks = {{"a", 3001}, {"a", 3000}, {"a", 2000}, {"a", 1000}, {"b", 5000},
                                                 {odd, 3001}, {odd, 2999}, {"never", 9000}, {"a", 2001}};
    std::vector<std::optional<std::string>> statuses;
    ASSERT_TRUE(s.storage()->StatusesBefore(asks, statuses, error)) << error;
    const std::vector<std::optional<std::string>> expected = {"s3", "s2", "s1", std::nullopt, std::nullopt,
                                                              "odd-1", std::nullopt, std::nullopt, "s2"};
    EXPECT_EQ(statuses, expected);
    // An empty list of asks succeeds and must also clear the nine answers left in the vector.
    ASSERT_TRUE(s.storage()->StatusesBefore({}, statuses, error)) << error;
    EXPECT_TRUE(statuses.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, LogEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres, Engine::ClickHouse),
                         storetest::EngineLabel);

}  // namespace
