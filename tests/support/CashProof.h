#pragma once
// What the end-to-end tests hold a run of the game to, in one place: the balance read the way the
// game pays from it, every booking line matched to its own earlier offer, and the server's
// reviews counted per submission id. Each check returns what it found wrong, so a test can also
// feed it a planted log or store and see the fault named.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/Cents.h"
#include "support/GameProcess.h"

namespace testsupport {

// The object --print-settings prints for a data folder; discarded when the store did not print one.
inline nlohmann::json PrintedSettings(const std::string& dataDir, GameRun* run = nullptr) {
    GameRun print = RunGame({"--data-dir", dataDir, "--print-settings"});
    const size_t open = print.output.find('{'), close = print.output.rfind('}');
    nlohmann::json s = open == std::string::npos || close == std::string::npos || close < open
                           ? nlohmann::json(nlohmann::json::value_t::discarded)
                           : nlohmann::json::parse(print.output.substr(open, close - open + 1), nullptr, false);
    if (run) *run = std::move(print);
    return s;
}

struct StoredMoney {
    engine::Cents cents;
    double amount = 0;  // the exact figure the cents were formed from
    std::string key;    // where it was read; empty when the currency has no balance yet (zero)
};

// The balance of `currency` as the game pays from it: the integer cents (KOVC_) when stored; else
// the exact double twin (KOVX_) while it still rounds to the float, as the SDK reads it; else the
// float itself. None when the key that decides holds something unreadable.
inline std::optional<StoredMoney> StoredBalance(const nlohmann::json& settings, const std::string& currency) {
    if (!settings.is_object()) return std::nullopt;
    const std::string name = "cash_amount_" + currency;
    auto text = [&](const std::string& key) -> std::optional<std::string> {
        auto it = settings.find(key);
        if (it == settings.end()) return std::nullopt;
        if (it->is_string()) return it->get<std::string>();
        if (it->is_number()) return it->dump();
        return std::string("?");
    };
    if (auto c = text("KOVC_" + name)) {
        auto cents = engine::Cents::ParseCount(*c);
        if (!cents) return std::nullopt;
        return StoredMoney{*cents, static_cast<double>(cents->count()) / 100.0, "KOVC_" + name};
    }
    std::optional<float> stored;
    if (auto it = settings.find("KOV_" + name); it != settings.end()) {
        if (!it->is_number()) return std::nullopt;
        stored = it->get<float>();
    }
    if (auto x = text("KOVX_" + name)) {
        char* end = nullptr;
        const double exact = std::strtod(x->c_str(), &end);
        if (!x->empty() && end && *end == '\0' && std::isfinite(exact) && stored && static_cast<float>(exact) == *stored) {
            auto cents = engine::Cents::FromAmount(exact);
            if (!cents) return std::nullopt;
            return StoredMoney{*cents, exact, "KOVX_" + name};
        }
    }
    if (!stored) return StoredMoney{engine::Cents(0), 0, ""};
    auto cents = engine::Cents::FromFloat(*stored);
    if (!cents) return std::nullopt;
    return StoredMoney{*cents, static_cast<double>(*stored), "KOV_" + name};
}

inline std::optional<engine::Cents> StoredBalanceCents(const nlohmann::json& settings, const std::string& currency) {
    auto m = StoredBalance(settings, currency);
    return m ? std::optional<engine::Cents>(m->cents) : std::nullopt;
}
inline std::optional<engine::Cents> StoredBalanceCents(const std::string& dataDir, const std::string& currency) {
    return StoredBalanceCents(PrintedSettings(dataDir), currency);
}

inline std::string CentsText(std::optional<engine::Cents> c) { return c ? c->Text() : std::string("(unreadable)"); }

// A reward line of the game's log: an offer ("KovPPAds: event E offers coin 1.25 (ad)") or a
// booking ("KovPPAds: booked coin 1.25").
struct CashLine {
    bool booking = false;
    std::string currency, value;  // the value as logged
    engine::Cents cents;
    double amount = 0;
    size_t at = 0;  // offset in the log
};

inline std::vector<CashLine> CashLines(const std::string& log) {
    static const std::regex line(R"(KovPPAds: (event \S+ offers|booked) (\S+) ([0-9.eE+-]+))");
    std::vector<CashLine> lines;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        CashLine l;
        l.booking = (*it)[1].str() == "booked";
        l.currency = (*it)[2].str();
        l.value = (*it)[3].str();
        l.amount = std::strtod(l.value.c_str(), nullptr);
        l.cents = engine::Cents::Parse(l.value).value_or(engine::Cents(-1));
        l.at = static_cast<size_t>(it->position());
        lines.push_back(std::move(l));
    }
    return lines;
}

