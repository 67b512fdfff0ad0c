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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GroupCommit.h"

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

// Which reviews a page of the listing holds: oldest first, `limit` a page.
enum class MarkFilter { Any, Marked, Unmarked };  // by the mark stored with the review
struct ReviewPageQuery {
    std::string status;  // only reviews of this status; empty: every status
    MarkFilter mark = MarkFilter::Any;
    std::string currency;     // only reviews of this currency; empty: every currency
    int64_t minValueCents = -1, maxValueCents = -1;  // bounds on the amount to pay; negative: none
    int64_t limit = 100;
    int64_t page = 1;  // from 1
};
struct ReviewPage {
    std::vector<ReviewRecord> reviews;
    bool more = false;  // a later page holds more
};

enum class DecideOutcome {
    Decided,     // the open review now has the new status (or a reopened one is open again)
    Absent,      // no review of that id
    Already,     // not open (reopen: already open): `status` is what it is
    Delivered,   // reopen: the device already received the verdict, so it stands
    OpenExists,  // reopen: the device has opened another review of the currency since
    Error,
};
struct DecideResult {
    DecideOutcome outcome = DecideOutcome::Error;
    std::string status, error;
};

// One operator decision: "approved", "rejected" (the amount returned to the device's balance, or
// forfeited) or "reopened" (back to open, while the device has not received the verdict).
struct ReviewDecision {
    std::string reviewId, action, reason, by;
    bool forfeit = false;
    int64_t at = 0;  // Unix seconds
};

// Someone who may sign in to the console: "approver" (decides) or "viewer" (looks only). `hash` is
// the self-describing password hash string.
struct OperatorEntry {
    std::string name, role, hash;
    int64_t createdAt = 0;
};

// One line of the audit trail: a decision (review_decisions) or something done in the console
// (a sign-in, a sign-out, a full mail shown).
struct AuditLine {
    int64_t at = 0;
    std::string by, action, reviewId, detail;
};

// Requests and their amounts to pay on one UTC day.
struct ReviewDay {
    int64_t day = 0;  // Unix seconds / 86400
    int64_t requests = 0, valueCents = 0;
};
struct ReviewStats {
    std::vector<ReviewDay> days;  // oldest first, only days with requests
    std::map<std::string, int64_t> byStatus;  // every review, by status
};

struct DeviceEntry {
    bool known = false;   // it asked for the configuration
    std::string channel;  // what its latest configuration request carried
    int64_t firstSeen = 0;
};

// Another device that asked for a cash-out to the same payout account, as the console lists it.
struct AccountDevice {
    std::string deviceId;
    int64_t firstSeen = 0;       // when it first asked for the configuration; 0: it never did
    int64_t firstRequest = 0;    // its earliest request
    int64_t requests = 0;        // its requests, to any account
    std::string latestReviewId;  // its latest request
};

// What a device may learn of one of its own submissions.
struct ReviewVerdict {
    std::string reviewId, submissionId, status, reason, paypalAccount, currency;
    bool forfeit = false;
    int64_t amountCents = 0;  // what left the device's balance (the item's value)
    int64_t decidedAt = 0;    // 0 while open
};

// Reviews keyed by submission key. Insert is durable (synced) before it returns Stored, and a
// key stored by any process on the same store is found by every other. Writes that arrive
// together share one durable commit (GroupCommit.h); each returns after the commit carrying it.
class ReviewStorage {
public:
    virtual ~ReviewStorage() = default;
    virtual Engine engine() const = 0;
    virtual std::optional<ReviewRecord> FindByKey(const std::string& submissionKey, std::string& error) = 0;
    // Insert-or-nothing on the key and on one open review per device and currency, then read back.
    // `record.reviewId` is drawn by the store.
    virtual ReviewInsertResult Insert(ReviewRecord record) = 0;
    virtual int64_t Count() = 0;
    // A device that asked for the configuration, with the channel its request carried (the latest).
    virtual bool RecordDevice(const std::string& deviceId, const std::string& channel, int64_t nowSeconds,
                              std::string& error) = 0;
    // What the store knows of a device; none on a storage error.
    virtual std::optional<DeviceEntry> FindDevice(const std::string& deviceId, std::string& error) = 0;
    bool NoteDevice(const std::string& deviceId, int64_t nowSeconds, std::string& error) {
        return RecordDevice(deviceId, "", nowSeconds, error);
    }
    std::optional<bool> KnownDevice(const std::string& deviceId, std::string& error) {
        auto d = FindDevice(deviceId, error);
        if (!d) return std::nullopt;
        return d->known;
    }
    // How many other devices have asked for a cash-out to `account` (a payout account shared by
    // devices is marked); none on a storage error.
    virtual std::optional<int64_t> OtherDevicesOfAccount(const std::string& account, const std::string& deviceId,
                                                         std::string& error) = 0;
    // Those devices themselves, earliest first request first, at most `limit`.
    virtual bool DevicesOfAccount(const std::string& account, const std::string& deviceId, int64_t limit,
                                  std::vector<AccountDevice>& out, std::string& error) = 0;
    // A round trip to the store.
    virtual bool Ping(std::string& error) = 0;
    // The highest schema migration applied (0: the store holds no reviews yet).
    virtual int SchemaVersion() = 0;

