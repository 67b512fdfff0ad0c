#include "ReviewOperator.h"

#include "Cents.h"
#include "Economy.h"
#include "Postgres.h"
#include "Sqlite.h"
#include "Store.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace server {

namespace {

std::string MaskPart(const std::string& part) { return part.empty() ? std::string("***") : part.substr(0, 1) + "***"; }

// Device text in the listing: printable ASCII only, clipped.
std::string Shown(const std::string& text, size_t max = 64) {
    std::string out;
    for (char c : text) {
        if (out.size() >= max) {
            out += "...";
            break;
        }
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return out;
}

std::string Money(int64_t cents) { return MoneyText(cents); }

std::string UtcText(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The submitted amounts' own rule; a total past what money can be counts as 0.
int64_t ToCents(double v) { return AmountCents(v).value_or(0); }

bool HasTable(sqlite3* db, const char* name) {
    SqlStatement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!st) return false;
    st.Text(1, name);
    return sqlite3_step(st.s) == SQLITE_ROW;
}

bool HasLogsTable(sqlite3* db) {
    SqlStatement st(db, "SELECT 1 FROM logs.sqlite_master WHERE type = 'table' AND name = 'sdk_logs'");
    return st && sqlite3_step(st.s) == SQLITE_ROW;
}

std::vector<OperatorReview> LoadReviews(sqlite3* db, std::string& error) {
    std::vector<OperatorReview> out;
    SqlStatement st(db,
                    "SELECT review_id, device_id, email, paypal_account, item_name, item_currency, status, flag,"
                    " created_at, amount_cents FROM reviews ORDER BY created_at, rowid");
    if (!st) {
        error = sqlite3_errmsg(db);
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        OperatorReview r;
        r.reviewId = st.ColText(0);
        r.deviceId = st.ColText(1);
        r.email = st.ColText(2);
        r.paypalAccount = st.ColText(3);
        r.itemName = st.ColText(4);
        r.currency = st.ColText(5);
        r.status = st.ColText(6);
        r.flag = st.ColText(7);
        r.createdAt = sqlite3_column_int64(st.s, 8);
        r.amountCents = sqlite3_column_int64(st.s, 9);
        out.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    return out;
}

DeviceHistory LoadHistory(sqlite3* db, bool haveLogs, const std::string& deviceId, const std::string& currency) {
    DeviceHistory h;
    if (!haveLogs || deviceId.empty()) return h;
    {
        SqlStatement st(db,
                        "SELECT COUNT(*), MIN(received_ms), SUM(CASE WHEN event = 'game_start' THEN 1 ELSE 0 END)"
                        " FROM sdk_logs WHERE device_id = ?");
        if (st) {
            st.Text(1, deviceId);
            if (sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_int64(st.s, 0) > 0) {
                h.seen = true;
                h.firstSeenMs = sqlite3_column_int64(st.s, 1);
                h.gameStarts = sqlite3_column_int64(st.s, 2);
            }
        }
    }
    SqlStatement st(db, "SELECT value FROM sdk_logs WHERE device_id = ? AND event = 'kov_status' ORDER BY id DESC LIMIT 1");
    if (st) {
        st.Text(1, deviceId);
        if (sqlite3_step(st.s) == SQLITE_ROW) h.lastTotal = ReportedTotal(st.ColText(0), currency);
    }
    return h;
}

int Decide(sqlite3* db, const std::string& id, const char* status, std::ostream& out, std::ostream& err) {
    SqlStatement st(db, "UPDATE reviews SET status = ? WHERE review_id = ? AND status = 'open'");
    if (!st) {
        err << "puzzle-server: " << sqlite3_errmsg(db) << "\n";
        return 1;
    }
    st.Text(1, status);
    st.Text(2, id);
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        err << "puzzle-server: cannot store the decision: " << sqlite3_errmsg(db) << "\n";
        return 1;
    }
    if (sqlite3_changes(db) == 1) {
        out << "review " << Shown(id) << " " << status << "\n";
        return 0;
    }
    SqlStatement find(db, "SELECT status FROM reviews WHERE review_id = ?");
    find.Text(1, id);
    if (find && sqlite3_step(find.s) == SQLITE_ROW)
        err << "puzzle-server: review " << Shown(id) << " is already " << Shown(find.ColText(0)) << "; not changed\n";
    else
        err << "puzzle-server: no review " << Shown(id) << "\n";
    return 1;
}

using HistoryOf = std::function<DeviceHistory(const std::string& deviceId, const std::string& currency)>;

// Every request, newest last, with the device's history and what stands out.
void PrintListing(const std::vector<OperatorReview>& reviews, const Economy* economy, const HistoryOf& history,
                  std::ostream& out) {
    std::map<std::string, std::vector<const OperatorReview*>> byDevice;
    for (const auto& r : reviews) {
        const auto& earlier = byDevice[r.deviceId];
        DeviceHistory h = history(r.deviceId, r.currency);
        const EconomyCurrency* cur = economy ? economy->Find(r.currency) : nullptr;
        const double marginCents = static_cast<double>(ToCents(cur ? cur->reportMargin : 1.0));

        out << "review " << Shown(r.reviewId) << "  " << Shown(r.status) << "  " << UtcText(r.createdAt) << "\n";
        out << "  amount " << Money(r.amountCents) << " " << Shown(r.currency) << "  item " << Shown(r.itemName)
            << "  mail " << MaskMailForOperator(r.email) << "  account " << MaskMailForOperator(r.paypalAccount) << "\n";
        out << "  device " << Shown(r.deviceId) << ": ";
        if (h.seen) {
            out << "first seen " << UtcText(h.firstSeenMs / 1000) << ", " << h.gameStarts << " game start"
                << (h.gameStarts == 1 ? "" : "s") << ", last reported " << Shown(r.currency) << " total "
                << (h.lastTotal ? Money(ToCents(*h.lastTotal)) : std::string("none")) << "\n";
        } else {
            out << "never seen by the log store\n";
        }
        if (earlier.empty()) {
            out << "  earlier requests: none\n";
        } else {
            out << "  earlier requests:";
            for (const OperatorReview* e : earlier)
                out << " " << Shown(e->reviewId) << " (" << Money(e->amountCents) << " " << Shown(e->currency) << ", "
                    << Shown(e->status) << ", " << UtcText(e->createdAt) << ")";
            out << "\n";
        }
        std::vector<std::string> marks;
        if (!r.flag.empty()) marks.push_back("stored: " + Shown(r.flag, 200));
        for (auto& m : ListingMarks(r, h, marginCents)) marks.push_back(m);
        if (marks.empty()) {
            out << "  mark: none\n";
        } else {
            out << "  mark:";
            for (size_t i = 0; i < marks.size(); ++i) out << (i ? "; " : " ") << marks[i];
            out << "\n";
        }
        byDevice[r.deviceId].push_back(&r);
    }
}

// Device histories from a log store of any engine, in one pass over its records.
class ScannedHistories {
public:
    ScannedHistories(const std::string& target, const std::vector<OperatorReview>& reviews, std::ostream& err) {
        std::set<std::string> wanted;
        for (const auto& r : reviews)
            if (!r.deviceId.empty()) wanted.insert(r.deviceId);
        std::string error;
        auto logs = OpenLogStorage(target, error, -1, true);
        if (!logs) {
            err << "puzzle-server: cannot read " << TargetForLog(target) << ": " << error
                << " (listing without device histories)\n";
            return;
        }
        const bool ok = logs->Read(
            "",
            [&](LogRow&& row) {
                if (!wanted.count(row.deviceId)) return;
                DeviceHistory& h = seen_[row.deviceId];
                if (!h.seen || row.receivedMs < h.firstSeenMs) h.firstSeenMs = row.receivedMs;
                h.seen = true;
                if (row.event == "game_start") ++h.gameStarts;
                if (row.event == "kov_status") lastStatus_[row.deviceId] = std::move(row.value);
            },
            error);
        if (!ok) err << "puzzle-server: cannot read " << TargetForLog(target) << ": " << error << "\n";
    }
    DeviceHistory operator()(const std::string& deviceId, const std::string& currency) const {
        auto it = seen_.find(deviceId);
        if (it == seen_.end()) return {};
        DeviceHistory h = it->second;
        if (auto st = lastStatus_.find(deviceId); st != lastStatus_.end()) h.lastTotal = ReportedTotal(st->second, currency);
        return h;
    }

private:
    std::map<std::string, DeviceHistory> seen_;
    std::map<std::string, std::string> lastStatus_;  // value of the device's latest kov_status record
};

struct PgConnection {
    PGconn* c = nullptr;
    ~PgConnection() {
        if (c) PQfinish(c);
    }
};

int PgDecide(PGconn* c, const std::string& id, const char* status, std::ostream& out, std::ostream& err) {
    std::string error;
    pg::Result res = pg::Exec(c, "UPDATE reviews SET status = $1 WHERE review_id = $2 AND status = 'open'",
                              {std::string(status), id}, error);
    if (!res.Ok()) {
        err << "puzzle-server: cannot store the decision: " << error << "\n";
        return 1;
    }
    if (std::string(PQcmdTuples(res.r)) == "1") {
        out << "review " << Shown(id) << " " << status << "\n";
        return 0;
    }
    pg::Result find = pg::Exec(c, "SELECT status FROM reviews WHERE review_id = $1", {id}, error);
    if (find.Ok() && find.Rows() == 1)
        err << "puzzle-server: review " << Shown(id) << " is already " << Shown(find.Text(0, 0)) << "; not changed\n";
    else
        err << "puzzle-server: no review " << Shown(id) << "\n";
    return 1;
}

// The command over a PostgreSQL review store; the log store may be of any engine.
int RunPostgresReviews(const std::string& uri, const std::string& logTarget, const std::string& economyPath,
                       const std::string& approveId, const std::string& rejectId, std::ostream& out,
                       std::ostream& err) {
    PgConnection conn;
    conn.c = PQconnectdb(uri.c_str());
    if (PQstatus(conn.c) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn.c);
        while (!why.empty() && why.back() == '\n') why.pop_back();
        err << "puzzle-server: cannot open " << TargetForLog(uri) << ": " << why << "\n";
        return 1;
    }
    PQsetNoticeProcessor(conn.c, [](void*, const char*) {}, nullptr);
    std::string error;
    pg::Result table = pg::Exec(conn.c, "SELECT to_regclass('reviews') IS NOT NULL", {}, error);
    if (!table.Ok()) {
        err << "puzzle-server: " << error << "\n";
        return 1;
    }
    const bool deciding = !approveId.empty() || !rejectId.empty();
    if (table.Text(0, 0) != "t") {
        if (deciding) {
            err << "puzzle-server: " << TargetForLog(uri) << " holds no reviews\n";
            return 1;
        }
        out << "no cash-out requests\n";
        return 0;
    }
    // Commits are synchronous on this connection: a decision is durable when the command returns.
    if (!pg::Run(conn.c, "SET synchronous_commit TO on", error)) {
        err << "puzzle-server: " << error << "\n";
        return 1;
    }
    if (deciding)
        return approveId.empty() ? PgDecide(conn.c, rejectId, "rejected", out, err)
                                 : PgDecide(conn.c, approveId, "approved", out, err);

    auto economy = Economy::Load(economyPath, error);
    if (!economy) err << "puzzle-server: " << error << " (listing without the economy's margins)\n";
    // No row order of its own: the acceptance time, then the id, newest last.
    pg::Result rows = pg::Exec(conn.c,
                               "SELECT review_id, device_id, email, paypal_account, item_name, item_currency, status,"
                               " flag, created_at, amount_cents FROM reviews ORDER BY created_at, review_id",
                               {}, error);
    if (!rows.Ok()) {
        err << "puzzle-server: cannot read the reviews: " << error << "\n";
        return 1;
    }
    std::vector<OperatorReview> reviews;
    for (int i = 0; i < rows.Rows(); ++i) {
        OperatorReview r;
        r.reviewId = rows.Text(i, 0);
        r.deviceId = rows.Text(i, 1);
        r.email = rows.Text(i, 2);
        r.paypalAccount = rows.Text(i, 3);
        r.itemName = rows.Text(i, 4);
        r.currency = rows.Text(i, 5);
        r.status = rows.Text(i, 6);
        r.flag = rows.Text(i, 7);
        r.createdAt = rows.Int(i, 8);
        r.amountCents = rows.Int(i, 9);
        reviews.push_back(std::move(r));
    }
    if (reviews.empty()) {
        out << "no cash-out requests\n";
        return 0;
    }
    const ScannedHistories histories(logTarget, reviews, err);
    PrintListing(reviews, economy.get(), histories, out);
    return 0;
}

}  // namespace

