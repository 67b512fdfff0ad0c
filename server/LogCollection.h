#pragma once
// The log-collection service: POST /logstores/sdklog/track takes a batch of analytics records
// {"__logs__":[{...},...]} with the headers "x-log-apiversion" and "x-log-bodyrawsize" (the
// body's byte length) and stores every record as a row of the log store (SQLite, PostgreSQL or
// ClickHouse, see Store.h), one batch all or nothing.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HttpMessage.h"
#include "Store.h"

namespace server {

struct ServerContext;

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

private:
    std::unique_ptr<LogStorage> storage_;
};

constexpr const char* kLogTrackPath = "/logstores/sdklog/track";

// Adds the route (on the store pool), storing into `dbPath`. `log` receives problems with
// requests (may be empty). False (with `error`) when the database cannot be opened.
bool RegisterLogCollection(RouteTable& routes, const std::string& dbPath, std::string& error,
                           std::function<void(const std::string&)> log = {},
                           std::function<int64_t()> nowMillis = {});

// The store LogTrackHandler (Routes.h) writes to, opened with the first batch: set by
// the server's main from its --log-db or --db option; unset, the server's default "server.sqlite3".
void SetLogCollectionDbPath(const std::string& path);
std::string LogCollectionDbPath();

// puzzle-server --db TARGET --dump-logs [--event NAME]: the stored records as JSON lines.
// Returns the process exit code (0, or 1 when the store cannot be read).
int DumpLogs(const std::string& dbPath, const std::string& event);
int DumpLogs(const std::string& dbPath, const std::string& event, std::ostream& out, std::ostream& err);
// One JSON line of a row.
std::string LogRowJson(const LogRow& row);

}  // namespace server
