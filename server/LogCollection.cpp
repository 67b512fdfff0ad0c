/*
 * Takes batches of analytics records over HTTP, checks them, meters them per device and writes
 * them to a log storage that a background thread prunes. A request passes the header checks, the
 * batch parser, the rate limit and then the insert, and the first refusal ends it before anything
 * is stored. Inserts and the retention thread share a byte counter under one mutex, which lets
 * arrivals wake the thread early. A store has to be opened before its retention is started, and
 * the store's destructor waits for that thread.
 */
#include "LogCollection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>

#include <nlohmann/json.hpp>

#include "Routes.h"
#include "ServerContext.h"
#include "platform/net/JsonText.h"

namespace server {

namespace {

using OJson = nlohmann::ordered_json;



// The wall clock in milliseconds, used where the caller gave no clock of its own.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A missing member and one that is not a string both read as "", so callers test only for
// emptiness.
std::string Member(const OJson& rec, const char* key) {
    auto it = rec.find(key);
    return it != rec.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string ErrorBody(const std::string& why) {
    OJson j = {{"success", false}, {"error", why}};
    return engine::JsonText::Write(j);
}

std::mutex g_pathMutex;
std::string g_dbPath;

}  // namespace

// Computes the allowance without changing the bucket. With 600 a minute, 100 tokens left and 3000
// ms gone, it gives 100 + 3000 * 600 / 60000 = 130. A clock that stepped back counts as no time
// passed, and the result never exceeds a minute's worth.
double LogRateLimit::Refilled(const Bucket& b, int64_t nowMs) const {
    const double cap = static_cast<double>(perMinute_);
    const double elapsed = static_cast<double>(std::max<int64_t>(0, nowMs - b.atMs));
    return std::min(cap, b.tokens + elapsed * cap / 60000.0);
}

LogRateLimit::LogRateLimit(int64_t perMinute, size_t maxDevices)
    : perMinute_(perMinute), maxDevices_(maxDevices), salt_([] {
          // Drawn once per limiter, so keys mean something only within this object.
          std::random_device rd;
          return std::to_string(rd()) + ":" + std::to_string(rd()) + ":";
      }()) {}

uint64_t LogRateLimit::KeyOf(const std::string& device) const {
    // Only the first 4096 bytes of an id count, which bounds the hashing; longer ids that agree
    // that far share one allowance.
    return static_cast<uint64_t>(std::hash<std::string>{}(salt_ + device.substr(0, 4096)));
}

// Works in two passes under one lock: the first only checks every device, the second subtracts. A
// refusal therefore leaves every allowance as it was.
int64_t LogRateLimit::Take(const std::vector<std::pair<std::string, int64_t>>& perDevice, int64_t nowMs) {
    // A limit of zero or less turns metering off.
    if (perMinute_ <= 0) return 0;
    const double cap = static_cast<double>(perMinute_);
    std::vector<std::pair<uint64_t, int64_t>> batch;
    for (auto& [device, n] : perDevice) {
        // Entries are merged by key, not by id, because two ids can give the same key. Checked
        // apart, each could fit the allowance while their sum does not.
        const uint64_t key = KeyOf(device);
        auto same = std::find_if(batch.begin(), batch.end(), [&](const auto& b) { return b.first == key; });
        if (same == batch.end()) batch.emplace_back(key, n);
        else same->second += n;
    }
    std::lock_guard<std::mutex> lock(m_);
    // Counts the batch's devices that have no bucket yet. It is evaluated again after the sweep
    // below, which may have erased a bucket belonging to this very batch.
    auto fresh = [&] {
        size_t n = 0;
        for (auto& [key, count] : batch) n += buckets_.count(key) ? size_t{0} : size_t{1};
        return n;
    };
    if (buckets_.size() + fresh() > maxDevices_) {
        // Forget the devices whose allowance is whole again: they are as good as new.
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = Refilled(it->second, nowMs) >= cap ? buckets_.erase(it) : std::next(it);
        // Still no room, so the whole batch waits a minute, including its devices that are already
        // known.
        if (buckets_.size() + fresh() > maxDevices_) return 60;
    }
    int64_t wait = 0;
    for (auto& [key, n] : batch) {
        auto it = buckets_.find(key);
        // A device without a bucket starts with a full minute's allowance.
        const double have = it == buckets_.end() ? cap : Refilled(it->second, nowMs);
        const double need = static_cast<double>(n);
        if (need > cap) return 60;  // more than a minute's worth in one batch never fits
        // The device that needs longest decides the wait. With a cap of 600, 100 tokens at hand
        // and 130 needed, it is 30 * 60 / 600 = 3 seconds; rounding up avoids asking for a retry
        // just too early.
        if (need > have) wait = std::max(wait, static_cast<int64_t>(std::ceil((need - have) * 60.0 / cap)));
    }
    if (wait > 0) return std::max<int64_t>(1, wait);
    for (auto& [key, n] : batch) {
        auto it = buckets_.find(key);
        const double have = it == buckets_.end() ? cap : Refilled(it->second, nowMs);
        // The tokens and their time are written together: keeping the old time would credit the
        // same elapsed milliseconds again at the next refill.
        buckets_[key] = Bucket{have - static_cast<double>(n), nowMs};
    }
    return 0;
}

size_t LogRateLimit::Devices() {
    std::lock_guard<std::mutex> lock(m_);
    return buckets_.size();
}

LogStore::~LogStore() {
    {
        // The flag is set under the mutex so that the loop cannot test it, miss the notification
        // and then sleep a whole interval. Joining comes last because a running pass still uses
        // the storage.
        std::lock_guard<std::mutex> lock(retentionMutex_);
        stopRetention_ = true;
    }
    retentionWake_.notify_all();
    if (retention_.joinable()) retention_.join();
}

bool LogStore::EnforceRetention(const LogPolicy& policy, int64_t nowMs, int64_t& dropped, std::string& error) {
    dropped = 0;
    if (!storage_) {
        error = "log store is not open";
        return false;
    }
    // With neither limit set there is nothing to enforce, which counts as success with nothing
    // dropped.
    if (policy.retentionDays <= 0 && policy.maxBytes <= 0) return true;
    // The cut-off is a receive-side time in milliseconds: 7 days give now minus 604800000. It is 0
    // when only the size is limited.
    const int64_t before = policy.retentionDays > 0 ? nowMs - policy.retentionDays * 86400000 : 0;
    return storage_->Prune(before, policy.maxBytes, dropped, error);
}

void LogStore::StartRetention(const LogPolicy& policy, std::function<int64_t()> nowMillis,
                              std::function<void(const std::string&)> say) {
    // Does nothing when the thread already exists, the store is not open or the policy sets no
    // limit, so a call before Open starts no retention.
    if (retention_.joinable() || !storage_ || (policy.retentionDays <= 0 && policy.maxBytes <= 0)) return;
    {
        std::lock_guard<std::mutex> lock(retentionMutex_);
        // A budget of 1000000 bytes asks for a pass after 100000. The floor of 1 matters for
        // budgets below 10, whose tenth would round to 0 and switch off passes on arrivals.
        passAfterBytes_ = policy.maxBytes > 0 ? std::max<int64_t>(1, policy.maxBytes / 10) : 0;
    }
    // The thread keeps its own copies of the policy and callbacks, since the caller's may be gone
    // by the time it runs.
    retention_ = std::thread([this, policy, nowMillis = std::move(nowMillis), say = std::move(say)] {
        RetentionLoop(policy, nowMillis, say);
    });
}

void LogStore::RetentionLoop(LogPolicy policy, std::function<int64_t()> nowMillis,
                             std::function<void(const std::string&)> say) {
    // The floor of 10 ms keeps a zero or negative interval from turning the loop into a busy spin.
    const auto every = std::chrono::milliseconds(std::max<int64_t>(10, policy.pruneEveryMs));
    std::unique_lock<std::mutex> lock(retentionMutex_);
    while (!stopRetention_) {
        // Reset before the pass, not after it, so that bytes arriving while it runs count towards
        // the next one.
        bytesSincePass_ = 0;
        // Pruning can take long; without the unlock, inserts and the destructor would be stuck
        // behind it.
        lock.unlock();
        int64_t dropped = 0;
        std::string error;
        const bool ok = EnforceRetention(policy, nowMillis ? nowMillis() : NowMs(), dropped, error);
        if (say && !ok) say("retention failed: " + error);
        if (say && ok && dropped > 0) say("retention dropped " + std::to_string(dropped) + " records");
        lock.lock();
        // The condition is tested before sleeping, so enough bytes received during the pass start
        // the next one at once. Otherwise the interval's end does.
        retentionWake_.wait_for(lock, every, [this] {
            return stopRetention_ || (passAfterBytes_ > 0 && bytesSincePass_ >= passAfterBytes_);
        });
    }
}

bool LogStore::Open(const std::string& target, std::string& error) {
    storage_ = OpenLogStorage(target, error);
    return storage_ != nullptr;
}

namespace {

// Checks a batch body and hands each record (object, its JSON text) to `take`.
bool ReadBatch(const std::string& body, std::string& error, const std::function<void(const OJson&, std::string&&)>& take) {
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
    // An empty array passes and yields no records. Positions in the error texts count from 0.
    for (size_t i = 0; i < logs->size(); ++i) {
        const OJson& rec = (*logs)[i];
        if (!rec.is_object()) {
            error = "record " + std::to_string(i) + " is not an object";
            return false;
        }
        // Every value must be a string: a number, a null or a nested object refuses the whole
        // batch.
        for (auto it = rec.begin(); it != rec.end(); ++it)
            if (!it->is_string()) {
                error = "record " + std::to_string(i) + ": \"" + it.key() + "\" is not a string";
                return false;
            }
        if (Member(rec, "ev").empty()) {
            error = "record " + std::to_string(i) + " has no \"ev\"";
            return false;
        }
        // Records are handed over as they pass, so when a later one fails the caller already holds
        // the earlier ones and must not use them.
        take(rec, engine::JsonText::Write(rec));
    }
    return true;
}

}  // namespace

bool LogStore::ParseBatch(const std::string& body, std::vector<std::string>& records, std::string& error) {
    records.clear();
    return ReadBatch(body, error, [&](const OJson&, std::string&& text) { records.push_back(std::move(text)); });
}

bool LogStore::ParseBatch(const std::string& body, std::vector<LogRow>& rows, std::string& error) {
    rows.clear();
    return ReadBatch(body, error, [&](const OJson& rec, std::string&& text) {
        LogRow r;
        // Only "ev" is sure to be filled here; the other columns are empty when the record lacks
        // them.
        r.event = Member(rec, "ev");
        r.clientTs = Member(rec, "clientTs");
        r.logIndex = Member(rec, "logIndex");
        r.deviceId = Member(rec, "deviceId");
        r.sessionId = Member(rec, "sessionId");
        r.value = Member(rec, "value");
        r.record = std::move(text);
        rows.push_back(std::move(r));
    });
}

bool LogStore::Insert(const std::vector<std::string>& records, int64_t receivedMs, std::string& error) {
    std::vector<LogRow> rows(records.size());
    // Every record is split before the storage is touched, so a bad one at the end still means
    // nothing is stored.
    for (size_t i = 0; i < records.size(); ++i)
        if (!SplitLogRecord(records[i], rows[i])) {
            error = "record " + std::to_string(i) + " is not an object";
            return false;
        }
    return Insert(rows, receivedMs, error);
}

bool LogStore::Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) {
    if (!storage_) {
        error = "log store is not open";
        return false;
    }
    if (!storage_->Insert(rows, receivedMs, error)) return false;
    int64_t bytes = 0;
    // An estimate of the stored size, not a measurement: a 300-byte record with a 20-byte value
    // counts as 384.
    for (const LogRow& r : rows) bytes += static_cast<int64_t>(r.record.size() + r.value.size() + 64);
    // Taken only after the storage has accepted the rows, so a slow write does not hold the
    // retention mutex and a failed one adds no bytes.
    std::lock_guard<std::mutex> lock(retentionMutex_);
    bytesSincePass_ += bytes;
    if (passAfterBytes_ > 0 && bytesSincePass_ >= passAfterBytes_) retentionWake_.notify_all();
    return true;
}

// Errors are not reported: a store that is not open gives an empty list, and a failed read gives
// the rows delivered before it.
std::vector<LogRow> LogStore::Rows(const std::string& event) {
    std::vector<LogRow> out;
    std::string error;
    if (storage_) storage_->Read(event, [&](LogRow&& r) { out.push_back(std::move(r)); }, error);
    return out;
}

int64_t LogStore::Count() { return storage_ ? storage_->Count() : 0; }

bool LogStore::Ping(std::string& error) {
    if (!storage_) {
        error = "log store is not open";
        return false;
    }
    return storage_->Ping(error);
}

namespace {

using StoreSource = std::function<std::shared_ptr<LogStore>(std::string& error)>;

// Builds the handler shared by both ways of registering the route. The store is asked for last, so
// a malformed or rate-limited batch never causes a database to be opened.
Handler TrackRoute(StoreSource source, std::function<void(const std::string&)> log,
                   std::function<int64_t()> nowMillis, std::shared_ptr<LogRateLimit> limit) {
    auto say = [log](const std::string& line) {
        NoteRequest(line);
        if (log) log("log-collection: " + line);
    };
    return [source, say, nowMillis, limit](const Request& req, Response& res) {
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
        // The first-digit test refuses signs and leading blanks, which strtoull would accept; "-1"
        // would even become a huge number. The test of `*end` refuses "12a", and errno catches a
        // count too large for the type. The empty case comes first because `end` is still null
        // then.
        if (raw.empty() || raw[0] < '0' || raw[0] > '9' || *end || errno != 0)
            return reject(400, "x-log-bodyrawsize is not a byte count");
        if (n != req.body.size())
            return reject(400, "x-log-bodyrawsize " + raw + " does not match the body's " +
                                   std::to_string(req.body.size()) + " bytes");
        std::vector<LogRow> records;
        std::string why;
        if (!LogStore::ParseBatch(req.body, records, why)) return reject(400, why);
        // One reading of the clock serves both the allowance and the stored receive time.
        const int64_t now = nowMillis ? nowMillis() : NowMs();
        if (limit) {
            std::unordered_map<std::string, int64_t> perDevice;
            // Records without a device id are counted together under the empty id and share one
            // allowance.
            for (const LogRow& r : records) ++perDevice[r.deviceId];
            const int64_t wait =
                limit->Take(std::vector<std::pair<std::string, int64_t>>(perDevice.begin(), perDevice.end()), now);
            if (wait > 0) {
                res.set_header("Retry-After", std::to_string(wait));
                return reject(429, "too many records from this device; try again in " + std::to_string(wait) + " s");
            }
        }
        std::shared_ptr<LogStore> store = source(why);
        // Storage trouble is not the batch's fault: 503 tells the device to send it again later.
        if (!store) return reject(503, why);
        if (!store->Insert(records, now, why)) return reject(503, why);
        NoteRequest("stored " + std::to_string(records.size()) + " records");
        OJson ok = {{"success", true}, {"stored", records.size()}};
        res.status = 200;
        res.set_content(engine::JsonText::Write(ok), "application/json");
    };
}

}  // namespace

static std::shared_ptr<LogRateLimit> LimitOf(const LogPolicy& policy) {
    // Null means no limit and the handler skips the check. The shared pointer gives all copies of
    // a handler the same buckets.
    return policy.recordsPerMinute > 0 ? std::make_shared<LogRateLimit>(policy.recordsPerMinute) : nullptr;
}

// Opens the database at once, so a bad target shows at startup and no route is added. The route's
// closure then keeps the store alive.
bool RegisterLogCollection(RouteTable& routes, const std::string& dbPath, std::string& error,
                           std::function<void(const std::string&)> log, std::function<int64_t()> nowMillis,
                           const LogPolicy& policy) {
    auto store = std::make_shared<LogStore>();
    if (!store->Open(dbPath, error)) return false;
    // Takes copies of the callbacks, so it must stay ahead of the route below, which moves them
    // away.
    store->StartRetention(policy, nowMillis, log);
    routes.Add("POST", kLogTrackPath, RunOn::Pool,
               TrackRoute([store](std::string&) { return store; }, std::move(log), std::move(nowMillis),
                          LimitOf(policy)));
    return true;
}

// Has an effect only until the handler's store is open, since the path is read at that moment.
void SetLogCollectionDbPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_dbPath = path;
}

