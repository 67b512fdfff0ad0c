// Submissions that arrive together share one durable commit, each answered only after the commit
// that carries it; a commit that fails fails every write it carried. Over SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "ReviewStore.h"
#include "StoreTargets.h"

namespace {

using server::Engine;
using server::ReviewOutcome;

server::ReviewRecord Submission(int i) {
    server::ReviewRecord r;
    r.submissionKey = r.submissionId = "sub-" + std::to_string(i);
    r.requestHash = "h" + std::to_string(i);
    r.timestamp = 1767225600 + i;
    r.deviceId = "dev-" + std::to_string(i);
    r.email = r.paypalAccount = "p@example.com";
    r.itemName = "AllAmount";
    r.itemCurrency = "coin";
    r.amountCents = r.itemValueCents = 500;
    r.achievement = "{}";
    return r;
}

// Waits (with a generous cap) until `done` holds.
template <class F>
bool WaitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class GroupCommitEngines : public ::testing::TestWithParam<Engine> {
protected:
    testsupport::TempDir dir;
    storetest::ScratchStore store{GetParam(), dir};
    std::unique_ptr<server::ReviewStorage> s;
    void SetUp() override {
        STORE_OR_SKIP(store);
        std::string error;
        s = server::OpenReviewStorage(store.target(), error);
        ASSERT_TRUE(s) << error;
    }

    static constexpr int kWriters = 16;
    // Holds the first commit (writer 0's alone) until every other writer waits behind it, so the
    // rest share the second.
    struct Gate {
        explicit Gate(server::ReviewStorage* store) : s(store) {}
        server::ReviewStorage* s;
        std::mutex m;
        std::atomic<bool> entered{false};
        std::vector<size_t> commits;      // writes each commit carried
        std::vector<int> answeredBefore;  // writers answered when each commit was about to be made
        std::atomic<int> answered{0};
        bool refuseShared = false;
        bool operator()(size_t writes) {
            entered = true;
            std::lock_guard<std::mutex> lock(m);
            answeredBefore.push_back(answered.load());
            if (commits.empty()) {
                EXPECT_TRUE(WaitFor([&] { return s->WaitingWrites() + writes == kWriters; })) << "writers never queued";
            }
            commits.push_back(writes);
            return !(refuseShared && writes > 1);
        }
    };
    // Writer `poisoned` (when not negative) sends from the device a planted trigger refuses.
    std::vector<server::ReviewInsertResult> Race(Gate& gate, int poisoned = -1) {
        s->SetCommitGate([&gate](size_t writes) { return gate(writes); });
        std::vector<server::ReviewInsertResult> results(kWriters);
        std::vector<std::thread> threads;
        auto start = [&](int i) {
            threads.emplace_back([&, i] {
                server::ReviewRecord r = Submission(i);
                if (i == poisoned) r.deviceId = "poison";
                results[static_cast<size_t>(i)] = s->Insert(r);
                ++gate.answered;
            });
        };
        start(0);
        EXPECT_TRUE(WaitFor([&] { return gate.entered.load(); }));
        for (int i = 1; i < kWriters; ++i) start(i);
        for (auto& t : threads) t.join();
        s->SetCommitGate(nullptr);
        EXPECT_EQ(gate.commits, (std::vector<size_t>{1, kWriters - 1}));
        return results;
    }
};

TEST_P(GroupCommitEngines, ConcurrentSubmissionsShareOneCommitAndAreEachStoredOnceWhenAnswered) {
    Gate gate(s.get());
    auto results = Race(gate);
    std::set<std::string> ids;
    for (auto& r : results) {
        ASSERT_EQ(r.outcome, ReviewOutcome::Stored) << r.error;
        ids.insert(r.record.reviewId);
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kWriters));
    EXPECT_EQ(s->Count(), kWriters);
    // Nobody was answered before the commit carrying their write: before the second commit at
    // most the writer of the first has returned.
    ASSERT_EQ(gate.answeredBefore.size(), 2u);
    EXPECT_EQ(gate.answeredBefore[0], 0);
    EXPECT_LE(gate.answeredBefore[1], 1);
    // Every answered review is there, read through another connection.
    std::string error;
    auto other = server::OpenReviewStorage(store.target(), error);
    ASSERT_TRUE(other) << error;
    for (int i = 0; i < kWriters; ++i) {
        auto back = other->FindByKey("sub-" + std::to_string(i), error);
        ASSERT_TRUE(back) << i << " " << error;
        EXPECT_EQ(back->reviewId, results[static_cast<size_t>(i)].record.reviewId);
    }
}

