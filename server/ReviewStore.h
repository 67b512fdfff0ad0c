#pragma once
// Cash-out reviews. A review is keyed by its submission key (the device's submission id, or the
// body hash for a body without one), so a resend finds the review of its first sending in this
// process or any other process on the same store. Each stored review is durable before Insert
// returns. Money is kept as integer cents. The engine is named by the target given to Open (a
// SQLite file path or a postgresql:// URI, see Store.h). Thread-safe.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <string>

#include "Store.h"

namespace server {

class ReviewStore {
public:
    using Outcome = ReviewOutcome;
    using Result = ReviewInsertResult;

    ReviewStore() = default;
    ~ReviewStore();
    ReviewStore(const ReviewStore&) = delete;
    ReviewStore& operator=(const ReviewStore&) = delete;

    // `target`: a SQLite file path or a postgresql:// URI.
    bool Open(const std::string& target, std::string& error);
    // The review stored under `submissionKey`; none when absent, `error` set on a storage error.
    std::optional<ReviewRecord> FindByKey(const std::string& submissionKey, std::string& error);
    // Stores `record` with a fresh review id unless its key, or an open review of the same device
    // and currency, is already there (insert-or-nothing, then read back).
    Result Insert(ReviewRecord record);
    int64_t Count();

    // Devices that asked for the configuration: a cash-out from any other device is marked. A device
    // this process wrote within the last hour is not written again (the configuration route stays
    // off the disk for the devices it already knows).
    bool NoteDevice(const std::string& deviceId, int64_t nowSeconds, std::string& error);
    // True when NoteDevice would not write `deviceId` at `nowSeconds` (this process noted it within
    // the hour). Memory only, never the store: the event loop asks it.
    bool NotedRecently(const std::string& deviceId, int64_t nowSeconds);
    // How many devices are remembered at most (then all are forgotten and noted afresh), and now.
    void SetRememberedDevices(size_t limit);
    size_t RememberedDevices();
    std::optional<bool> KnownDevice(const std::string& deviceId, std::string& error);

    // A round trip to the store (the health check).
    bool Ping(std::string& error);
    // The engine behind the store; null until Open succeeded.
    ReviewStorage* storage() { return storage_.get(); }

private:
    std::unique_ptr<ReviewStorage> storage_;
    std::mutex seenMutex_;
    std::unordered_map<std::string, int64_t> seen_;  // device -> when this process last wrote it
    size_t remembered_ = size_t{1} << 20;
};

// Lower-case hex SHA-256 of `text`.
std::string Sha256Hex(const std::string& text);

}  // namespace server