    // One page of the listing, oldest first (acceptance time, then the order of storing).
    virtual bool List(const ReviewPageQuery& query, ReviewPage& page, std::string& error) = 0;
    // Every review of `devices`, in the listing's order (the earlier requests beside a page).
    virtual bool ListByDevices(const std::vector<std::string>& devices, std::vector<ReviewRecord>& out,
                               std::string& error) = 0;
    // An open review becomes `status` ("approved" or "rejected"); durable when it returns.
    DecideResult Decide(const std::string& reviewId, const std::string& status) {
        ReviewDecision d;
        d.reviewId = reviewId;
        d.action = status;
        return ApplyDecision(d);
    }
    // Approve or reject an open review, or reopen a decided one the device has not yet received;
    // the review and one audit line (review_decisions) change in the same commit.
    virtual DecideResult ApplyDecision(const ReviewDecision& decision) = 0;
    // The audit lines of a review, oldest first.
    virtual bool Decisions(const std::string& reviewId, std::vector<ReviewDecision>& out, std::string& error) = 0;
    // The device's own reviews among `submissionIds` (others are left out); a decided one is noted
    // as received at `now` the first time it is answered.
    virtual bool Verdicts(const std::string& deviceId, const std::vector<std::string>& submissionIds, int64_t now,
                          std::vector<ReviewVerdict>& out, std::string& error) = 0;

    // The review of `reviewId`; none when absent (`error` set on a storage error).
    virtual std::optional<ReviewRecord> FindReview(const std::string& reviewId, std::string& error) = 0;

    // The console's operators (durable when the call returns). PutOperator adds or replaces.
    virtual bool PutOperator(const OperatorEntry& op, std::string& error) = 0;
    // False with an empty `error` when there was no such operator.
    virtual bool RemoveOperator(const std::string& name, std::string& error) = 0;
    virtual std::optional<OperatorEntry> FindOperator(const std::string& name, std::string& error) = 0;
    // The console's own audit lines; the decisions are audit lines already.
    virtual bool AddAudit(const AuditLine& line, std::string& error) = 0;
    // Decisions and console lines together, newest first, at most `limit`; of one review when
    // `reviewId` is not empty.
    virtual bool AuditTrail(const std::string& reviewId, int64_t limit, std::vector<AuditLine>& out,
                            std::string& error) = 0;
    // Requests a day since `sinceSeconds` and every review by status.
    virtual bool Stats(int64_t sinceSeconds, ReviewStats& out, std::string& error) = 0;

    // Sees every commit before it is made (GroupCommit.h); empty: none.
    virtual void SetCommitGate(CommitGate gate) = 0;
    // Writes waiting for the commit under way.
    virtual size_t WaitingWrites() = 0;
};

struct LogRow {
    int64_t id = 0;
    std::string event, clientTs, logIndex, deviceId, sessionId;
    std::string value;   // the record's "value" (JSON text of the event's parameters)
    std::string record;  // the whole record as received (JSON text)
    int64_t receivedMs = 0;
};

// What the log store knows of one device, for the operator's listing.
struct DeviceLogSummary {
    int64_t records = 0, firstSeenMs = 0, gameStarts = 0;
};

