#pragma once
// puzzle-server --reviews [--approve ID | --reject ID --reason TEXT [--forfeit] | --reopen ID]: the
// operator's view of the stored cash-out requests. Beside each request: the amount to pay (the
// item's value) and the device's balance, what the log store knows of the device (first seen, game
// starts, the cash total of its last "kov_status" record), the device's earlier requests, the mark
// stored with the request and what the listing itself finds (an amount above the last reported
// total by more than the economy's margin, a device the log store never saw, a device younger than
// an hour or with fewer than three game starts, an amount to pay above the review limit). Mail and
// payout account are shown masked. A decision (who, when, reason, amount returned or forfeited) is
// kept with the request and as an audit line; a decided request no longer blocks the device's next
// one, and a reopen undoes a decision the device has not yet received.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Store.h"

namespace server {

class Economy;

struct DeviceHistory {
    bool seen = false;               // any log record of the device
    int64_t firstSeenMs = 0;         // arrival of its first record
    int64_t gameStarts = 0;          // "game_start" records
    // Of the request's currency, from the latest "kov_status" that arrived before the request: a
    // report sent after it shows the balance the request already took.
    std::optional<double> lastTotal;
};

// The cut-off of the reports that vouch for a request stored at `createdAtSeconds`: the end of
// that second, as the request's own time is kept in whole seconds (a device reports at its start,
// so a report after the request comes with a later start, seconds after it at the least).
int64_t ReportsBeforeMs(int64_t createdAtSeconds);

struct OperatorReview {
    std::string reviewId, deviceId, email, paypalAccount, itemName, currency, status, flag;
    int64_t createdAt = 0, amountCents = 0;
    int64_t itemValueCents = 0;  // what is paid: the item's value (the whole balance sent for "AllAmount")
};

// "a***@e***.com"; for anything that is not a mail only the first character stays.
std::string MaskMailForOperator(const std::string& mail);
// The coin total in a "kov_status" record's value ({"archieves": "<JSON text of the SDK values>"});
// none when the record does not say.
std::optional<double> ReportedTotal(const std::string& value, const std::string& currency);
// The device history beside each of `reviews` (in their order): what the log store knows of the
// device and the last total it reported before the request, from two queries for the whole list.
// False with `error` on a storage error (every history then says the device was never seen).
bool HistoriesOf(LogStorage* logs, const std::vector<ReviewRecord>& reviews, std::vector<DeviceHistory>& out,
                 std::string& error);
// What the listing marks about a request given the device's history (empty: nothing).
// The operator's view of a stored request.
OperatorReview ToOperatorReview(const ReviewRecord& rec);
std::vector<std::string> ListingMarks(const OperatorReview& r, const DeviceHistory& h, double marginCents);

// What the listing marks about the device behind a request: younger than an hour at the request,
// or fewer than three game starts (empty: nothing).
std::vector<std::string> DeviceMarks(const OperatorReview& r, const DeviceHistory& h);

// Which page of the listing: --limit, --page, --state, --marked.
struct ReviewListing {
    int64_t limit = 100;
    int64_t page = 1;
    std::string state;  // "open", "approved", "rejected"; empty: all
    MarkFilter mark = MarkFilter::Any;
};

// What the operator decides: at most one of approve, reject and reopen. A rejection carries its
// reason and whether the amount goes back to the device's balance (the default) or is forfeited.
// `operatorName` is who decided (empty: the OS user).
struct ReviewDecisionOptions {
    std::string approveId, rejectId, reopenId, reason, operatorName;
    bool forfeit = false;
};

// The OS user running the command ("uid N" when it has no name).
std::string OsUserName();

// Runs the command against the review store (a SQLite file or a postgresql:// URI), the analytics
// store (any engine; the same SQLite file as the reviews is fine) and the economy file; returns the
// exit code. With neither approve nor reject it lists one page of requests, oldest first (newest
// last), through the store: the page, the earlier requests of its devices and their histories are
// a query each, so the cost follows the page, not the store.
int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const std::string& approveId, const std::string& rejectId, std::ostream& out, std::ostream& err);
int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const std::string& approveId, const std::string& rejectId, const ReviewListing& listing,
               std::ostream& out, std::ostream& err);
int RunReviews(const std::string& dbPath, const std::string& logDbPath, const std::string& economyPath,
               const ReviewDecisionOptions& decision, const ReviewListing& listing, std::ostream& out,
               std::ostream& err);

}  // namespace server
