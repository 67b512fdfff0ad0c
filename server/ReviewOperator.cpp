#include "ReviewOperator.h"

#include "platform/net/Cents.h"
#include "Economy.h"
#include "Store.h"

#include <nlohmann/json.hpp>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace server {

namespace {

// Keeps the first byte and a fixed "***", so the length of the hidden part does not show. An empty
// part gives "***" alone.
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

std::string Money(int64_t cents) { return engine::Cents(cents).Text(); }

// Takes seconds, not milliseconds; callers holding a log time divide by 1000 first. 0 prints as
// 1970-01-01T00:00:00Z.
std::string UtcText(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The submitted amounts' own rule; a total past what money can be counts as 0.
int64_t ToCents(double v) { return engine::Cents::FromAmount(v).value_or(engine::Cents()).count(); }

using HistoryOf = std::function<DeviceHistory(const ReviewRecord& r)>;
using EarlierOf = std::function<std::vector<const ReviewRecord*>(const ReviewRecord& r)>;

// One page of requests, oldest first, with the device's history and what stands out.
void PrintListing(const std::vector<ReviewRecord>& reviews, const Economy* economy, const HistoryOf& history,
                  const EarlierOf& earlierOf, std::ostream& out) {
    for (const auto& rec : reviews) {
        const OperatorReview r = ToOperatorReview(rec);
        const std::vector<const ReviewRecord*> earlier = earlierOf(rec);
        DeviceHistory h = history(rec);
        const EconomyCurrency* cur = economy ? economy->Find(r.currency) : nullptr;
        const double marginCents = static_cast<double>(ToCents(cur ? cur->reportMargin : 1.0));

        out << "review " << Shown(r.reviewId) << "  " << Shown(r.status) << "  " << UtcText(r.createdAt) << "\n";
        // The amount to pay is what left the device's balance, not the balance itself.
        out << "  amount " << Money(r.itemValueCents) << " " << Shown(r.currency) << "  item " << Shown(r.itemName)
            << "  balance " << Money(r.amountCents)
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
            for (const ReviewRecord* e : earlier)
                out << " " << Shown(e->reviewId) << " (" << Money(e->itemValueCents) << " " << Shown(e->itemCurrency) << ", "
                    << Shown(e->status) << ", " << UtcText(e->timestamp) << ")";
            out << "\n";
        }
        std::vector<std::string> marks;
        if (!r.flag.empty()) marks.push_back("stored: " + Shown(r.flag, 200));
        for (auto& m : ListingMarks(r, h, marginCents)) marks.push_back(m);
        for (auto& m : DeviceMarks(r, h)) marks.push_back(m);
        if (cur && r.itemValueCents > ToCents(cur->reviewLimit))
            marks.push_back("amount to pay " + Money(r.itemValueCents) + " is above the review limit " +
                            Money(ToCents(cur->reviewLimit)));
        if (marks.empty()) {
            out << "  mark: none\n";
        } else {
            out << "  mark:";
            for (size_t i = 0; i < marks.size(); ++i) out << (i ? "; " : " ") << marks[i];
            out << "\n";
        }
    }
}

// "cannot open X: why" once, whichever layer said it first.
std::string CannotOpen(const std::string& target, const std::string& error) {
    return error.rfind("cannot open ", 0) == 0 ? error : "cannot open " + TargetForLog(target) + ": " + error;
}

int Decide(ReviewStorage& store, const ReviewDecision& d, std::ostream& out, std::ostream& err) {
    const DecideResult r = store.ApplyDecision(d);
    const std::string id = Shown(d.reviewId);
    switch (r.outcome) {
        case DecideOutcome::Decided:
            out << "review " << id << " " << (d.action == "reopened" ? "reopened" : d.action);
            if (d.action == "rejected") out << " (" << (d.forfeit ? "amount forfeited" : "amount returned") << ")";
            out << " by " << Shown(d.by) << " at " << UtcText(d.at) << "\n";
            return 0;
        case DecideOutcome::Already:
            err << "puzzle-server: review " << id << " is already " << Shown(r.status) << "; not changed\n";
            return 1;
        case DecideOutcome::Delivered:
            err << "puzzle-server: the device already received the verdict on review " << id << "; not reopened\n";
            return 1;
        case DecideOutcome::OpenExists:
            err << "puzzle-server: the device has another open review " << Shown(r.status) << "; " << id
                << " not reopened\n";
            return 1;
        case DecideOutcome::Absent: err << "puzzle-server: no review " << id << "\n"; return 1;
        case DecideOutcome::Error: break;
    }
    err << "puzzle-server: cannot store the decision: " << r.error << "\n";
    return 1;
}

}  // namespace