// A device's request and when it arrived: what the device reported later cannot vouch for it.
struct StatusAsk {
    std::string deviceId;
    int64_t beforeMs = 0;  // only records received before this count
};

// What keeps the analytics store from filling the disk (the options --log-rate,
// --log-retention-days, --log-max-mb).
struct LogPolicy {
    int64_t recordsPerMinute = 6000;  // per device (a minute's worth may come at once); 0: no limit
    int64_t retentionDays = 30;       // records older than this are dropped; 0: kept
    int64_t maxBytes = int64_t{2} << 30;  // then the oldest go; 0: no budget
    int64_t pruneEveryMs = 60000;     // how often both are enforced (and after a tenth of the budget arrived)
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
    // The summaries of `devices` that have records, in one query (an index on device and event).
    virtual bool Summaries(const std::vector<std::string>& devices, std::map<std::string, DeviceLogSummary>& out,
                           std::string& error) = 0;
    // For each ask (in order), the value of the device's latest "kov_status" record received
    // before its `beforeMs`; none when it has none. One query for the list (the device index).
    virtual bool StatusesBefore(const std::vector<StatusAsk>& asks, std::vector<std::optional<std::string>>& out,
                                std::string& error) = 0;
    // The device's latest `limit` "kov_status" records, newest first (the console's totals over time).
    virtual bool StatusHistory(const std::string& device, int64_t limit, std::vector<LogRow>& out,
                               std::string& error) = 0;
    // Drops records received before `beforeMs`, then the oldest until the store's size is within
    // `maxBytes` (no budget when not positive); `deleted` counts them.
    virtual bool Prune(int64_t beforeMs, int64_t maxBytes, int64_t& deleted, std::string& error) = 0;
    // The bytes the records take (an engine's estimate).
    virtual int64_t SizeBytes() = 0;
};

// Opens the engine `target` names, applying migrations up to `upToVersion` (all when negative;
// tests build a store of an earlier schema with it). Null with `error` on failure. `existing`:
// opens the store as it is (the operator's command): never creates a file or applies a migration,
// and a missing SQLite file is an error.
std::unique_ptr<ReviewStorage> OpenReviewStorage(const std::string& target, std::string& error, int upToVersion = -1,
                                                 bool existing = false);
// `readOnly`: never creates or migrates (the dump); a missing store is an error.
std::unique_ptr<LogStorage> OpenLogStorage(const std::string& target, std::string& error, int upToVersion = -1,
                                           bool readOnly = false);

// The engines, for the factories above.
std::unique_ptr<ReviewStorage> OpenSqliteReviews(const std::string& path, std::string& error, int upTo, bool existing);
std::unique_ptr<ReviewStorage> OpenPostgresReviews(const std::string& uri, std::string& error, int upTo, bool existing);
std::unique_ptr<LogStorage> OpenSqliteLogs(const std::string& path, std::string& error, int upTo, bool readOnly);
std::unique_ptr<LogStorage> OpenPostgresLogs(const std::string& uri, std::string& error, int upTo, bool readOnly);
std::unique_ptr<LogStorage> OpenClickHouseLogs(const std::string& target, std::string& error, bool readOnly);

// The columns of a record a log row keeps beside the record itself; false when it is not an object.
bool SplitLogRecord(const std::string& recordJson, LogRow& row);
// The analytics store beside a review store, when no --log-db names one: a SQLite review file
// "NAME.sqlite3" gets "NAME.logs.sqlite3" (any other name gets ".logs.sqlite3" added), so a flood
// of analytics never grows the money's file; a PostgreSQL review store keeps its records in the
// same database (own table, retention and rate limit).
std::string DefaultLogTarget(const std::string& reviewTarget);

// Review files of earlier versions also held the analytics records. They stay there, untouched,
// readable with --log-db naming that file; new records go beside it. A line saying so when the
// review store `reviewTarget` (SQLite) still holds such records, else empty.
std::string OldAnalyticsNotice(const std::string& reviewTarget);

// Creates `path` for a store with mode 0600 (owner only) when it does not exist yet; SQLite gives
// its -wal and -shm files the same mode. False with `error` when it cannot.
bool CreatePrivateFile(const std::string& path, std::string& error);

// A fresh random review id ("rv_" + 24 hex digits); empty without a random source.
std::string NewReviewId();

}  // namespace server
