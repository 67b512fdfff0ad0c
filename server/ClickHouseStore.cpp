// The ClickHouse engine of the log store (Store.h): batches go over ClickHouse's HTTP interface as
// JSON rows (one object per line, FORMAT JSONEachRow) into a MergeTree table ordered by event and
// time. Values travel as JSON data, never as SQL text. Money never goes here.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <cctype>
#include <cstdio>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Store.h"
#include "platform/net/JsonText.h"

namespace server {

namespace {

using ChJson = nlohmann::json;

// clickhouse://HOST:PORT[/DATABASE]
bool ParseClickHouseTarget(const std::string& target, std::string& host, int& port, std::string& database, std::string& error) {
    const std::string scheme = "clickhouse://";
    std::string rest = target.substr(scheme.size());
    auto slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    database = slash == std::string::npos ? "default" : rest.substr(slash + 1);
    if (database.empty()) database = "default";
    auto colon = hostPort.rfind(':');
    host = hostPort.substr(0, colon);
    port = 8123;
    if (colon != std::string::npos) {
        const std::string p = hostPort.substr(colon + 1);
        char* end = nullptr;
        long v = std::strtol(p.c_str(), &end, 10);
        if (p.empty() || *end || v <= 0 || v > 65535) {
            error = "bad ClickHouse port in " + target;
            return false;
        }
        port = static_cast<int>(v);
    }
    if (host.empty()) {
        error = "no ClickHouse host in " + target;
        return false;
    }
    // The database name becomes part of statements: letters, digits and '_' only.
    for (char ch : database)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') {
            error = "ClickHouse database name must be letters, digits or '_': " + target;
            return false;
        }
    return true;
}

// ,"name":"value" with the value as a JSON string (the texts are valid UTF-8: they were parsed).
void AppendChField(std::string& out, const char* name, const std::string& value) {
    out += ",\"";
    out += name;
    out += "\":\"";
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += ch;
        }
    }
    out += '"';
}

int64_t ChInt(const ChJson& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string()) return std::stoll(v.get<std::string>());
    return 0;
}

class ClickHouseLogs final : public LogStorage {
public:
    bool Open(const std::string& target, bool readOnly, std::string& error) {
        if (!ParseClickHouseTarget(target, host_, port_, database_, error)) return false;
        table_ = database_ + ".sdk_logs";
        byDevice_ = database_ + ".sdk_logs_by_device";
        std::string out;
        if (readOnly) {
            if (!Query("EXISTS TABLE " + table_, "", out, error)) return false;
            if (out.rfind("1", 0) != 0) {
                error = "no analytics records table in ClickHouse database " + database_;
                return false;
            }
            // A store no server of this version has opened yet has no copy by device: the
            // histories then come from the table itself (a scan, still one query a page).
            if (!Query("EXISTS TABLE " + byDevice_, "", out, error)) return false;
            if (out.rfind("1", 0) != 0) byDevice_ = table_;
            return true;
        }
        if (!Query("CREATE DATABASE IF NOT EXISTS " + database_, "", out, error) ||
            !Query("CREATE TABLE IF NOT EXISTS " + table_ +
                       " (id UInt64, event String, client_ts String, log_index String, device_id String,"
                       " session_id String, value String, record String, received_ms Int64)"
                       " ENGINE = MergeTree ORDER BY (event, received_ms, id)",
                   "", out, error))
            return false;
        // The index on device and event: a copy of the few columns a device's history needs, kept
        // by a materialized view in (device_id, event, id) order (the value only of status records).
        if (!Query("EXISTS TABLE " + byDevice_, "", out, error)) return false;
        const bool had = out.rfind("1", 0) == 0;
        if (!Query("CREATE TABLE IF NOT EXISTS " + byDevice_ +
                       " (id UInt64, event String, device_id String, value String, received_ms Int64)"
                       " ENGINE = MergeTree ORDER BY (device_id, event, id)",
                   "", out, error) ||
            !Query("CREATE MATERIALIZED VIEW IF NOT EXISTS " + database_ + ".sdk_logs_to_device TO " + byDevice_ +
                       " AS SELECT id, event, device_id, if(event = 'kov_status', value, '') AS value, received_ms FROM " +
                       table_,
                   "", out, error))
            return false;
        // Records stored before the view existed.
        return had || Query("INSERT INTO " + byDevice_ + " SELECT id, event, device_id, if(event = 'kov_status', value, ''),"
                                " received_ms FROM " + table_,
                            "", out, error);
    }
    Engine engine() const override { return Engine::ClickHouse; }
    int SchemaVersion() override { return 1; }