TEST_P(GroupCommitEngines, AFailedSharedCommitFailsEveryWriteItCarried) {
    Gate gate(s.get());
    gate.refuseShared = true;
    auto results = Race(gate);
    const size_t shared = kWriters - 1;
    size_t failed = 0;
    std::string error;
    for (int i = 0; i < kWriters; ++i) {
        const auto& r = results[static_cast<size_t>(i)];
        auto stored = s->FindByKey("sub-" + std::to_string(i), error);
        if (r.outcome == ReviewOutcome::Error) {
            ++failed;
            EXPECT_FALSE(stored) << "a write of the failed commit is in the store";
        } else {
            EXPECT_EQ(r.outcome, ReviewOutcome::Stored) << r.error;
            EXPECT_TRUE(stored);
        }
    }
    EXPECT_EQ(failed, shared) << "every write of the failed commit fails, none of the other";
    EXPECT_EQ(s->Count(), 1);
    // Sent again, each is stored once.
    for (int i = 0; i < kWriters; ++i) {
        auto again = s->Insert(Submission(i));
        EXPECT_TRUE(again.outcome == ReviewOutcome::Stored || again.outcome == ReviewOutcome::Repeat) << again.error;
    }
    EXPECT_EQ(s->Count(), kWriters);
}

// A write that fails alone (a trigger planted behind the store's back refuses its device) is
// undone alone: the others of its commit are stored.
TEST_P(GroupCommitEngines, AWriteThatFailsAloneLeavesTheOthersOfItsCommitStored) {
    const std::string trigger =
        GetParam() == Engine::Sqlite
            ? "CREATE TRIGGER poison BEFORE INSERT ON reviews WHEN NEW.device_id = 'poison'"
              " BEGIN SELECT RAISE(ABORT, 'poisoned'); END;"
            : "CREATE FUNCTION poison() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
              " IF NEW.device_id = 'poison' THEN RAISE EXCEPTION 'poisoned'; END IF; RETURN NEW; END $$;"
              "CREATE TRIGGER poison BEFORE INSERT ON reviews FOR EACH ROW EXECUTE FUNCTION poison();";
    ASSERT_TRUE(store.Exec(trigger)) << store.error;
    Gate gate(s.get());
    constexpr int kPoisoned = 7;  // in the shared commit
    auto results = Race(gate, kPoisoned);
    for (int i = 0; i < kWriters; ++i) {
        const auto& r = results[static_cast<size_t>(i)];
        if (i == kPoisoned) {
            EXPECT_EQ(r.outcome, ReviewOutcome::Error);
            EXPECT_NE(r.error.find("poisoned"), std::string::npos) << r.error;
        } else {
            EXPECT_EQ(r.outcome, ReviewOutcome::Stored) << i << ": " << r.error;
        }
    }
    EXPECT_EQ(s->Count(), kWriters - 1);
}

TEST_P(GroupCommitEngines, DevicesAndDecisionsGoThroughTheSameCommits) {
    std::atomic<int> commits{0};
    s->SetCommitGate([&](size_t) {
        ++commits;
        return true;
    });
    std::string error;
    ASSERT_TRUE(s->NoteDevice("dev-n", 100, error)) << error;
    auto stored = s->Insert(Submission(1));
    ASSERT_EQ(stored.outcome, ReviewOutcome::Stored) << stored.error;
    EXPECT_EQ(s->Decide(stored.record.reviewId, "approved").outcome, server::DecideOutcome::Decided);
    auto again = s->Decide(stored.record.reviewId, "rejected");
    EXPECT_EQ(again.outcome, server::DecideOutcome::Already);
    EXPECT_EQ(again.status, "approved");
    EXPECT_EQ(s->Decide("rv_none", "approved").outcome, server::DecideOutcome::Absent);
    EXPECT_EQ(commits.load(), 5);
    s->SetCommitGate(nullptr);
    EXPECT_EQ(s->KnownDevice("dev-n", error), true) << error;
}

