#pragma once
// The storage behind the server: one interface for the review store (money) and one for the log
// store (analytics), each with interchangeable engines. A store target names the engine:
//   a file path               SQLite (the default; one file, several processes may share it)
//   postgresql://... or postgres://...   PostgreSQL (libpq connection URI)
//   clickhouse://HOST:PORT[/DATABASE]     ClickHouse over HTTP (log store only: money never goes there)
// Every engine applies its numbered schema migrations when it opens, binds every value a device
// sends (nothing becomes SQL text) and is safe to call from several threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

enum class Engine { Sqlite, Postgres, ClickHouse };

// The engine a target names.
Engine EngineOf(const std::string& target);
const char* EngineName(Engine e);
// The target without a password, fit for a log line.
std::string TargetForLog(const std::string& target);

struct ReviewRecord {
    std::string reviewId;
    std::string submissionKey;  // submission id, or "sha256:" + requestHash without one
    std::string submissionId;   // as sent; empty when the body had none
    std::string requestHash;    // SHA-256 of the submission text
    int64_t timestamp = 0;      // Unix seconds of acceptance
    std::string gameId, packageName, deviceId, idfa;
    std::string email, paypalAccount, itemName, itemCurrency;
    int64_t amountCents = 0, itemValueCents = 0;
    std::string achievement;  // JSON text as sent
    std::string status = "open";
    std::string flag;  // why the operator should look at it; empty when nothing stood out
};

enum class ReviewOutcome {
    Stored,      // a new review
    Repeat,      // the same submission again: `record` is the review stored earlier
    KeyReused,   // the submission id was stored with a different body
    OpenExists,  // the device has an open review of this currency: `record` is that one
    Error,       // storage failed: try again later
};

struct ReviewInsertResult {
    ReviewOutcome outcome = ReviewOutcome::Error;
    ReviewRecord record;
    std::string error;
};

// Reviews keyed by submission key. Insert is durable (synced) before it returns Stored, and a
// key stored by any process on the same store is found by every other.
class ReviewStorage {
public:
    virtual ~ReviewStorage() = default;
    virtual Engine engine() const = 0;
    virtual std::optional<ReviewRecord> FindByKey(const std::string& submissionKey, std::string& error) = 0;
    // Insert-or-nothing on the key and on one open review per device and currency, then read back.
    // `record.reviewId` is drawn by the store.
    virtual ReviewInsertResult Insert(ReviewRecord record) = 0;
    virtual int64_t Count() = 0;
    virtual bool NoteDevice(const std::string& deviceId, int64_t nowSeconds, std::string& error) = 0;
    virtual std::optional<bool> KnownDevice(const std::string& deviceId, std::string& error) = 0;
    // A round trip to the store.
    virtual bool Ping(std::string& error) = 0;
    // The highest schema migration applied.
    virtual int SchemaVersion() = 0;
};

struct LogRow {
    int64_t id = 0;
    std::string event, clientTs, logIndex, deviceId, sessionId;
    std::string value;   // the record's "value" (JSON text of the event's parameters)
    std::string record;  // the whole record as received (JSON text)
    int64_t receivedMs = 0;
};

// Analytics records. Insert stores one batch (rows already split by SplitLogRecord; `id` and
// `receivedMs` are the store's) all or nothing; true means it is stored.
class LogStorage {
public:
    virtual ~LogStorage() = default;
    virtual Engine engine() const = 0;
    virtual bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) = 0;
    // Visits the rows of `event` (all when empty) in arrival order; false on a storage error.
    virtual bool Read(const std::string& event, const std::function<void(LogRow&&)>& visit, std::string& error) = 0;
    virtual int64_t Count() = 0;
    virtual bool Ping(std::string& error) = 0;
    virtual int SchemaVersion() = 0;
};

// Opens the engine `target` names, applying migrations up to `upToVersion` (all when negative;
// tests build a store of an earlier schema with it). Null with `error` on failure.
std::unique_ptr<ReviewStorage> OpenReviewStorage(const std::string& target, std::string& error, int upToVersion = -1);
// `readOnly`: never creates or migrates (the dump); a missing store is an error.
std::unique_ptr<LogStorage> OpenLogStorage(const std::string& target, std::string& error, int upToVersion = -1,
                                           bool readOnly = false);

// The engines, for the factories above.
std::unique_ptr<ReviewStorage> OpenSqliteReviews(const std::string& path, std::string& error, int upTo);
std::unique_ptr<ReviewStorage> OpenPostgresReviews(const std::string& uri, std::string& error, int upTo);
std::unique_ptr<LogStorage> OpenSqliteLogs(const std::string& path, std::string& error, int upTo, bool readOnly);
std::unique_ptr<LogStorage> OpenPostgresLogs(const std::string& uri, std::string& error, int upTo, bool readOnly);
std::unique_ptr<LogStorage> OpenClickHouseLogs(const std::string& target, std::string& error, bool readOnly);

// The columns of a record a log row keeps beside the record itself; false when it is not an object.
bool SplitLogRecord(const std::string& recordJson, LogRow& row);
// A fresh random review id ("rv_" + 24 hex digits); empty without a random source.
std::string NewReviewId();

}  // namespace server