std::string LogCollectionDbPath() {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_dbPath.empty() ? DefaultLogTarget("server.sqlite3") : g_dbPath;
}

Handler LogTrackHandler(ServerContext& ctx) {
    // The database opens with the first batch, so a server that never gets one makes no file.
    struct Lazy {
        std::mutex mutex;
        std::shared_ptr<LogStore> store;
        std::string error;
    };
    auto lazy = std::make_shared<Lazy>();
    // The closures, the retention thread's among them, hold a plain pointer, so the context must
    // outlive the handler and its store.
    ServerContext* c = &ctx;
    auto source = [lazy, c](std::string& error) -> std::shared_ptr<LogStore> {
            // Held while opening, so that first batches arriving together open one store between
            // them.
            std::lock_guard<std::mutex> lock(lazy->mutex);
            if (!lazy->store) {
                auto store = std::make_shared<LogStore>();
                std::string path = LogCollectionDbPath();
                // A failed open leaves the shared store empty, so the next request tries again.
                if (!store->Open(path, lazy->error)) {
                    c->Log("log-collection: " + lazy->error);
                    error = lazy->error;
                    return nullptr;
                }
                store->StartRetention(c->logPolicy, [c] { return c->NowMillis(); },
                                      [c](const std::string& line) { c->Log("log-collection: " + line); });
                lazy->store = store;
            }
            return lazy->store;
    };
    // The health check uses the same source, so it too opens the store if no batch has done so
    // yet.
    ctx.logHealth = [source](std::string& error) {
        auto store = source(error);
        return store && store->Ping(error);
    };
    return TrackRoute(source, {}, [c] { return c->NowMillis(); }, LimitOf(ctx.logPolicy));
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
    // A record that parses is nested as JSON; other text goes in as a plain string, so the line
    // stays valid JSON.
    if (engine::JsonText::Read(r.record, rec)) j["record"] = rec;
    else j["record"] = r.record;
    return engine::JsonText::Write(j);
}

int DumpLogs(const std::string& target, const std::string& event, std::ostream& out, std::ostream& err) {
    std::string error;
    auto store = OpenLogStorage(target, error, -1, true);
    if (!store) {
        err << "puzzle-server: " << error << "\n";
        return 1;
    }
    // Rows are written as they are read, so a failure midway leaves the earlier lines in the
    // output and shows in the exit code.
    bool ok = store->Read(event, [&](LogRow&& r) { out << LogRowJson(r) << "\n"; }, error);
    if (!ok) err << "puzzle-server: cannot read analytics records from " << TargetForLog(target) << ": " << error << "\n";
    out.flush();
    return ok ? 0 : 1;
}

int DumpLogs(const std::string& dbPath, const std::string& event) { return DumpLogs(dbPath, event, std::cout, std::cerr); }

}  // namespace server
