#include "LogCollection.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include <nlohmann/json.hpp>

#include "Routes.h"
#include "Sqlite.h"
#include "ServerContext.h"
#include "platform/net/JsonText.h"

namespace server {

namespace {

using OJson = nlohmann::ordered_json;



const char* kLogSchema =
    "CREATE TABLE IF NOT EXISTS sdk_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " event TEXT NOT NULL,"
    " client_ts TEXT, log_index TEXT, device_id TEXT, session_id TEXT,"
    " value TEXT, record TEXT NOT NULL,"
    " received_ms INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sdk_logs_event ON sdk_logs(event);";

std::string Member(const OJson& rec, const char* key) {
    auto it = rec.find(key);
    return it != rec.end() && it->is_string() ? it->get<std::string>() : "";
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string ErrorBody(const std::string& why) {
    OJson j = {{"success", false}, {"error", why}};
    return engine::JsonText::Write(j);
}

std::mutex g_pathMutex;
std::string g_dbPath;

// Visits the rows of `event` (all when empty) in arrival order; false on a database error.
bool ReadRows(sqlite3* db, const std::string& event, const std::function<void(LogRow&&)>& visit) {
    SqlStatement st(db, event.empty()
                    ? "SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms"
                      " FROM sdk_logs ORDER BY id"
                    : "SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms"
                      " FROM sdk_logs WHERE event = ?1 ORDER BY id");
    if (!st) return false;
    if (!event.empty()) st.TextOrNull(1, event);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        LogRow r;
        r.id = sqlite3_column_int64(st.s, 0);
        r.event = st.ColText(1);
        r.clientTs = st.ColText(2);
        r.logIndex = st.ColText(3);
        r.deviceId = st.ColText(4);
        r.sessionId = st.ColText(5);
        r.value = st.ColText(6);
        r.record = st.ColText(7);
        r.receivedMs = sqlite3_column_int64(st.s, 8);
        visit(std::move(r));
    }
    return rc == SQLITE_DONE;
}

}  // namespace

LogStore::~LogStore() {
    if (db_) sqlite3_close(db_);
}

bool LogStore::Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Analytics records may lose their last moments to a power cut: NORMAL keeps the collector
    // fast. Reviews (money) use FULL.
    return OpenSqliteStore(path, kLogSchema, db_, error, SyncMode::Normal);
}

bool LogStore::ParseBatch(const std::string& body, std::vector<std::string>& records, std::string& error) {
    records.clear();
    OJson doc;
    std::string why;
    if (!engine::JsonText::Read(body, doc, &why)) {
        error = "body is not JSON: " + why;
        return false;
    }
    auto logs = doc.is_object() ? doc.find("__logs__") : doc.end();
    if (!doc.is_object() || logs == doc.end() || !logs->is_array()) {
        error = "body must be an object with a \"__logs__\" array";
        return false;
    }
    for (size_t i = 0; i < logs->size(); ++i) {
        const OJson& rec = (*logs)[i];
        if (!rec.is_object()) {
            error = "record " + std::to_string(i) + " is not an object";
            return false;
        }
        for (auto it = rec.begin(); it != rec.end(); ++it)
            if (!it->is_string()) {
                error = "record " + std::to_string(i) + ": \"" + it.key() + "\" is not a string";
                return false;
            }
        if (Member(rec, "ev").empty()) {
            error = "record " + std::to_string(i) + " has no \"ev\"";
            return false;
        }
        records.push_back(engine::JsonText::Write(rec));
    }
    return true;
}

bool LogStore::Insert(const std::vector<std::string>& records, int64_t receivedMs, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        error = "log store is not open";
        return false;
    }
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = std::string("cannot begin: ") + sqlite3_errmsg(db_);
        return false;
    }
    SqlStatement st(db_,
            "INSERT INTO sdk_logs (event, client_ts, log_index, device_id, session_id, value, record, received_ms)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    bool ok = static_cast<bool>(st);
    for (size_t i = 0; ok && i < records.size(); ++i) {
        OJson rec;
        if (!engine::JsonText::Read(records[i], rec) || !rec.is_object()) {
            error = "record " + std::to_string(i) + " is not an object";
            ok = false;
            break;
        }
        sqlite3_reset(st.s);
        st.TextOrNull(1, Member(rec, "ev"));
        st.TextOrNull(2, Member(rec, "clientTs"));
        st.TextOrNull(3, Member(rec, "logIndex"));
        st.TextOrNull(4, Member(rec, "deviceId"));
        st.TextOrNull(5, Member(rec, "sessionId"));
        st.TextOrNull(6, Member(rec, "value"));
        st.TextOrNull(7, records[i]);
        st.Int(8, receivedMs);
        ok = sqlite3_step(st.s) == SQLITE_DONE;
    }
    if (!ok && error.empty()) error = std::string("cannot store: ") + sqlite3_errmsg(db_);
    if (sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK && ok) {
        error = std::string("cannot commit: ") + sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ok = false;
    }
    return ok;
}

std::vector<LogRow> LogStore::Rows(const std::string& event) {
    std::vector<LogRow> out;
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_) ReadRows(db_, event, [&](LogRow&& r) { out.push_back(std::move(r)); });
    return out;
}