struct BookingProof {
    std::map<std::string, double> booked;  // by currency, the booked amounts added up
    int bookings = 0;
    std::vector<CashLine> open;            // offers no booking took (still open when the log ends)
    std::vector<std::string> faults;
};

// Every booking takes a distinct earlier offer of the same currency and amount that is still
// open; a booking that finds none (a reward credited twice, a booking out of nowhere) is a fault.
inline BookingProof MatchBookings(const std::string& log) {
    BookingProof p;
    std::vector<CashLine> open;
    for (CashLine& l : CashLines(log)) {
        if (!l.booking) {
            open.push_back(std::move(l));
            continue;
        }
        ++p.bookings;
        p.booked[l.currency] += l.amount;
        auto offer = std::find_if(open.begin(), open.end(), [&](const CashLine& o) {
            return o.currency == l.currency && o.cents == l.cents;
        });
        if (offer == open.end()) {
            p.faults.push_back("booking of " + l.currency + " " + l.value + " at offset " + std::to_string(l.at) +
                               " has no earlier offer of that amount still open");
            continue;
        }
        open.erase(offer);
    }
    p.open = std::move(open);
    return p;
}

// What moved a stored total beside the bookings of a run: cash-outs the store booked meanwhile.
using AmountsByCurrency = std::map<std::string, double>;

// The totals after a run against those before it: each moved by exactly its booked amounts less
// what was cashed out, plus, when the run was killed, at most one offer still open at the kill (the
// kill fell between the reward's store and its booking line; only one booking is ever in that
// window). Half a cent of slack for the float sums; a reward is at least a cent.
inline std::vector<std::string> TotalsFaults(const AmountsByCurrency& before, const std::map<std::string, StoredMoney>& after,
                                             const BookingProof& p, const AmountsByCurrency& cashedOut, bool killed) {
    std::vector<std::string> faults;
    bool excused = false;
    for (const auto& [currency, now] : after) {
        auto of = [](const AmountsByCurrency& m, const std::string& c) {
            auto it = m.find(c);
            return it == m.end() ? 0.0 : it->second;
        };
        const double expected = of(before, currency) + of(p.booked, currency) - of(cashedOut, currency);
        const double diff = now.amount - expected;
        if (std::fabs(diff) < 0.005) continue;
        if (killed && !excused) {
            auto offer = std::find_if(p.open.begin(), p.open.end(), [&](const CashLine& o) {
                return o.currency == currency && std::fabs(o.amount - diff) < 0.005;
            });
            if (offer != p.open.end()) {
                excused = true;
                continue;
            }
        }
        faults.push_back(currency + " total " + now.cents.Text() + " (" + now.key + ") is " +
                         std::to_string(diff) + " off what was booked (expected " + std::to_string(expected) +
                         (killed ? "; no single offer open at the kill explains it)" : ")"));
    }
    return faults;
}

// A cash-out request as the reference server's review store keeps it.
struct StoredReview {
    std::string reviewId, submissionId, deviceId, currency, status;
    int64_t amountCents = 0, itemValueCents = 0;
};