    bool Insert(const std::vector<LogRow>& rows, int64_t receivedMs, std::string& error) override {
        std::string body;
        body.reserve(rows.size() * 512);
        const std::string received = std::to_string(receivedMs);
        for (const LogRow& row : rows) {
            // Arrival order: the time of the batch, then a running number.
            const uint64_t id = static_cast<uint64_t>(receivedMs) * 1000000u + (next_++ % 1000000u);
            body += "{\"id\":" + std::to_string(id);
            AppendChField(body, "event", row.event);
            AppendChField(body, "client_ts", row.clientTs);
            AppendChField(body, "log_index", row.logIndex);
            AppendChField(body, "device_id", row.deviceId);
            AppendChField(body, "session_id", row.sessionId);
            AppendChField(body, "value", row.value);
            AppendChField(body, "record", row.record);
            body += ",\"received_ms\":" + received + "}\n";
        }
        if (body.empty()) return true;
        return GroupInsert(std::move(body), error);
    }

    bool Read(const std::string& event, const std::function<void(LogRow&&)>& visit, std::string& error) override {
        std::string out;
        // The event is matched here, not in the statement: nothing given to us becomes SQL text.
        if (!Query("SELECT id, event, client_ts, log_index, device_id, session_id, value, record, received_ms FROM " +
                       table_ + " ORDER BY id FORMAT JSONEachRow",
                   "", out, error))
            return false;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            ChJson j = ChJson::parse(line, nullptr, false);
            if (!j.is_object()) {
                error = "unreadable row from ClickHouse";
                return false;
            }
            LogRow r;
            r.event = j.value("event", "");
            if (!event.empty() && r.event != event) continue;
            r.id = static_cast<int64_t>(ChInt(j["id"]));
            r.clientTs = j.value("client_ts", "");
            r.logIndex = j.value("log_index", "");
            r.deviceId = j.value("device_id", "");
            r.sessionId = j.value("session_id", "");
            r.value = j.value("value", "");
            r.record = j.value("record", "");
            r.receivedMs = ChInt(j["received_ms"]);
            visit(std::move(r));
        }
        return true;
    }

    int64_t Count() override {
        std::string out, error;
        if (!Query("SELECT count() FROM " + table_ + " FORMAT TabSeparated", "", out, error)) return 0;
        try {
            return std::stoll(out);
        } catch (...) {
            return 0;
        }
    }

    bool Ping(std::string& error) override {
        std::string out;
        return Query("SELECT count() FROM " + table_ + " WHERE 0 FORMAT TabSeparated", "", out, error);
    }

    bool Summaries(const std::vector<std::string>& devices, std::map<std::string, DeviceLogSummary>& out,
                   std::string& error) override {
        out.clear();
        if (devices.empty()) return true;
        // The devices go as an external table (JSON rows), never as SQL text.
        std::string list;
        for (const std::string& d : devices) {
            std::string field;
            AppendChField(field, "device_id", d);  // ,"device_id":"..."
            list += "{" + field.substr(1) + "}\n";
        }
        const std::string sql =
            "SELECT device_id, count() AS n, min(received_ms) AS first, countIf(event = 'game_start') AS starts FROM " +
            byDevice_ + " WHERE device_id IN (SELECT device_id FROM devices) GROUP BY device_id FORMAT JSONEachRow";
        return QueryRows(sql, "devices", "device_id String", list, [&](ChJson& j) {
            DeviceLogSummary d;
            d.records = ChInt(j["n"]);
            d.firstSeenMs = ChInt(j["first"]);
            d.gameStarts = ChInt(j["starts"]);
            out[j.value("device_id", "")] = std::move(d);
        }, error);
    }

    bool StatusesBefore(const std::vector<StatusAsk>& asks, std::vector<std::optional<std::string>>& out,
                        std::string& error) override {
        out.assign(asks.size(), std::nullopt);
        if (asks.empty()) return true;
        // The asks go as an external table (JSON rows), never as SQL text. Each ask meets the
        // status records of its device (a range of the device index) and keeps the latest before it.
        std::string list;
        for (size_t i = 0; i < asks.size(); ++i) {
            std::string field;
            AppendChField(field, "device_id", asks[i].deviceId);  // ,"device_id":"..."
            list += "{\"n\":" + std::to_string(i) + field + ",\"before_ms\":" + std::to_string(asks[i].beforeMs) + "}\n";
        }
        const std::string sql =
            "SELECT n, argMax(status, status_id) AS value FROM asks ALL INNER JOIN (SELECT device_id, id AS status_id,"
            " received_ms AS status_ms, value AS status FROM " +
            byDevice_ +
            " WHERE event = 'kov_status' AND device_id IN (SELECT device_id FROM asks)) USING device_id"
            " WHERE status_ms < before_ms GROUP BY n FORMAT JSONEachRow";
        return QueryRows(sql, "asks", "n UInt64, device_id String, before_ms Int64", list, [&](ChJson& j) {
            const int64_t n = ChInt(j["n"]);
            auto v = j.find("value");
            if (n >= 0 && static_cast<size_t>(n) < out.size() && v != j.end() && v->is_string())
                out[static_cast<size_t>(n)] = v->get<std::string>();
        }, error);
    }

    bool StatusHistory(const std::string& device, int64_t limit, std::vector<LogRow>& out,
                       std::string& error) override {
        out.clear();
        // The device goes as an external table, never as SQL text; the limit is our own number.
        std::string field;
        AppendChField(field, "device_id", device);
        const std::string sql = "SELECT received_ms, value FROM " + byDevice_ +
                                " WHERE device_id IN (SELECT device_id FROM devices) AND event = 'kov_status'"
                                " ORDER BY received_ms DESC, id DESC LIMIT " +
                                std::to_string(std::max<int64_t>(limit, 0)) + " FORMAT JSONEachRow";
        return QueryRows(sql, "devices", "device_id String", "{" + field.substr(1) + "}\n", [&](ChJson& j) {
            LogRow r;
            r.event = "kov_status";
            r.deviceId = device;
            r.receivedMs = ChInt(j["received_ms"]);
            r.value = j.value("value", "");
            out.push_back(std::move(r));
        }, error);
    }

    bool Prune(int64_t beforeMs, int64_t maxBytes, int64_t& deleted, std::string& error) override {
        deleted = 0;
        std::string out;
        auto countBelow = [&](int64_t ms, int64_t& n) {
            if (!Query("SELECT count() FROM " + table_ + " WHERE received_ms < " + std::to_string(ms) + " FORMAT TabSeparated",
                       "", out, error))
                return false;
            n = std::atoll(out.c_str());
            return true;
        };
        // A deletion is a mutation of the parts; it runs in the background.
        auto dropBelow = [&](int64_t ms) {
            int64_t n = 0;
            if (!countBelow(ms, n)) return false;
            if (n == 0) return true;
            deleted += n;
            const std::string where = " DELETE WHERE received_ms < " + std::to_string(ms);
            return Query("ALTER TABLE " + table_ + where, "", out, error) &&
                   Query("ALTER TABLE " + byDevice_ + where, "", out, error);
        };
        if (!dropBelow(beforeMs)) return false;
        if (maxBytes <= 0) return true;
        const int64_t used = SizeBytes();
        if (used <= maxBytes) return true;
        const double share = std::min(1.0, static_cast<double>(used - maxBytes + maxBytes / 10) / static_cast<double>(used));
        char q[32];
        std::snprintf(q, sizeof q, "%.6f", share);
        if (!Query("SELECT toInt64(quantileExact(" + std::string(q) + ")(received_ms)) + 1 FROM " + table_ +
                       " FORMAT TabSeparated",
                   "", out, error))
            return false;
        return dropBelow(std::atoll(out.c_str()));
    }

    int64_t SizeBytes() override {
        std::string out, error;
        if (!Query("SELECT sum(bytes) FROM system.parts WHERE active AND database = '" + database_ +
                       "' AND table IN ('sdk_logs', 'sdk_logs_by_device') FORMAT TabSeparated",
                   "", out, error))
            return 0;
        return std::atoll(out.c_str());
    }

