#pragma once
// The log-collection service: POST /logstores/sdklog/track takes a batch of analytics records
// {"__logs__":[{...},...]} with the headers "x-log-apiversion" and "x-log-bodyrawsize" (the
// body's byte length) and stores every record as a row of the log store (SQLite, PostgreSQL or
// ClickHouse, see Store.h), one batch all or nothing.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HttpMessage.h"
#include "Store.h"

namespace server {

struct ServerContext;

// A token bucket per device: each may send `perMinute` records a minute, a minute's worth at once.
// Remembers at most `maxDevices` devices; past that, idle ones are forgotten, and while every one
// of them is busy a new device waits.
class LogRateLimit {
public:
    explicit LogRateLimit(int64_t perMinute, size_t maxDevices = 100000);
    // Takes the records of a batch (per device) from the allowances at `nowMs`, all or none; 0 when
    // taken, otherwise the seconds until the batch would be (Retry-After).
    int64_t Take(const std::vector<std::pair<std::string, int64_t>>& recordsPerDevice, int64_t nowMs);
    size_t Devices();

private:
    struct Bucket {
        double tokens;
        int64_t atMs;
    };
    double Refilled(const Bucket& b, int64_t nowMs) const;
    // A device is known by a salted hash of its id: a device sends its id, and ids of any length
    // must not grow this map beyond a few words a device.
    uint64_t KeyOf(const std::string& device) const;
    const int64_t perMinute_;
    const size_t maxDevices_;
    const std::string salt_;
    std::mutex m_;
    std::unordered_map<uint64_t, Bucket> buckets_;
};

class LogStore {
public:
    LogStore() = default;
    ~LogStore();
    LogStore(const LogStore&) = delete;
    LogStore& operator=(const LogStore&) = delete;

    // `target`: a SQLite file path, a postgresql:// URI or a clickhouse:// address (Store.h).
    bool Open(const std::string& target, std::string& error);
    // Parses and checks a batch body; the records' JSON texts in order, or false with the reason.
    static bool ParseBatch(const std::string& body, std::vector<std::string>& records, std::string& error);
    // The same check, giving the rows to store (one parse of the body, nothing parsed again).
    static bool ParseBatch(const std::string& body, std::vector<LogRow>& rows, std::string& error);
    // Stores the records of one batch in one transaction; false (nothing stored) on a storage error
    // or a record that is not an object.
    bool Insert(const std::vector<std::string>& records, int64_t receivedMs, std::string& error);
    bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error);
    // Rows in arrival order; only those of `event` unless it is empty.
    std::vector<LogRow> Rows(const std::string& event = "");
    int64_t Count();
    bool Ping(std::string& error);
    LogStorage* storage() { return storage_.get(); }

    // Enforces `policy`'s retention and size budget on a thread of this store: at once, every
    // `pruneEveryMs`, and when a tenth of the budget has arrived since the last pass. `say` gets a
    // line for each pass that dropped records or failed.
    void StartRetention(const LogPolicy& policy, std::function<int64_t()> nowMillis,
                        std::function<void(const std::string&)> say);
    // Runs one pass now (also without StartRetention); false with `error` on a storage error.
    bool EnforceRetention(const LogPolicy& policy, int64_t nowMs, int64_t& dropped, std::string& error);

private:
    void RetentionLoop(LogPolicy policy, std::function<int64_t()> nowMillis, std::function<void(const std::string&)> say);
    std::unique_ptr<LogStorage> storage_;
    std::mutex retentionMutex_;
    std::condition_variable retentionWake_;
    bool stopRetention_ = false;
    int64_t bytesSincePass_ = 0;
    int64_t passAfterBytes_ = 0;  // 0: no pass on arrivals
    std::thread retention_;
};

constexpr const char* kLogTrackPath = "/logstores/sdklog/track";

// Adds the route (on the store pool), storing into `dbPath`. `log` receives problems with
// requests (may be empty). False (with `error`) when the database cannot be opened.
bool RegisterLogCollection(RouteTable& routes, const std::string& dbPath, std::string& error,
                           std::function<void(const std::string&)> log = {},
                           std::function<int64_t()> nowMillis = {}, const LogPolicy& policy = LogPolicy{});

// The store LogTrackHandler (Routes.h) writes to, opened with the first batch: set by
// the server's main from its --log-db option or beside --db (DefaultLogTarget); unset, beside the
// server's default "server.sqlite3". Its limits are the context's `logPolicy`.
void SetLogCollectionDbPath(const std::string& path);
std::string LogCollectionDbPath();

// puzzle-server --db TARGET --dump-logs [--event NAME]: the stored records as JSON lines.
// Returns the process exit code (0, or 1 when the store cannot be read).
int DumpLogs(const std::string& dbPath, const std::string& event);
int DumpLogs(const std::string& dbPath, const std::string& event, std::ostream& out, std::ostream& err);
// One JSON line of a row.
std::string LogRowJson(const LogRow& row);

}  // namespace server
