#pragma once
// Accepted cash-out submissions in SQLite. Every statement is prepared with bound values: nothing
// a device sends becomes SQL text. Thread-safe (one connection behind a mutex).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace server {

struct ReviewRecord {
    std::string reviewId;
    std::string requestHash;  // SHA-256 of the submission text: a repeat gets the same review
    int64_t timestamp = 0;    // Unix seconds of acceptance
    std::string gameId, packageName, deviceId, idfa;
    std::string email, paypalAccount, itemName, itemCurrency;
    double amount = 0, itemValue = 0;
    std::string achievement;  // JSON text as sent
};

class ReviewStore {
public:
    ReviewStore() = default;
    ~ReviewStore();
    ReviewStore(const ReviewStore&) = delete;
    ReviewStore& operator=(const ReviewStore&) = delete;

    bool Open(const std::string& path, std::string& error);
    // The stored review of an identical earlier submission.
    std::optional<ReviewRecord> FindByHash(const std::string& hash);
    // Stores `record` with a fresh review id (filled in). When a record with the same hash was
    // stored meanwhile, that one is returned instead. None on a database error.
    std::optional<ReviewRecord> Insert(ReviewRecord record, std::string& error);
    int64_t Count();

private:
    std::optional<ReviewRecord> FindLocked(const std::string& hash);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// Lower-case hex SHA-256 of `text`.
std::string Sha256Hex(const std::string& text);

}  // namespace server