private:
    static std::string UrlEncode(const std::string& s) {
        std::string out;
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += ch;
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }

    // A column store wants few large inserts: batches that arrive while inserts are under way wait
    // and go together in the next one, led by one of their own request threads; a few inserts run
    // at once (ClickHouse parses each on one core). One INSERT is one block, so every batch in it
    // is stored whole or not at all, and each request waits for its insert's answer.
    static constexpr int kInsertsAtOnce = 4;
    struct Waiting {
        std::string rows;
        bool done = false, ok = false;
        std::string error;
    };
    bool GroupInsert(std::string rows, std::string& error) {
        Waiting me;
        me.rows = std::move(rows);
        std::unique_lock<std::mutex> lock(groupMutex_);
        waiting_.push_back(&me);
        while (!me.done) {
            if (inserting_ >= kInsertsAtOnce || waiting_.empty()) {
                groupDone_.wait(lock);
                continue;
            }
            ++inserting_;
            std::vector<Waiting*> group;
            group.swap(waiting_);
            lock.unlock();
            std::string body;
            for (Waiting* w : group) body += w->rows;
            std::string out, why;
            bool ok = Query("INSERT INTO " + table_ + " FORMAT JSONEachRow", body, out, why);
            lock.lock();
            for (Waiting* w : group) {
                w->ok = ok;
                w->error = why;
                w->done = true;
            }
            --inserting_;
            groupDone_.notify_all();
        }
        if (!me.ok) error = me.error;
        return me.ok;
    }

    // Runs `sql` with `rows` (JSON lines) as its external table `name` of `structure`: outside
    // values never become SQL text. Each answered row goes to `row`.
    bool QueryRows(const std::string& sql, const std::string& name, const std::string& structure,
                   const std::string& rows, const std::function<void(ChJson&)>& row, std::string& error) {
        httplib::Client c(host_, port_);
        c.set_tcp_nodelay(true);
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(30, 0);
        const std::string path = "/?query=" + UrlEncode(sql) + "&" + name + "_structure=" + UrlEncode(structure) +
                                 "&" + name + "_format=JSONEachRow";
        httplib::MultipartFormDataItems items = {{name, rows, name, "application/octet-stream"}};
        auto res = c.Post(path, items);
        if (!res) {
            error = "ClickHouse at " + host_ + ":" + std::to_string(port_) + " did not answer (" +
                    httplib::to_string(res.error()) + ")";
            return false;
        }
        if (res->status != 200) {
            error = "ClickHouse answered HTTP " + std::to_string(res->status) + ": " + res->body.substr(0, 300);
            return false;
        }
        std::istringstream lines(res->body);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            ChJson j = ChJson::parse(line, nullptr, false);
            if (!j.is_object()) {
                error = "unreadable row from ClickHouse";
                return false;
            }
            row(j);
        }
        return true;
    }

    // Sends `sql` (then `data`, when any) as the body of one POST; `out` gets the answer.
    bool Query(const std::string& sql, const std::string& data, std::string& out, std::string& error) {
        httplib::Client c(host_, port_);
        // The request goes out as header and body writes: without this, Nagle and delayed ACKs stall
        // every insert for tens of milliseconds.
        c.set_tcp_nodelay(true);
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(30, 0);
        c.set_write_timeout(30, 0);
        std::string body = sql;
        if (!data.empty()) body += "\n" + data;
        auto res = c.Post("/", body, "text/plain; charset=utf-8");
        if (!res) {
            error = "ClickHouse at " + host_ + ":" + std::to_string(port_) + " did not answer (" +
                    httplib::to_string(res.error()) + ")";
            return false;
        }
        if (res->status != 200) {
            std::string msg = res->body.substr(0, 300);
            while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
            error = "ClickHouse answered HTTP " + std::to_string(res->status) + ": " + msg;
            return false;
        }
        out = std::move(res->body);
        return true;
    }

    std::string host_, database_, table_, byDevice_;
    int port_ = 8123;
    std::atomic<uint64_t> next_{0};
    std::mutex groupMutex_;
    std::condition_variable groupDone_;
    std::vector<Waiting*> waiting_;
    int inserting_ = 0;
};

}  // namespace

std::unique_ptr<LogStorage> OpenClickHouseLogs(const std::string& target, std::string& error, bool readOnly) {
    auto s = std::make_unique<ClickHouseLogs>();
    if (!s->Open(target, readOnly, error)) return nullptr;
    return s;
}

}  // namespace server