// Every review in the SQLite review store at `db`, read-only; `error` set when it cannot be read.
inline std::vector<StoredReview> StoredReviews(const std::string& db, std::string& error) {
    std::vector<StoredReview> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = h ? sqlite3_errmsg(h) : "cannot open " + db;
        sqlite3_close(h);
        return out;
    }
    sqlite3_busy_timeout(h, 10000);
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT review_id, COALESCE(submission_id, ''), COALESCE(device_id, ''), COALESCE(item_currency, ''), status,"
        " COALESCE(amount_cents, 0), COALESCE(item_value_cents, 0) FROM reviews ORDER BY created_at, review_id";
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        // A store that never took a request has no table yet.
        const std::string why = sqlite3_errmsg(h);
        if (why.find("no such table") == std::string::npos) error = why;
        sqlite3_close(h);
        return out;
    }
    auto col = [&](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back({col(0), col(1), col(2), col(3), col(4), sqlite3_column_int64(st, 5), sqlite3_column_int64(st, 6)});
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(h);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// The server's reviews against the submissions a game sent: each id in `stored` has exactly one
// review, each in `maybe` (sent, no answer seen yet) at most one, and every other review of the
// devices they came from carries one of those ids (a resend the server took for a new request).
inline std::vector<std::string> ReviewFaults(const std::vector<StoredReview>& reviews, const std::set<std::string>& stored,
                                             const std::set<std::string>& maybe = {}) {
    std::vector<std::string> faults;
    std::map<std::string, std::vector<const StoredReview*>> byId;
    std::set<std::string> devices;
    for (const StoredReview& r : reviews) byId[r.submissionId].push_back(&r);
    auto count = [&](const std::string& id) { return byId.count(id) ? byId[id].size() : size_t{0}; };
    for (const std::string& id : stored) {
        if (count(id) != 1)
            faults.push_back("submission " + id + " has " + std::to_string(count(id)) + " reviews on the server, not one");
        if (count(id) > 0) devices.insert(byId[id].front()->deviceId);
    }
    for (const std::string& id : maybe) {
        if (count(id) > 1)
            faults.push_back("submission " + id + " has " + std::to_string(count(id)) + " reviews on the server");
        if (count(id) > 0) devices.insert(byId[id].front()->deviceId);
    }
    for (const StoredReview& r : reviews)
        if (devices.count(r.deviceId) && !stored.count(r.submissionId) && !maybe.count(r.submissionId))
            faults.push_back("review " + r.reviewId + " of device " + r.deviceId + " carries submission \"" +
                             r.submissionId + "\", which the game never sent");
    return faults;
}

// The submission ids a data folder's store knows: the one still pending per currency and the one
// the server answered (KOVP_pending_<c> / KOVP_settled_<c>, JSON texts with "submissionId"), with
// whether that answer was an acceptance.
struct KnownSubmissions {
    std::map<std::string, std::string> pending;  // currency -> id
    struct Settled {
        std::string id;
        bool accepted = false;
    };
    std::map<std::string, Settled> settled;  // currency -> the last answered
};
inline KnownSubmissions SubmissionsIn(const nlohmann::json& settings) {
    KnownSubmissions k;
    if (!settings.is_object()) return k;
    for (auto& [key, value] : settings.items()) {
        const bool pending = key.rfind("KOVP_pending_", 0) == 0, settled = key.rfind("KOVP_settled_", 0) == 0;
        if ((!pending && !settled) || !value.is_string()) continue;
        const auto record = nlohmann::json::parse(value.get<std::string>(), nullptr, false);
        if (!record.is_object() || !record.contains("submissionId") || !record["submissionId"].is_string()) continue;
        const std::string currency = key.substr(13), id = record["submissionId"].get<std::string>();
        if (pending) k.pending[currency] = id;
        else k.settled[currency] = {id, record.value("accepted", false)};
    }
    return k;
}

}  // namespace testsupport