OperatorReview ToOperatorReview(const ReviewRecord& rec) {
    OperatorReview r;
    r.reviewId = rec.reviewId;
    r.deviceId = rec.deviceId;
    r.email = rec.email;
    r.paypalAccount = rec.paypalAccount;
    r.itemName = rec.itemName;
    r.currency = rec.itemCurrency;
    r.status = rec.status;
    r.flag = rec.flag;
    r.createdAt = rec.timestamp;
    r.amountCents = rec.amountCents;
    r.itemValueCents = rec.itemValueCents;
    return r;
}

std::string OsUserName() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name && *found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(geteuid());
}

std::string MaskMailForOperator(const std::string& mail) {
    const size_t at = mail.find('@');
    if (at == std::string::npos) return MaskPart(Shown(mail));
    const std::string domain = mail.substr(at + 1);
    const size_t dot = domain.rfind('.');
    // Every form goes through Shown: the first byte a mask keeps is device text too.
    if (dot == std::string::npos || dot == 0) return Shown(MaskPart(mail.substr(0, at)) + "@" + MaskPart(domain));
    return Shown(MaskPart(mail.substr(0, at)) + "@" + MaskPart(domain.substr(0, dot)) + domain.substr(dot));
}

// The record is JSON inside JSON: value is an object whose "archieves" field is a string that
// holds another object. For the currency "coin", an inner {"KOV_cash_amount_coin":"12.5"} gives
// 12.5. Parsing runs without exceptions, and broken input yields a discarded value that fails
// is_object, so bad device data ends as no total.
std::optional<double> ReportedTotal(const std::string& value, const std::string& currency) {
    nlohmann::json v = nlohmann::json::parse(value, nullptr, false);
    if (!v.is_object()) return std::nullopt;
    auto a = v.find("archieves");
    if (a == v.end() || !a->is_string()) return std::nullopt;
    nlohmann::json values = nlohmann::json::parse(a->get<std::string>(), nullptr, false);
    if (!values.is_object()) return std::nullopt;
    // The SDK's cash total of a currency, as text or number ("KOV_cash_amount_coin": "12.5").
    const std::string keys[] = {"KOV_cash_amount_" + currency, "cash_amount_" + currency};
    // The prefixed key has priority, and the first key present decides. If its value is unusable
    // the result is empty; the other key is not tried.
    for (const std::string& key : keys) {
        auto it = values.find(key);
        if (it == values.end()) continue;
        if (it->is_number()) return it->get<double>();
        if (it->is_string()) {
            const std::string& t = it->get_ref<const std::string&>();
            char* end = nullptr;
            double d = std::strtod(t.c_str(), &end);
            // The whole string must be a number: "12.5x" stops before its end and is refused, and
            // so is an empty string. strtod also accepts "inf" and "nan", which isfinite turns
            // away.
            if (!t.empty() && end && *end == '\0' && std::isfinite(d)) return d;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

int64_t ReportsBeforeMs(int64_t createdAtSeconds) {
    constexpr int64_t kLatest = std::numeric_limits<int64_t>::max() / 1000 - 1;
    if (createdAtSeconds < 0) return 0;
    return createdAtSeconds >= kLatest ? std::numeric_limits<int64_t>::max() : (createdAtSeconds + 1) * 1000;
}

// Gives at most one mark, since each test only makes sense once the one before has passed: there
// is no total without a history, and nothing to compare without a total. The comparison is strict.
// With a total of 12.50 and a margin of 100 cents the limit is 1350, so 1350 passes and 1351 is
// marked.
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

std::vector<std::string> DeviceMarks(const OperatorReview& r, const DeviceHistory& h) {
    std::vector<std::string> marks;
    if (!h.seen) return marks;  // ListingMarks says so
    constexpr int64_t kYoungSeconds = 3600;
    if (r.createdAt - h.firstSeenMs / 1000 < kYoungSeconds)
        marks.push_back("device first seen less than an hour before the request");
    if (h.gameStarts < 3)
        marks.push_back("only " + std::to_string(h.gameStarts) + " game start" + (h.gameStarts == 1 ? "" : "s"));
    return marks;
}

bool HistoriesOf(LogStorage* logs, const std::vector<ReviewRecord>& reviews, std::vector<DeviceHistory>& out,
                 std::string& error) {
    out.assign(reviews.size(), DeviceHistory{});
    if (!logs) return true;
    std::vector<std::string> devices;
    std::set<std::string> seen;
    std::vector<StatusAsk> asks;
    std::vector<size_t> askedFor;  // the review of each ask
    for (size_t i = 0; i < reviews.size(); ++i) {
        const ReviewRecord& r = reviews[i];
        if (r.deviceId.empty()) continue;
        if (seen.insert(r.deviceId).second) devices.push_back(r.deviceId);
        asks.push_back({r.deviceId, ReportsBeforeMs(r.timestamp)});
        askedFor.push_back(i);
    }
    if (devices.empty()) return true;
    std::map<std::string, DeviceLogSummary> summaries;
    std::vector<std::optional<std::string>> statuses;
    if (!logs->Summaries(devices, summaries, error) || !logs->StatusesBefore(asks, statuses, error)) return false;
    for (size_t a = 0; a < askedFor.size() && a < statuses.size(); ++a) {
        const ReviewRecord& r = reviews[askedFor[a]];
        auto it = summaries.find(r.deviceId);
        if (it == summaries.end() || it->second.records == 0) continue;
        DeviceHistory& h = out[askedFor[a]];
        h.seen = true;
        h.firstSeenMs = it->second.firstSeenMs;
        h.gameStarts = it->second.gameStarts;
        if (statuses[a]) h.lastTotal = ReportedTotal(*statuses[a], r.itemCurrency);
    }
    return true;
}

int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const std::string& approveId, const std::string& rejectId, std::ostream& out, std::ostream& err) {
    return RunReviews(dbPath, logDbPath, economyPath, approveId, rejectId, ReviewListing{}, out, err);
}

int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const std::string& approveId, const std::string& rejectId, const ReviewListing& listing,
               std::ostream& out, std::ostream& err) {
    ReviewDecisionOptions d;
    d.approveId = approveId;
    d.rejectId = rejectId;
    return RunReviews(dbPath, logDbPath, economyPath, d, listing, out, err);
}

int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const ReviewDecisionOptions& decision, const ReviewListing& listing, std::ostream& out,
               std::ostream& err) {
    const int asked = !decision.approveId.empty() + !decision.rejectId.empty() + !decision.reopenId.empty();
    if (asked > 1) {
        err << "puzzle-server: --approve, --reject and --reopen exclude each other\n";
        return 2;
    }
    if ((!decision.reason.empty() || decision.forfeit) && decision.rejectId.empty()) {
        err << "puzzle-server: --reason and --forfeit go with --reject\n";
        return 2;
    }
    if (EngineOf(dbPath) == Engine::ClickHouse) {
        err << "puzzle-server: reviews are never kept in ClickHouse; --db names the review store\n";
        return 2;
    }
    if (listing.limit <= 0 || listing.page <= 0) {
        err << "puzzle-server: --limit and --page take a positive number\n";
        return 2;
    }
    std::string error;
    // As it is: the command never creates a store or changes its schema.
    auto store = OpenReviewStorage(dbPath, error, -1, true);
    if (!store) {
        err << "puzzle-server: " << CannotOpen(dbPath, error) << "\n";
        return 1;
    }
    const bool deciding = asked > 0;
    if (store->SchemaVersion() == 0) {
        if (deciding) {
            err << "puzzle-server: " << TargetForLog(dbPath) << " holds no reviews\n";
            return 1;
        }
        out << "no cash-out requests\n";
        return 0;
    }
    // Decisions need the columns of a current store; the command itself never migrates one.
    const int decisionSchema = store->engine() == Engine::Sqlite ? 5 : 4;
    if (deciding && store->SchemaVersion() < decisionSchema) {
        err << "puzzle-server: " << TargetForLog(dbPath)
            << " is of an earlier version: start the server on it once to bring it up to date, then decide\n";
        return 1;
    }
    if (deciding) {
        ReviewDecision d;
        d.reviewId = !decision.approveId.empty() ? decision.approveId
                     : !decision.rejectId.empty() ? decision.rejectId
                                                  : decision.reopenId;
        d.action = !decision.approveId.empty() ? "approved" : !decision.rejectId.empty() ? "rejected" : "reopened";
        d.reason = decision.reason;
        d.forfeit = decision.forfeit;
        d.by = decision.operatorName.empty() ? OsUserName() : decision.operatorName;
        d.at = static_cast<int64_t>(std::time(nullptr));
        return Decide(*store, d, out, err);
    }

    auto economy = Economy::Load(economyPath, error);
    if (!economy) err << "puzzle-server: " << error << " (listing without the economy's margins)\n";
    ReviewPageQuery query;
    query.status = listing.state;
    query.mark = listing.mark;
    query.limit = listing.limit;
    query.page = listing.page;
    ReviewPage page;
    if (!store->List(query, page, error)) {
        err << "puzzle-server: cannot read the reviews: " << error << "\n";
        return 1;
    }
    if (page.reviews.empty()) {
        out << "no cash-out requests";
        if (listing.page > 1) out << " on page " << listing.page;
        out << "\n";
        return 0;
    }

    // Everything beside the page comes from a query per page, never from a scan per review.
    std::vector<std::string> devices;
    {
        std::set<std::string> seen;
        for (const auto& r : page.reviews)
            if (!r.deviceId.empty() && seen.insert(r.deviceId).second) devices.push_back(r.deviceId);
    }
    std::vector<ReviewRecord> ofDevices;
    if (!store->ListByDevices(devices, ofDevices, error)) {
        err << "puzzle-server: cannot read the reviews: " << error << "\n";
        return 1;
    }
    std::map<std::string, std::vector<const ReviewRecord*>> byDevice;
    for (const auto& r : ofDevices) byDevice[r.deviceId].push_back(&r);

    std::vector<DeviceHistory> histories;
    if (auto logs = OpenLogStorage(logDbPath, error, -1, true)) {
        if (!HistoriesOf(logs.get(), page.reviews, histories, error))
            err << "puzzle-server: cannot read " << TargetForLog(logDbPath) << ": " << error << "\n";
    } else if (EngineOf(logDbPath) != Engine::Sqlite || access(logDbPath.c_str(), F_OK) == 0) {
        // A SQLite analytics file that was never written is simply empty.
        err << "puzzle-server: cannot read " << TargetForLog(logDbPath) << ": " << error
            << " (listing without device histories)\n";
    }

    PrintListing(
        page.reviews, economy.get(),
        [&](const ReviewRecord& r) {
            const size_t i = static_cast<size_t>(&r - page.reviews.data());
            return i < histories.size() ? histories[i] : DeviceHistory{};
        },
        [&](const ReviewRecord& r) {
            std::vector<const ReviewRecord*> earlier;
            auto it = byDevice.find(r.deviceId);
            if (r.deviceId.empty() || it == byDevice.end()) return earlier;
            for (const ReviewRecord* e : it->second) {
                if (e->reviewId == r.reviewId) break;
                earlier.push_back(e);
            }
            return earlier;
        },
        out);
    if (page.more)
        out << "page " << listing.page << " of " << listing.limit << " requests; more on --page " << listing.page + 1
            << "\n";
    return 0;
}

}  // namespace server
