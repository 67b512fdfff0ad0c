// The review store's durable writes, in process: how many submissions a second are durable when
// 1 or 64 callers write at once (group commit: those that arrive together share one sync), beside
// the disk's own rate of small synced writes in the same folder.
//   BM_Fsync                 a 4 KB write and fdatasync, one after another (items: syncs)
//   BM_DurableInsert/ENGINE  ReviewStorage::Insert of new reviews (items: reviews)
// ENGINE 0 = SQLite (FULL) in $PUZZLE_BENCH_DIR or /tmp, 1 = PostgreSQL at PUZZLE_TEST_POSTGRES_URL.
//   build/bin/bench_store_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Store.h"

namespace {

std::string BenchDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("PUZZLE_BENCH_DIR");
        std::string d = std::string(base && *base ? base : "/tmp") + "/puzzle-store-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void BM_Fsync(benchmark::State& state) {
    const std::string path = BenchDir() + "/fsync.bin";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot create the file");
        return;
    }
    char block[4096] = {};
    off_t at = 0;
    for (auto _ : state) {
        if (pwrite(fd, block, sizeof block, at) != static_cast<ssize_t>(sizeof block) || fdatasync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        at = (at + static_cast<off_t>(sizeof block)) % (1 << 20);
    }
    close(fd);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Fsync)->UseRealTime()->MinTime(1.0);

std::unique_ptr<server::ReviewStorage> g_store;
std::atomic<int64_t> g_next{0};

void BM_DurableInsert(benchmark::State& state) {
    if (state.thread_index() == 0) {
        std::string target = BenchDir() + "/reviews-" + std::to_string(state.threads()) + ".sqlite3";
        if (state.range(0) == 1) {
            const char* pg = std::getenv("PUZZLE_TEST_POSTGRES_URL");
            target = pg ? pg : "";
        }
        std::string error;
        g_store = target.empty() ? nullptr : server::OpenReviewStorage(target, error);
    }
    const std::string run = std::to_string(getpid()) + "-" + std::to_string(state.threads()) + "-";
    int64_t failed = 0;
    for (auto _ : state) {
        if (!g_store) {
            state.SkipWithError("no store (PostgreSQL needs PUZZLE_TEST_POSTGRES_URL)");
            break;
        }
        const int64_t n = g_next++;
        server::ReviewRecord r;
        r.submissionKey = r.submissionId = "bench-" + run + std::to_string(n);
        r.requestHash = std::to_string(n);
        r.timestamp = 1767225600 + n;
        r.deviceId = "dev-" + run + std::to_string(n);
        r.email = r.paypalAccount = "p@example.com";
        r.itemName = "AllAmount";
        r.itemCurrency = "coin";
        r.amountCents = r.itemValueCents = 500;
        r.achievement = "{}";
        failed += g_store->Insert(std::move(r)).outcome != server::ReviewOutcome::Stored;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["failed"] = benchmark::Counter(static_cast<double>(failed), benchmark::Counter::kAvgThreads);
    if (state.thread_index() == 0) g_store.reset();
}
BENCHMARK(BM_DurableInsert)->ArgName("engine")->Arg(0)->Arg(1)->UseRealTime()->Threads(1)->Threads(64)->MinTime(1.0);

}  // namespace

PUZZLE_BENCHMARK_MAIN();