// PostgreSQL checks a deferred constraint at the commit itself: one bad write fails the commit,
// and so every write it carried.
class GroupCommitDeferred : public GroupCommitEngines {};

TEST_P(GroupCommitDeferred, ACommitTheDatabaseRefusesFailsEveryWriteItCarried) {
    ASSERT_TRUE(store.Exec("CREATE FUNCTION poison() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                           " IF NEW.device_id = 'poison' THEN RAISE EXCEPTION 'poisoned at commit'; END IF;"
                           " RETURN NULL; END $$;"
                           "CREATE CONSTRAINT TRIGGER poison AFTER INSERT ON reviews DEFERRABLE INITIALLY DEFERRED"
                           " FOR EACH ROW EXECUTE FUNCTION poison();"))
        << store.error;
    Gate gate(s.get());
    auto results = Race(gate, 0);  // the first writer's commit goes alone and fails
    EXPECT_EQ(results[0].outcome, ReviewOutcome::Error);
    EXPECT_NE(results[0].error.find("poisoned at commit"), std::string::npos) << results[0].error;
    for (int i = 1; i < kWriters; ++i) EXPECT_EQ(results[static_cast<size_t>(i)].outcome, ReviewOutcome::Stored);
    EXPECT_EQ(s->Count(), kWriters - 1);
    // Now the shared commit carries the poisoned write: every write of it fails, none is stored.
    ASSERT_TRUE(store.Exec("TRUNCATE reviews")) << store.error;
    Gate shared(s.get());
    results = Race(shared, 9);
    EXPECT_EQ(results[0].outcome, ReviewOutcome::Stored) << results[0].error;
    for (int i = 1; i < kWriters; ++i) EXPECT_EQ(results[static_cast<size_t>(i)].outcome, ReviewOutcome::Error) << i;
    EXPECT_EQ(s->Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupCommitEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         storetest::EngineLabel);
// SQLite has no constraint check deferred to the commit, so only PostgreSQL can refuse a commit.
INSTANTIATE_TEST_SUITE_P(Engines, GroupCommitDeferred, ::testing::Values(Engine::Postgres), storetest::EngineLabel);

// Store files are the owner's only, and so are the folders the store makes on the way to them.
TEST(StoreFiles, AreCreatedOwnerOnly) {
    testsupport::TempDir dir;
    const std::string path = dir / "new/folder/reviews.sqlite3";
    std::string error;
    {
        auto s = server::OpenReviewStorage(path, error);
        ASSERT_TRUE(s) << error;
        ASSERT_EQ(s->Insert(Submission(1)).outcome, ReviewOutcome::Stored);
        auto logs = server::OpenLogStorage(server::DefaultLogTarget(path), error);
        ASSERT_TRUE(logs) << error;
        struct Mode {
            std::string path;
            unsigned mode;
        } modes[] = {{dir / "new", 0700}, {dir / "new/folder", 0700}, {path, 0600}, {path + "-wal", 0600},
                     {path + "-shm", 0600}, {dir / "new/folder/reviews.logs.sqlite3", 0600}};
        for (const auto& m : modes) {
            struct stat st {};
            ASSERT_EQ(stat(m.path.c_str(), &st), 0) << m.path;
            EXPECT_EQ(st.st_mode & 0777, m.mode) << m.path;
        }
    }
    // The operator's command never creates a store.
    EXPECT_FALSE(server::OpenReviewStorage(dir / "absent.sqlite3", error, -1, true));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    struct stat st {};
    EXPECT_NE(stat((dir / "absent.sqlite3").c_str(), &st), 0);
}

TEST(StoreFiles, TheAnalyticsStoreSitsBesideTheReviewStore) {
    struct Case {
        const char* reviews;
        const char* logs;
    } cases[] = {
        {"server.sqlite3", "server.logs.sqlite3"},
        {"/var/lib/puzzle/money.sqlite3", "/var/lib/puzzle/money.logs.sqlite3"},
        {"reviews.db", "reviews.db.logs.sqlite3"},
        {"postgresql://app@db/puzzle", "postgresql://app@db/puzzle"},
    };
    for (const auto& c : cases) EXPECT_EQ(server::DefaultLogTarget(c.reviews), c.logs) << c.reviews;
}

}  // namespace