std::string MaskMailForOperator(const std::string& mail) {
    const size_t at = mail.find('@');
    if (at == std::string::npos) return MaskPart(Shown(mail));
    const std::string domain = mail.substr(at + 1);
    const size_t dot = domain.rfind('.');
    if (dot == std::string::npos || dot == 0) return MaskPart(mail.substr(0, at)) + "@" + MaskPart(domain);
    return Shown(MaskPart(mail.substr(0, at)) + "@" + MaskPart(domain.substr(0, dot)) + domain.substr(dot));
}

std::optional<double> ReportedTotal(const std::string& value, const std::string& currency) {
    nlohmann::json v = nlohmann::json::parse(value, nullptr, false);
    if (!v.is_object()) return std::nullopt;
    auto a = v.find("archieves");
    if (a == v.end() || !a->is_string()) return std::nullopt;
    nlohmann::json values = nlohmann::json::parse(a->get<std::string>(), nullptr, false);
    if (!values.is_object()) return std::nullopt;
    // The SDK's cash total of a currency, as text or number ("KOV_cash_amount_coin": "12.5").
    const std::string keys[] = {"KOV_cash_amount_" + currency, "cash_amount_" + currency};
    for (const std::string& key : keys) {
        auto it = values.find(key);
        if (it == values.end()) continue;
        if (it->is_number()) return it->get<double>();
        if (it->is_string()) {
            const std::string& t = it->get_ref<const std::string&>();
            char* end = nullptr;
            double d = std::strtod(t.c_str(), &end);
            if (!t.empty() && end && *end == '\0' && std::isfinite(d)) return d;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> ListingMarks(const OperatorReview& r, const DeviceHistory& h, double marginCents) {
    std::vector<std::string> marks;
    if (!h.seen) {
        marks.push_back("the log store never saw this device");
    } else if (!h.lastTotal) {
        marks.push_back("the device never reported a " + Shown(r.currency) + " total");
    } else if (static_cast<double>(r.amountCents) > static_cast<double>(ToCents(*h.lastTotal)) + marginCents) {
        marks.push_back("amount " + Money(r.amountCents) + " is above the last reported total " +
                        Money(ToCents(*h.lastTotal)) + " by more than " +
                        Money(static_cast<int64_t>(std::llround(marginCents))));
    }
    return marks;
}

int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const std::string& approveId, const std::string& rejectId, std::ostream& out, std::ostream& err) {
    if (!approveId.empty() && !rejectId.empty()) {
        err << "puzzle-server: --approve and --reject exclude each other\n";
        return 2;
    }
    switch (EngineOf(dbPath)) {
        case Engine::ClickHouse:
            err << "puzzle-server: reviews are never kept in ClickHouse; --db names the review store\n";
            return 2;
        case Engine::Postgres:
            return RunPostgresReviews(dbPath, logDbPath, economyPath, approveId, rejectId, out, err);
        case Engine::Sqlite: break;
    }
    sqlite3* db = nullptr;
    const bool deciding = !approveId.empty() || !rejectId.empty();
    const int flags = deciding ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(dbPath.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        err << "puzzle-server: cannot open " << dbPath << ": " << (db ? sqlite3_errmsg(db) : "out of memory") << "\n";
        if (db) sqlite3_close(db);
        return 1;
    }
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    sqlite3_busy_timeout(db, 5000);
    if (!HasTable(db, "reviews")) {
        if (deciding) {
            err << "puzzle-server: " << dbPath << " holds no reviews\n";
            return 1;
        }
        out << "no cash-out requests\n";
        return 0;
    }
    if (deciding) {
        std::string e;
        // A decision is durable when the command returns.
        if (!ExecSql(db, "PRAGMA synchronous=FULL", e)) {
            err << "puzzle-server: " << e << "\n";
            return 1;
        }
        return approveId.empty() ? Decide(db, rejectId, "rejected", out, err)
                                 : Decide(db, approveId, "approved", out, err);
    }

    std::string error;
    auto economy = Economy::Load(economyPath, error);
    if (!economy) err << "puzzle-server: " << error << " (listing without the economy's margins)\n";
    std::vector<OperatorReview> reviews = LoadReviews(db, error);
    if (!error.empty()) {
        err << "puzzle-server: cannot read the reviews: " << error << "\n";
        return 1;
    }
    if (reviews.empty()) {
        out << "no cash-out requests\n";
        return 0;
    }
    if (EngineOf(logDbPath) != Engine::Sqlite) {
        const ScannedHistories histories(logDbPath, reviews, err);
        PrintListing(reviews, economy.get(), histories, out);
        return 0;
    }
    // The analytics store may be a file of its own.
    if (logDbPath != dbPath) {
        const std::string attach = "ATTACH DATABASE ? AS logs";
        SqlStatement st(db, attach.c_str());
        if (st) {
            st.Text(1, logDbPath);
            if (sqlite3_step(st.s) != SQLITE_DONE) err << "puzzle-server: cannot read " << logDbPath << "\n";
        }
    }
    const bool haveLogs = HasTable(db, "sdk_logs") || (logDbPath != dbPath && HasLogsTable(db));
    PrintListing(reviews, economy.get(),
                 [&](const std::string& device, const std::string& currency) {
                     return LoadHistory(db, haveLogs, device, currency);
                 },
                 out);
    return 0;
}

}  // namespace server
