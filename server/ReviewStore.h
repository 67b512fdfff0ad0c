#pragma once
// Cash-out reviews in SQLite. A review is keyed by its submission key (the device's submission id,
// or the body hash for a body without one), so a resend finds the review of its first sending in
// this process or any other process on the same file. Each stored review is synced to disk before
// Insert returns. Money is kept as integer cents. Every statement is prepared with bound values:
// nothing a device sends becomes SQL text. Thread-safe (one connection behind a mutex); several
// processes may share the file (writes serialise on the database's write lock).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace server {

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

class ReviewStore {
public:
    enum class Outcome {
        Stored,      // a new review
        Repeat,      // the same submission again: `record` is the review stored earlier
        KeyReused,   // the submission id was stored with a different body
        OpenExists,  // the device has an open review of this currency: `record` is that one
        Error,       // storage failed: try again later
    };
    struct Result {
        Outcome outcome = Outcome::Error;
        ReviewRecord record;
        std::string error;
    };

    ReviewStore() = default;
    ~ReviewStore();
    ReviewStore(const ReviewStore&) = delete;
    ReviewStore& operator=(const ReviewStore&) = delete;

    bool Open(const std::string& path, std::string& error);
    // The review stored under `submissionKey`; none when absent, `error` set on a storage error.
    std::optional<ReviewRecord> FindByKey(const std::string& submissionKey, std::string& error);
    // Stores `record` with a fresh review id unless its key, or an open review of the same device
    // and currency, is already there (insert-or-nothing, then read back).
    Result Insert(ReviewRecord record);
    int64_t Count();

    // Devices that asked for the configuration: a cash-out from any other device is marked.
    bool NoteDevice(const std::string& deviceId, int64_t nowSeconds, std::string& error);
    std::optional<bool> KnownDevice(const std::string& deviceId, std::string& error);

private:
    std::optional<ReviewRecord> FindLocked(const std::string& key, std::string& error);
    std::optional<ReviewRecord> OpenReviewLocked(const std::string& deviceId, const std::string& currency,
                                                 std::string& error);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// Lower-case hex SHA-256 of `text`.
std::string Sha256Hex(const std::string& text);

}  // namespace server