int64_t LogStore::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return 0;
    SqlStatement st(db_, "SELECT COUNT(*) FROM sdk_logs");
    return st && sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

namespace {

using StoreSource = std::function<std::shared_ptr<LogStore>(std::string& error)>;

void AddTrackRoute(httplib::Server& http, StoreSource source, std::function<void(const std::string&)> log,
                   std::function<int64_t()> nowMillis) {
    auto say = [log](const std::string& line) {
        NoteRequest(line);
        if (log) log("log-collection: " + line);
    };
    http.Post(kLogTrackPath, [source, say, nowMillis](const httplib::Request& req, httplib::Response& res) {
        auto reject = [&](int status, const std::string& why) {
            say("rejected: " + why);
            res.status = status;
            res.set_content(ErrorBody(why), "application/json");
        };
        if (!req.has_header("x-log-apiversion") || req.get_header_value("x-log-apiversion").empty())
            return reject(400, "missing x-log-apiversion");
        if (!req.has_header("x-log-bodyrawsize")) return reject(400, "missing x-log-bodyrawsize");
        const std::string raw = req.get_header_value("x-log-bodyrawsize");
        char* end = nullptr;
        errno = 0;
        unsigned long long n = raw.empty() ? 0 : std::strtoull(raw.c_str(), &end, 10);
        if (raw.empty() || raw[0] < '0' || raw[0] > '9' || *end || errno != 0)
            return reject(400, "x-log-bodyrawsize is not a byte count");
        if (n != req.body.size())
            return reject(400, "x-log-bodyrawsize " + raw + " does not match the body's " +
                                   std::to_string(req.body.size()) + " bytes");
        std::vector<std::string> records;
        std::string why;
        if (!LogStore::ParseBatch(req.body, records, why)) return reject(400, why);
        std::shared_ptr<LogStore> store = source(why);
        if (!store) return reject(500, why);
        if (!store->Insert(records, nowMillis ? nowMillis() : NowMs(), why)) return reject(500, why);
        NoteRequest("stored " + std::to_string(records.size()) + " records");
        OJson ok = {{"success", true}, {"stored", records.size()}};
        res.status = 200;
        res.set_content(engine::JsonText::Write(ok), "application/json");
    });
}

}  // namespace

bool RegisterLogCollection(httplib::Server& http, const std::string& dbPath, std::string& error,
                           std::function<void(const std::string&)> log, std::function<int64_t()> nowMillis) {
    auto store = std::make_shared<LogStore>();
    if (!store->Open(dbPath, error)) return false;
    AddTrackRoute(http, [store](std::string&) { return store; }, std::move(log), std::move(nowMillis));
    return true;
}

void SetLogCollectionDbPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_dbPath = path;
}

std::string LogCollectionDbPath() {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_dbPath.empty() ? "server.sqlite3" : g_dbPath;
}

void RegisterLogCollectionRoutes(httplib::Server& http, ServerContext& ctx) {
    // The database opens with the first batch, so a server that never gets one makes no file.
    struct Lazy {
        std::mutex mutex;
        std::shared_ptr<LogStore> store;
        std::string error;
    };
    auto lazy = std::make_shared<Lazy>();
    ServerContext* c = &ctx;
    AddTrackRoute(
        http,
        [lazy, c](std::string& error) -> std::shared_ptr<LogStore> {
            std::lock_guard<std::mutex> lock(lazy->mutex);
            if (!lazy->store) {
                auto store = std::make_shared<LogStore>();
                std::string path = LogCollectionDbPath();
                if (!store->Open(path, lazy->error)) {
                    c->Log("log-collection: " + lazy->error);
                    error = lazy->error;
                    return nullptr;
                }
                lazy->store = store;
            }
            return lazy->store;
        },
        {}, [c] { return c->NowMillis(); });
}

std::string LogRowJson(const LogRow& r) {
    OJson j = OJson::object();
    j["id"] = r.id;
    j["event"] = r.event;
    j["clientTs"] = r.clientTs;
    j["logIndex"] = r.logIndex;
    j["deviceId"] = r.deviceId;
    j["sessionId"] = r.sessionId;
    j["value"] = r.value;
    j["receivedMs"] = r.receivedMs;
    OJson rec;
    if (engine::JsonText::Read(r.record, rec)) j["record"] = rec;
    else j["record"] = r.record;
    return engine::JsonText::Write(j);
}

int DumpLogs(const std::string& dbPath, const std::string& event, std::ostream& out, std::ostream& err) {
    sqlite3* probe = nullptr;
    // Read only: dumping never creates or changes a database.
    if (sqlite3_open_v2(dbPath.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        err << "puzzle-server: cannot open " << dbPath << ": " << (probe ? sqlite3_errmsg(probe) : "out of memory") << "\n";
        sqlite3_close(probe);
        return 1;
    }
    bool ok = ReadRows(probe, event, [&](LogRow&& r) { out << LogRowJson(r) << "\n"; });
    if (!ok) err << "puzzle-server: cannot read analytics records from " << dbPath << ": " << sqlite3_errmsg(probe) << "\n";
    sqlite3_close(probe);
    out.flush();
    return ok ? 0 : 1;
}

int DumpLogs(const std::string& dbPath, const std::string& event) { return DumpLogs(dbPath, event, std::cout, std::cerr); }

}  // namespace server
